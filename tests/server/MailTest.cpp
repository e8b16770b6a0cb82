// Mail: the outbox's files, and delivery through a real SMTP relay on this machine, including one
// that is down and comes back, one that wants STARTTLS and a login, and two senders on one database.

#include "tests/server/ServerFixture.h"
#include "tests/server/SmallDisk.h"
#include "tests/support/TestCertificate.h"
#include "tests/support/TestRelay.h"

#include "server/accounts/MailSender.h"
#include "server/accounts/Outbox.h"
#include "server/store/Migrations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sys/stat.h>

namespace servertest {
namespace {

using testing::HasSubstr;
using testing::Not;
namespace fs = std::filesystem;

// Follows a mail from its row in the outbox table to the text a relay receives. The outbox tests
// work on a bare migrated database and pass times in as plain numbers. The fixture tests run a
// test server whose requests queue mail, and a sender that shares the server's database file,
// configuration and clock. Unless a test starts the sender's own loop, mail moves only when the
// test calls sendDue(), so a test first moves the clock and then sends. The relay object exists
// from construction but takes nothing until start(), which is how an outage is staged.
std::string fileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Keeps just the nine permission bits, so the file type bits in st_mode don't spoil a comparison
// with 0700 or 0600.
unsigned modeOf(const fs::path& path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 0777;
}

// The password runs up to the first white space, so the line end is not taken with it. Without the
// sentence in the text the result is empty, which the caller checks for before it logs in.
std::string mailedPassword(const std::string& text)
{
    static const std::regex PASSWORD("Your new password is: ([^\\s]+)");
    std::smatch match;
    return std::regex_search(text, match, PASSWORD) ? match[1].str() : std::string();
}

// A test server whose mail goes to the relay at `url`, and its mail sender driven by hand (or started).
class MailTest : public ::testing::Test {
protected:
    // The relay's URL is read from m_relay, so a test that wants another relay replaces it before
    // this call. The relay need not be running yet.
    void startServer(const std::function<void(http::SmtpSettings&)>& adjust = {})
    {
        m_server = std::make_unique<TestServer>([&](http::ServerSetup& setup) {
            setup.config.smtp.url = m_relay->url();
            setup.config.smtp.from = "Tarrowind <noreply@tarrowind.example>";
            setup.config.smtp.retrySeconds = 60;
            setup.config.smtp.maxRetrySeconds = 600;
            // Comes after the defaults, so a test's own settings win over them.
            if (adjust)
                adjust(setup.config.smtp);
        });
        m_sender = makeSender();
    }

    // Gives a further, independent sender on the same database file, so two of them compete for
    // the same rows. Its time is the server's clock, so advancing that clock also decides when a
    // mail falls due for the sender.
    std::unique_ptr<accounts::MailSender> makeSender()
    {
        return std::make_unique<accounts::MailSender>(m_server->databasePath(), m_server->config(),
            [this] { return m_server->clock().now(); }, m_senderLog);
    }

    // Declared before the relay that writes into it, so it is destroyed after the relay.
    TemporaryFolder m_folder;
    TemporaryFolder m_certificates;
    std::unique_ptr<testsupport::TestRelay> m_relay { std::make_unique<testsupport::TestRelay>(testsupport::freePort(), m_folder.path() / "received") };
    std::unique_ptr<TestServer> m_server;
    std::ostringstream m_senderLog;
    // The last member, so the first destroyed: the sender reads m_server's clock and writes to
    // m_senderLog, and both must outlive it.
    std::unique_ptr<accounts::MailSender> m_sender;
};

TEST(MailFiles, AreWrittenWholeInAPrivateFolder)
{
    TemporaryFolder folder;
    store::Database db((folder.path() / "t.db").string());
    store::migrate(db);
    // Neither "deep" nor "mail" exists yet, so the outbox has to make both levels.
    fs::path mail = folder.path() / "deep" / "mail";
    accounts::Outbox outbox(db, mail.string());
    outbox.send("a@example.com", "Subject", "Body\n", 1000);
    auto mails = outbox.all();
    ASSERT_EQ(mails.size(), 1u);
    // Mails can hold a link's token or a password, so the owner alone may enter the folder or read
    // the files.
    EXPECT_EQ(modeOf(mail), 0700u);
    EXPECT_EQ(modeOf(mail / mails[0].fileName), 0600u);
    EXPECT_EQ(fileText(mail / mails[0].fileName), accounts::mailText(mails[0]));

    // A folder left open to others is closed again.
    fs::permissions(mail, fs::perms::all);
    // The same outbox object already had the folder at 0700, so this shows that sending puts the
    // mode right, not just making the folder.
    outbox.send("b@example.com", "S", "B", 1001);
    EXPECT_EQ(modeOf(mail), 0700u);
}

// Two outboxes on separate connections stand for two senders. A claim takes the mail's id, the
// time now and the time the claim ends. The end is exclusive: a claim from 1000 to 1300 still
// holds at 1299 and is free at 1300.
TEST(MailOutbox, AMailIsHeldByOneSenderUntilItIsSentOrItsClaimRunsOut)
{
    TemporaryFolder folder;
    std::string path = (folder.path() / "t.db").string();
    store::Database db(path);
    store::migrate(db);
    store::Database otherConnection(path);
    accounts::Outbox mine(db, (folder.path() / "mail").string());
    accounts::Outbox theirs(otherConnection, (folder.path() / "mail").string());
    // The last argument names the secret within the body, so that it can be struck out once the
    // mail is sent.
    mine.send("a@example.com", "S", "code 777\n", 1000, "777");
    EXPECT_TRUE(mine.due(999, 10).empty()) << "due before it was made";
    // The first mail in a fresh table has id 1, which the claims below rely on.
    ASSERT_EQ(mine.due(1000, 10), std::vector<std::int64_t> { 1 });

    auto held = mine.claim(1, 1000, 1300);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->secret, "777");
    EXPECT_FALSE(theirs.claim(1, 1299, 1599)) << "taken from the sender holding it";
    // A held mail is also left out of the due list, so other senders don't even try for it.
    EXPECT_TRUE(theirs.due(1299, 10).empty());
    // The holder died: once its claim runs out the mail is another sender's.
    auto taken = theirs.claim(1, 1300, 1600);
    ASSERT_TRUE(taken);
    // A failure ends the claim early and sets the next try: the claim ran to 1600, yet the mail is
    // refused at 1399 and can be taken at 1400.
    theirs.markFailed(*taken, 1400, "relay down");
    EXPECT_TRUE(mine.due(1399, 10).empty());
    auto retried = mine.claim(1, 1400, 1700);
    ASSERT_TRUE(retried);
    // Only the reported failure counts. The first claim, which ran out without a report, is no
    // attempt.
    EXPECT_EQ(retried->attempts, 1);
    mine.markSent(*retried, 1401);
    // 5000 is later than every claim and retry time used here, so nothing but the sent mark can
    // hold the mail back.
    EXPECT_FALSE(theirs.claim(1, 5000, 5300)) << "a sent mail taken again";
    EXPECT_TRUE(theirs.due(5000, 10).empty());
    auto record = theirs.all().at(0);
    EXPECT_EQ(record.body, std::string("code ") + accounts::STRUCK_SECRET + "\n");
    EXPECT_EQ(record.secret, "");
    // The file is rewritten along with the row, so the secret doesn't live on in the mail folder.
    EXPECT_EQ(fileText(folder.path() / "mail" / record.fileName), accounts::mailText(record));
}

TEST(MailFiles, AFullDiskLeavesNoHalfWrittenMail)
{
    TemporaryFolder folder;
    fs::path mail = folder.path() / "mail";
    SmallDisk disk(mail, "16k");
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small file system here (needs root)";
    // With 12 KB taken of 16 KB at most 4 KB are left, so the 10 KB body below runs out of room
    // part way.
    std::ofstream(mail / "filler", std::ios::binary) << std::string(12 * 1024, 'x');
    // The database lies outside the small disk, so it is the mail's file that fails and not the
    // table.
    store::Database db((folder.path() / "t.db").string());
    store::migrate(db);
    accounts::Outbox outbox(db, mail.string());
    EXPECT_THROW(outbox.send("a@example.com", "Subject", std::string(10 * 1024, 'y'), 1000), std::runtime_error);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(mail))
        left.push_back(entry.path().filename().string());
    // The whole folder is listed, so a leftover under a temporary name would fail the test as
    // well.
    EXPECT_EQ(left, std::vector<std::string> { "filler" });
}


TEST_F(MailTest, TheLinkAndTheMailedPasswordReachTheRelayAndLeaveTheRecord)
{
    m_relay->start();
    startServer();
    // From here the sender works by itself, so the test waits on the relay instead of calling
    // sendDue().
    m_sender->start(20);
    ASSERT_EQ(m_server->requestAccount(newPlayerID(), "new@example.com", "first")["result"], true);
    auto received = m_relay->waitFor(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_THAT(received[0], HasSubstr("X-Envelope-From: noreply@tarrowind.example\r\nX-Envelope-To: new@example.com\r\n"));
    EXPECT_THAT(received[0], HasSubstr("From: Tarrowind <noreply@tarrowind.example>\r\nTo: new@example.com\r\n"
                                       "Subject: Finish creating your Tarrowind account\r\n"));
    // Taken from what the relay received and not from the table, so the link is shown to survive
    // delivery.
    std::string token = linkToken(received[0]);
    ASSERT_FALSE(token.empty()) << received[0];
    EXPECT_EQ(m_server->get("/tarrowind/confirm.php?token=" + token).status, 200);
    EXPECT_EQ(m_server->logIn("new@example.com", "first")["result"], true);

    ASSERT_EQ(m_server->post("resetPassword.php", { { "tag", "new@example.com" } })["result"], true);
    // The count includes the first mail, so 2 means one more has arrived, and the reset mail is
    // received[1].
    received = m_relay->waitFor(2);
    ASSERT_EQ(received.size(), 2u);
    std::string password = mailedPassword(received[1]);
    ASSERT_FALSE(password.empty()) << received[1];
    EXPECT_EQ(m_server->logIn("new@example.com", password)["result"], true);

    // Once handed on, neither the table nor the files hold the link's token or the password.
    m_sender->stop();
    // Read only after the sender has stopped: the relay can hold a mail before the sender has
    // marked its row as sent.
    auto mails = m_server->outbox();
    ASSERT_EQ(mails.size(), 2u);
    for (const auto& mail : mails) {
        EXPECT_TRUE(mail.sentAt);
        EXPECT_THAT(mail.body, HasSubstr(accounts::STRUCK_SECRET));
        std::string file = fileText(fs::path(m_server->config().mailFolder) / mail.fileName);
        for (const std::string& text : { mail.body, file }) {
            EXPECT_THAT(text, Not(HasSubstr(token)));
            EXPECT_THAT(text, Not(HasSubstr(password)));
        }
    }
}

TEST_F(MailTest, MailIsKeptWhileTheRelayIsDownAndSentOnceItIsBack)
{
    // The relay is not started, so connecting to it fails.
    startServer();
    ASSERT_EQ(m_server->requestAccount(newPlayerID(), "wait@example.com", "pw")["result"], true);
    // The result counts mails delivered. A failed try gives 0 and shows in the row and the log.
    EXPECT_EQ(m_sender->sendDue(), 0);
    auto kept = m_server->outbox().at(0);
    EXPECT_FALSE(kept.sentAt);
    EXPECT_EQ(kept.attempts, 1);
    EXPECT_FALSE(kept.lastError.empty());
    // The token stays in the body until delivery, as the retry has to carry it.
    EXPECT_FALSE(linkToken(kept.body).empty());
    EXPECT_THAT(m_senderLog.str(), HasSubstr("mail #1 kept, next try at"));

    // The first failure costs a wait of 60 seconds. At 59 the mail is not due although the relay
    // is up again; one second later it is.
    m_server->clock().advance(59);
    m_relay->start();
    EXPECT_EQ(m_sender->sendDue(), 0) << "tried again before its wait";
    m_server->clock().advance(1);
    EXPECT_EQ(m_sender->sendDue(), 1);
    auto received = m_relay->waitFor(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(linkToken(received[0]), linkToken(kept.body));
    auto sent = m_server->outbox().at(0);
    // The successful try counts too: one failure and one delivery make 2.
    EXPECT_EQ(sent.attempts, 2);
    EXPECT_EQ(sent.sentAt, m_server->clock().now());
    EXPECT_EQ(m_server->get("/tarrowind/confirm.php?token=" + linkToken(received[0])).status, 200);
    EXPECT_EQ(m_sender->sendDue(), 0) << "sent twice";
}

TEST(MailSender, WaitsTwiceAsLongAfterEachFailureUpToTheLongestWait)
{
    http::SmtpSettings settings;
    settings.retrySeconds = 60;
    settings.maxRetrySeconds = 600;
    // 60 doubles to 120, 240 and 480; the fifth would be 960 and is cut to 600. The 400th shows
    // that the doubling doesn't overflow, since 60 times 2 to the 399th fits no integer type.
    for (auto [attempts, delay] : std::vector<std::pair<int, std::int64_t>> { { 1, 60 }, { 2, 120 }, { 3, 240 }, { 4, 480 }, { 5, 600 }, { 400, 600 } })
        EXPECT_EQ(accounts::MailSender::retryDelay(settings, attempts), delay) << attempts;
}

TEST_F(MailTest, ARelayWantingStartTlsAndALoginGetsBoth)
{
    auto certificate = testsupport::makeTestCertificate(m_certificates.path());
    // Takes the place of the fixture's plain relay and must do so before startServer() reads the
    // URL.
    m_relay = std::make_unique<testsupport::TestRelay>(testsupport::freePort(), m_folder.path() / "tls",
        std::vector<std::string> { "--tls", certificate.certificate.string(), certificate.key.string(), "--login", "mailer", "s3cret" });
    m_relay->start();
    startServer([&](http::SmtpSettings& smtp) {
        smtp.startTls = true;
        smtp.username = "mailer";
        smtp.password = "s3cret";
        // The test certificate serves as its own authority, so the sender can verify the relay
        // without a public one.
        smtp.caFile = certificate.certificate.string();
    });
    ASSERT_EQ(m_server->requestAccount(newPlayerID(), "tls@example.com", "pw")["result"], true);

    // Each case spoils one setting of a configuration that otherwise works, so a failure can be
    // put down to that setting.
    struct Wrong {
        const char* what;
        std::function<void(http::Config&)> change;
    };
    for (const Wrong& wrong : std::vector<Wrong> {
             { "a wrong password", [](http::Config& c) { c.smtp.password = "guess"; } },
             { "a relay certificate nobody vouches for", [](http::Config& c) { c.smtp.caFile.clear(); } },
             { "no STARTTLS", [](http::Config& c) { c.smtp.startTls = false; } },
         }) {
        // A copy, so the server and m_sender keep the right settings for the delivery at the end.
        http::Config config = m_server->config();
        wrong.change(config);
        accounts::MailSender sender(m_server->databasePath(), config, [this] { return m_server->clock().now(); }, m_senderLog);
        EXPECT_EQ(sender.sendDue(), 0) << wrong.what;
        // An hour is past the longest wait of 600 seconds. Without it the next sender would find
        // nothing due and return 0 without trying its wrong setting.
        m_server->clock().advance(3600);
    }
    EXPECT_TRUE(m_relay->messages().empty());
    // Shows that all three senders really tried and failed.
    EXPECT_EQ(m_server->outbox().at(0).attempts, 3);
    EXPECT_EQ(m_sender->sendDue(), 1);
    auto received = m_relay->waitFor(1);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_THAT(received[0], HasSubstr("X-Envelope-To: tls@example.com"));
}

TEST_F(MailTest, TwoSendersOnOneDatabaseSendEachMailOnce)
{
    m_relay->start();
    startServer();
    constexpr int MAILS = 8;
    for (int i = 0; i < MAILS; ++i)
        ASSERT_EQ(m_server->requestAccount(newPlayerID(), "pair" + std::to_string(i) + "@example.com", "pw")["result"], true);
    auto other = makeSender();
    // The two race for the same eight mails. How they share them differs from run to run, so their
    // results are not compared.
    std::thread second([&] { other->sendDue(); });
    m_sender->sendDue();
    second.join();
    auto received = m_relay->waitFor(MAILS);
    std::set<std::string> recipients;
    for (const auto& text : received) {
        std::smatch to;
        ASSERT_TRUE(std::regex_search(text, to, std::regex("X-Envelope-To: ([^\r]+)")));
        recipients.insert(to[1].str());
    }
    EXPECT_EQ(received.size(), size_t(MAILS));
    // The number of messages alone would miss one mail sent twice and another not at all; eight
    // different recipients rule that out.
    EXPECT_EQ(recipients.size(), size_t(MAILS));
}

}
}
