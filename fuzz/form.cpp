// The form decoder: any body decodes, and no value is longer than its encoded text.

#include "server/http/Form.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view body(reinterpret_cast<const char*>(data), size);
    http::Form form = http::Form::decode(body);
    std::string decoded = http::decodeComponent(body);
    if (decoded.size() > body.size())
        __builtin_trap();
    (void)form.get("key");
    return 0;
}
