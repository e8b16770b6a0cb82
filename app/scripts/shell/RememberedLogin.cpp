/*
 * Converts the remembered login to and from JSON and keeps it in protected storage. Reading tries
 * the protected record first and falls back to the documents file, while writing goes to protected
 * storage only. Both sources pass through fromJson, so the same two required texts decide whether
 * either one is usable.
 */
#include "app/scripts/shell/RememberedLogin.h"

#include "app/scripts/shell/Reply.h"
#include "app/scripts/shell/SaveToFile.h"
#include "platform/Documents.h"

namespace app {

namespace {

constexpr const char* PROTECTED_RECORD = "remembered-login.json";

}

nlohmann::json RememberedLogin::toJson() const
{
    nlohmann::json record = { { "remember", remember }, { "hash", hash } };
    // Absent optional fields get no key at all, so they read back as absent and not as empty
    // texts.
    if (email)
        record["email"] = *email;
    if (session)
        record["session"] = *session;
    return record;
}

std::optional<RememberedLogin> RememberedLogin::fromJson(const nlohmann::json& record)
{
    if (!record.is_object())
        return std::nullopt;
    std::optional<std::string> remember = textField(record, "remember");
    std::optional<std::string> hash = textField(record, "hash");
    if (!remember || !hash)
        return std::nullopt;
    return RememberedLogin { *remember, *hash, textField(record, "email"), textField(record, "session") };
}

RememberedLoginStore::RememberedLoginStore(platform::ProtectedStorage& storage, platform::Documents& documents)
    : m_storage(storage)
    , m_documents(documents)
{
}

std::optional<RememberedLogin> RememberedLoginStore::read() const
{
    if (std::optional<std::string> stored = m_storage.read(PROTECTED_RECORD)) {
        // Damaged text parses to a discarded value, which fromJson refuses, so the documents file
        // is tried next.
        if (auto login = RememberedLogin::fromJson(nlohmann::json::parse(*stored, nullptr, false)))
            return login;
    }
    return RememberedLogin::fromJson(SaveToFile(m_documents, REMEMBER_FILE).get());
}

bool RememberedLoginStore::write(const RememberedLogin& login)
{
    return m_storage.write(PROTECTED_RECORD, login.toJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void RememberedLoginStore::forget()
{
    m_storage.remove(PROTECTED_RECORD);
    // Both copies have to go, or read() would find the old login in the file again.
    SaveToFile(m_documents, REMEMBER_FILE).deleteFile();
}

}
