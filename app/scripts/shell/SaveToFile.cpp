/*
 * Stores one JSON object as a whole file and reads it back. Changing a setting is a read, a change
 * in memory and a full rewrite, so two overlapping changes to a file would keep only the later
 * one's view of it.
 */
#include "app/scripts/shell/SaveToFile.h"

#include "platform/Documents.h"

namespace app {

namespace {

constexpr size_t MAX_PLAYER_ID = 64;

bool isIdCharacter(char c)
{
    // No dot or slash passes, so an accepted id is always a single plain file name: "ab_1" gives
    // "ab_1.txt".
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

}

SaveToFile::SaveToFile(platform::Documents& documents, std::string fileName)
    : m_documents(&documents)
    , m_fileName(std::move(fileName))
{
}

bool SaveToFile::isValidPlayerID(const std::string& playerID)
{
    if (playerID.empty() || playerID.size() > MAX_PLAYER_ID)
        return false;
    for (char c : playerID) {
        if (!isIdCharacter(c))
            return false;
    }
    return true;
}

std::optional<SaveToFile> SaveToFile::forPlayer(platform::Documents& documents, const std::string& playerID)
{
    if (!isValidPlayerID(playerID))
        return std::nullopt;
    return SaveToFile(documents, playerID + ".txt");
}

bool SaveToFile::deleteFile()
{
    return m_documents->remove(m_fileName);
}

bool SaveToFile::save(const nlohmann::json& object)
{
    // get() reads anything but an object back as {}, so other values are not written.
    if (!object.is_object())
        return false;
    // Text typed by a player may hold invalid UTF-8; it is written replaced rather than lost with the file.
    return m_documents->write(m_fileName, object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

bool SaveToFile::saveSetting(const std::string& key, const nlohmann::json& value)
{
    // get() always yields an object, so setting the key cannot throw on another type; content that
    // could not be parsed is replaced by an object with this key alone.
    nlohmann::json object = get();
    object[key] = value;
    return save(object);
}

nlohmann::json SaveToFile::get() const
{
    std::optional<std::string> contents = m_documents->read(m_fileName);
    if (!contents)
        return nlohmann::json::object();
    nlohmann::json parsed = nlohmann::json::parse(*contents, nullptr, false);
    if (!parsed.is_object())
        return nlohmann::json::object();
    return parsed;
}

}
