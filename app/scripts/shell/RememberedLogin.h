#pragma once
// The remembered login: kept in protected storage; a record in the documents file "remember.txt" is still read.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace platform {
class Documents;
class ProtectedStorage;
}

namespace app {

inline constexpr const char* REMEMBER_FILE = "remember.txt";
inline constexpr const char* GUEST_FILE = "guest.txt";

struct RememberedLogin {
    std::string remember; // the player id
    std::string hash; // the password digest
    std::optional<std::string> email;
    std::optional<std::string> session;

    nlohmann::json toJson() const;
    // A record counts only with both `remember` and `hash` as texts.
    static std::optional<RememberedLogin> fromJson(const nlohmann::json& record);
};

class RememberedLoginStore {
public:
    RememberedLoginStore(platform::ProtectedStorage& storage, platform::Documents& documents);

    // The record in protected storage, else the one in "remember.txt"; none when neither is usable.
    std::optional<RememberedLogin> read() const;
    bool write(const RememberedLogin& login);
    // Deletes the record from protected storage and "remember.txt".
    void forget();

private:
    platform::ProtectedStorage& m_storage;
    platform::Documents& m_documents;
};

}
