/*
 * Checks a store that keeps one JSON object in one text file, and a preferences holder that works
 * on such a file. The fixture gives the tests a temporary folder, where they plant raw bytes, save
 * through the store and read back. Faults injected into the write steps show that a refused save
 * leaves the former content in place. The last tests compare what the manager holds in memory with
 * what a separate store reads from the same file.
 */
#include "app/scripts/shell/SaveToFile.h"
#include "app/scripts/shell/SettingsManager.h"

#include "platform/Documents.h"
#include "platform/Logger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

using nlohmann::json;

class FilesTest : public ::testing::Test {
protected:
    // The random number in the folder name keeps two runs on one machine from sharing files and
    // deleting each other's.
    FilesTest()
        : m_folder(std::filesystem::temp_directory_path()
              / ("tarrowind-files-" + std::to_string(std::random_device {}())))
        , m_documents(m_folder, std::make_shared<platform::Logger>(false))
    {
        // The directory must exist before writeRaw runs, because an output stream creates a file
        // but not its folder.
        std::filesystem::create_directories(m_folder);
    }
    ~FilesTest() override { std::filesystem::remove_all(m_folder); }

    // Goes around the store to put exact bytes on disk. Binary mode keeps them unchanged, and the
    // temporary stream closes at the end of the statement, so the next read finds the whole
    // content.
    void writeRaw(const std::string& name, const std::string& contents)
    {
        std::ofstream(m_folder / name, std::ios::binary) << contents;
    }

    // Must stay declared before m_documents: members are built in declaration order, and
    // m_documents receives this path.
    std::filesystem::path m_folder;
    platform::Documents m_documents;
};

TEST_F(FilesTest, AbsentFileReadsEmptyAndIsNotCreated)
{
    app::SaveToFile file(m_documents, "never.txt");
    EXPECT_EQ(file.get(), json::object());
    EXPECT_FALSE(std::filesystem::exists(m_folder / "never.txt"));
    // Deleting a file that was never there counts as success.
    EXPECT_TRUE(file.deleteFile());
}

TEST_F(FilesTest, SaveSettingKeepsOtherKeys)
{
    app::SaveToFile file(m_documents, "halvermoss_gen2.txt");
    ASSERT_TRUE(file.saveSetting("gameRefresh", true));
    // The outer parentheses keep the commas inside the braces from being split into separate macro
    // arguments.
    EXPECT_EQ(file.get(), (json { { "gameRefresh", true } }));
    ASSERT_TRUE(file.saveSetting("rate_217", 3));
    EXPECT_EQ(file.get(), (json { { "gameRefresh", true }, { "rate_217", 3 } }));
    // A second store on the same name proves the value reached the disk and was not just
    // remembered by the first object.
    EXPECT_EQ(app::SaveToFile(m_documents, "halvermoss_gen2.txt").get()["rate_217"], 3);
    ASSERT_TRUE(file.deleteFile());
    EXPECT_EQ(file.get(), json::object());
}

TEST_F(FilesTest, JunkReadsAsEmptyAndIsReplacedByTheNextSave)
{
    // Some of these are valid JSON but not objects, such as 42 and null; others are cut short, are
    // not text, or hold two values in a row. The save after each must start from an empty object,
    // so "k" ends up alone.
    for (const char* junk : { "", "42", "[1,2]", "{\"broken\":", "null", "\"text\"", "\xff\xfe", "{} {}" }) {
        writeRaw("junk.txt", junk);
        app::SaveToFile file(m_documents, "junk.txt");
        EXPECT_EQ(file.get(), json::object()) << junk;
        ASSERT_TRUE(file.saveSetting("k", "v"));
        EXPECT_EQ(file.get(), (json { { "k", "v" } })) << junk;
    }
}

TEST_F(FilesTest, OnlyObjectsAreSavedAndTextSurvivesBadUtf8)
{
    app::SaveToFile file(m_documents, "one.txt");
    ASSERT_TRUE(file.save({ { "a", 1 } }));
    EXPECT_FALSE(file.save(json::array({ 1, 2 })));
    EXPECT_FALSE(file.save(json("text")));
    EXPECT_EQ(file.get(), (json { { "a", 1 } }));
    // The byte 0xff cannot occur in UTF-8, and the JSON library throws on it by default when
    // writing. The save has to succeed all the same; the exact replacement text is left open.
    ASSERT_TRUE(file.saveSetting("alias", std::string("bad \xff byte")));
    EXPECT_TRUE(file.get()["alias"].is_string());
    EXPECT_EQ(file.get()["a"], 1);
}

TEST_F(FilesTest, FailedWriteKeepsTheOldContent)
{
    app::SaveToFile file(m_documents, "keep.txt");
    ASSERT_TRUE(file.save({ { "aliases", "old" } }));
    // The injector answers false at HalfWritten alone, and the save must then report failure.
    m_documents.setFaultInjector([](platform::WriteStep step) { return step != platform::WriteStep::HalfWritten; });
    EXPECT_FALSE(file.saveSetting("aliases", "new"));
    m_documents.setFaultInjector({});
    EXPECT_EQ(file.get(), (json { { "aliases", "old" } }));
}

TEST_F(FilesTest, PlayerFileNamesAreMadeOnlyFromPlainIds)
{
    auto made = app::SaveToFile::forPlayer(m_documents, "0123456789abcdef0123456789ABCDEF_x-y");
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->fileName(), "0123456789abcdef0123456789ABCDEF_x-y.txt");
    EXPECT_TRUE(app::SaveToFile::forPlayer(m_documents, std::string(64, 'a')).has_value());
    // Sixty-four characters pass and sixty-five do not. The last name is built with an explicit
    // length, since a plain literal would end at its zero byte and arrive as the valid "a".
    for (std::string bad : { std::string(), std::string(65, 'a'), std::string("../etc"), std::string("a/b"),
             std::string("a.b"), std::string("a b"), std::string("\xc3\xa9"), std::string("a\0b", 3) })
        EXPECT_FALSE(app::SaveToFile::forPlayer(m_documents, bad).has_value()) << bad;
}

TEST_F(FilesTest, SettingsManagerPreferences)
{
    app::SettingsManager fresh(m_documents);
    // Null means never chosen, which callers must keep apart from a stored false.
    EXPECT_TRUE(fresh.getFourColor().is_null());
    EXPECT_TRUE(fresh.getGameScreenRefresh().is_null());

    fresh.setGameScreenRefresh(true);
    fresh.setFourColor(false);
    app::SettingsManager later(m_documents);
    EXPECT_EQ(later.getGameScreenRefresh(), true);
    EXPECT_EQ(later.getFourColor(), false);
    EXPECT_EQ(app::SaveToFile(m_documents, app::DEVICE_SETTINGS_FILE).get()["gameRefresh"], true);
}

// A preference the file refused is not kept either: the getter goes on telling what the file holds.
TEST_F(FilesTest, SettingsManagerKeepsOnlyWhatTheFileTook)
{
    app::SettingsManager manager(m_documents);
    ASSERT_TRUE(manager.setGameScreenRefresh(true));
    m_documents.setFaultInjector([](platform::WriteStep step) { return step != platform::WriteStep::Synced; });
    EXPECT_FALSE(manager.setGameScreenRefresh(false));
    // The two refused saves differ: the one above would replace a stored value, this one would add
    // a new key.
    EXPECT_FALSE(manager.setFourColor(true));
    m_documents.setFaultInjector({});
    EXPECT_EQ(manager.getGameScreenRefresh(), true);
    EXPECT_TRUE(manager.getFourColor().is_null());
    EXPECT_EQ(app::SaveToFile(m_documents, app::DEVICE_SETTINGS_FILE).get(), (json { { "gameRefresh", true } }));
    ASSERT_TRUE(manager.setFourColor(true));
    // The refused false must not slip into the file along with this later save, so gameRefresh is
    // still true.
    EXPECT_EQ(app::SaveToFile(m_documents, app::DEVICE_SETTINGS_FILE).get(),
        (json { { "gameRefresh", true }, { "fourColorDeck", true } }));
}

// A manager writes back its own copy: a key changed by another writer after it was built is set back.
TEST_F(FilesTest, SettingsManagerWritesItsWholeCopy)
{
    app::SaveToFile file(m_documents, app::DEVICE_SETTINGS_FILE);
    file.saveSetting("rate_217", 4);
    app::SettingsManager manager(m_documents);
    file.saveSetting("rate_217", 5);
    manager.setFourColor(true);
    EXPECT_EQ(file.get()["rate_217"], 4);
    EXPECT_EQ(file.get()["fourColorDeck"], true);
}

}
