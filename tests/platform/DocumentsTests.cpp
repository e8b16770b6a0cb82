/*
 * Checks Documents and ProtectedStorage on real files: whole-file reads and writes, writes that
 * break off part way, refused names and permission bits. Each test has a temporary folder of its
 * own, made in SetUp and deleted in TearDown, and points the storage at a folder inside it that
 * the storage usually has to make itself. Failures come back as false or as an empty read, and the
 * log is searched for the reason.
 */
#include "platform/Documents.h"
#include "platform/Logger.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;

namespace {

struct Files : ::testing::Test {
    std::filesystem::path folder;
    std::shared_ptr<Logger> logger = std::make_shared<Logger>(false);

    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in this string, so it needs a writable buffer,
        // and the folder's name can be taken from it only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "tarrowind-docs-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        folder = pattern;
    }
    void TearDown() override
    {
        // With an error code passed in, a failed cleanup does not throw out of TearDown.
        std::error_code error;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
        std::filesystem::remove_all(folder, error);
    }
    static unsigned mode(const std::filesystem::path& path)
    {
        // Zeroed first, so a path that cannot be examined gives mode 0, which fails the
        // comparisons.
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 0777;
    }
    // Counts hidden files too, so a temporary file left in the folder is noticed whatever its
    // name.
    size_t entries() const
    {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder / "docs"))
            ++n;
        return n;
    }
};

TEST_F(Files, WholeFileReadWriteDelete)
{
    Documents docs(folder / "docs", logger);
    EXPECT_FALSE(docs.read("a.txt"));
    EXPECT_TRUE(docs.write("a.txt", "{\"k\":1}"));
    EXPECT_EQ(docs.read("a.txt"), "{\"k\":1}");
    // Shorter than the text before it, so a write that left the old tail in place would show.
    EXPECT_TRUE(docs.write("a.txt", "short"));
    EXPECT_EQ(docs.read("a.txt"), "short");
    EXPECT_TRUE(docs.write("empty.txt", ""));
    // An empty file reads as an empty string, which is different from the missing file's empty
    // result above.
    EXPECT_EQ(docs.read("empty.txt"), "");
    EXPECT_TRUE(docs.remove("a.txt"));
    EXPECT_FALSE(docs.exists("a.txt"));
    // Removing a file that is already gone counts as success.
    EXPECT_TRUE(docs.remove("a.txt"));
}

TEST_F(Files, AWriteThatFailsAnywhereKeepsTheOldFile)
{
    for (WriteStep failing : { WriteStep::TempCreated, WriteStep::HalfWritten, WriteStep::Written, WriteStep::Synced }) {
        // Made anew for each step, so the write of the old contents runs before an injector is
        // set.
        Documents docs(folder / "docs", logger);
        ASSERT_TRUE(docs.write("state.txt", "old contents"));
        // Answers false at the chosen step alone, which makes the write give up there after
        // passing the earlier steps.
        docs.setFaultInjector([failing](WriteStep step) { return step != failing; });
        EXPECT_FALSE(docs.write("state.txt", "new contents that are longer"));
        EXPECT_EQ(docs.read("state.txt"), "old contents") << static_cast<int>(failing);
        EXPECT_EQ(entries(), 1u) << "no temporary file is left behind";
    }
    EXPECT_TRUE(logger->contains("the old file is kept"));
}

TEST_F(Files, NamesThatLeaveTheFolderAreRefused)
{
    Documents docs(folder / "docs", logger);
    // "a/b.txt" would stay inside the folder and is refused all the same: the rule is a plain file
    // name, not merely a path that stays within.
    for (const char* bad : { "../escape.txt", "a/b.txt", "", "..", "." }) {
        EXPECT_FALSE(docs.write(bad, "x")) << bad;
        EXPECT_FALSE(docs.read(bad)) << bad;
        EXPECT_FALSE(docs.remove(bad)) << bad;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "escape.txt"));
    EXPECT_TRUE(logger->contains("not a plain file name"));
}

TEST_F(Files, UnreadableFolderIsAClearFailure)
{
    // Permission bits do not stop root, so the failures expected below would not happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    std::filesystem::create_directories(folder / "docs");
    Documents docs(folder / "docs", logger);
    ASSERT_TRUE(docs.write("a.txt", "x"));
    std::filesystem::permissions(folder / "docs", std::filesystem::perms::none);
    EXPECT_FALSE(docs.read("a.txt"));
    EXPECT_FALSE(docs.write("a.txt", "y"));
    // Given back so that TearDown can list and empty the folder.
    std::filesystem::permissions(folder / "docs", std::filesystem::perms::owner_all);
}

TEST_F(Files, AFileUnderAPlainFileCannotBeWritten)
{
    { std::ofstream(folder / "docs") << "a file, not a folder"; }
    // Construction succeeds although the path is a plain file; the trouble shows at the first
    // write.
    Documents docs(folder / "docs", logger);
    EXPECT_FALSE(docs.write("a.txt", "x"));
    EXPECT_FALSE(docs.read("a.txt"));
    EXPECT_TRUE(logger->contains("cannot make the folder"));
}

TEST_F(Files, ProtectedStorageIsPrivate)
{
    ProtectedStorage secrets(folder / "secret", logger);
    ASSERT_TRUE(secrets.write("remember.txt", "{\"hash\":\"x\"}"));
    EXPECT_EQ(mode(folder / "secret"), 0700u);
    EXPECT_EQ(mode(folder / "secret" / "remember.txt"), 0600u);
    // Opens the folder to everybody, so the next write has to tighten it again: the mode is
    // restored on a later write, not just set when the folder is made.
    std::filesystem::permissions(folder / "secret", std::filesystem::perms::all);
    ASSERT_TRUE(secrets.write("remember.txt", "again"));
    EXPECT_EQ(mode(folder / "secret"), 0700u);
}

}
