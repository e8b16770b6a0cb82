#pragma once
// One JSON object per file in the documents folder; every operation goes to the file, nothing is cached.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace platform {
class Documents;
}

namespace app {

class SaveToFile {
public:
    SaveToFile(platform::Documents& documents, std::string fileName);

    // The per-player settings file; refused (none) unless the id is 1 to 64 letters, digits, "_" or "-".
    static std::optional<SaveToFile> forPlayer(platform::Documents& documents, const std::string& playerID);
    static bool isValidPlayerID(const std::string& playerID);

    // Removes the file; true when it is gone afterwards, also when it never existed.
    bool deleteFile();
    // Writes the object as the file's whole content, atomically; anything but an object is refused.
    bool save(const nlohmann::json& object);
    // Sets one key in what the file holds now and writes the whole object back.
    bool saveSetting(const std::string& key, const nlohmann::json& value);
    // The file's object; an absent, empty or unreadable file, or one that holds no object, gives {}.
    nlohmann::json get() const;

    const std::string& fileName() const { return m_fileName; }

private:
    platform::Documents* m_documents;
    std::string m_fileName;
};

}
