#include "app/scripts/shell/GuestLogin.h"

#include "app/scripts/shell/RememberedLogin.h"
#include "app/scripts/shell/Reply.h"
#include "platform/Documents.h"

namespace app {

nlohmann::json GuestLogin::toJson() const
{
    nlohmann::json record = { { "playerID", playerID } };
    if (secret)
        record["secret"] = *secret;
    if (alias)
        record["alias"] = *alias;
    if (session)
        record["session"] = *session;
    return record;
}

std::optional<GuestLogin> GuestLogin::fromJson(const nlohmann::json& record)
{
    if (!record.is_object())
        return std::nullopt;
    std::optional<std::string> playerID = textField(record, "playerID");
    if (!playerID || playerID->empty())
        return std::nullopt;
    return GuestLogin { *playerID, textField(record, "secret"), textField(record, "alias"), textField(record, "session") };
}

std::string guestAlias(int guestNumber)
{
    return "Guest" + std::to_string(guestNumber);
}

namespace {

constexpr const char* PROTECTED_GUEST = "guest-login.json";

}

GuestLoginStore::GuestLoginStore(platform::ProtectedStorage& storage, platform::Documents& documents)
    : m_storage(storage)
    , m_documents(documents)
{
}

std::optional<GuestLogin> GuestLoginStore::read()
{
    if (std::optional<std::string> stored = m_storage.read(PROTECTED_GUEST)) {
        if (auto guest = GuestLogin::fromJson(nlohmann::json::parse(*stored, nullptr, false)))
            return guest;
    }
    std::optional<GuestLogin> guest = GuestLogin::fromJson(SaveToFile(m_documents, GUEST_FILE).get());
    if (guest && (guest->secret || guest->session))
        write(*guest);
    return guest;
}

bool GuestLoginStore::write(const GuestLogin& guest)
{
    if (!m_storage.write(PROTECTED_GUEST, guest.toJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)))
        return false;
    return SaveToFile(m_documents, GUEST_FILE).save(GuestLogin { guest.playerID, {}, {}, {} }.toJson());
}

void GuestLoginStore::forgetSession()
{
    std::optional<GuestLogin> guest = read();
    if (guest && guest->session) {
        guest->session.reset();
        write(*guest);
    }
}

}
