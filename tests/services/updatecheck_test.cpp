// The update check against a local HTTPS stand-in of the maker's update service: what it sends, how it
// reads every kind of answer, the store it keeps and the errors it records.

#include "checkreply.h"
#include "servicefixture.h"
#include "services/checker.h"
#include "services/checkresponse.h"
#include "services/systeminfo.h"

#include <QDate>
#include <QDir>
#include <QTest>
#include <QThread>
#include <atomic>

namespace ornivex::test {
namespace {

using services::TChecker;

constexpr char kPath[] = "/php/check2.php";
constexpr char kMachineId[] = "0123456789abcdef0123456789abcdef\n";
// HMAC-SHA-256 of the program's constant keyed with kMachineId, worked out on its own.
const QString kGuid = QStringLiteral("98a24fad-c05c-9e24-36c8-f5b1b13d0160");

// Each test gets a fresh server, store folder and id file. The callback made by setup() captures
// this fixture, so a checker must not outlive the test that made it.
class UpdateCheckTest : public ServiceFixture {
protected:
    UpdateCheckTest() { storeDir.write(QStringLiteral("machine-id"), kMachineId); }

    // The locale is fixed to en_US because it decides both the "local" field of the request and
    // the text of the stored date, which today() has to reproduce.
    services::CheckSetup setup(int timeoutMs = 5000) {
        services::CheckSetup s;
        s.companyName = QStringLiteral("KESTRAL");
        s.productName = QStringLiteral("Ornivex");
        s.appCaption = QStringLiteral("KESTRAL - Ornivex");
        s.appVersion = QStringLiteral("3.3");
        s.service = service(timeoutMs);
        s.locale = QLocale(QStringLiteral("en_US"));
        s.machineIdFiles = {storeDir.file(QStringLiteral("machine-id"))};
        // The box is only recorded, so no window opens. The list has no lock, which is fine while
        // Execute() runs on the test's own thread; a check on another thread needs a callback of
        // its own.
        s.showImportant = [this](const QString& message) {
            boxes << message;
            if (onBox)
                onBox();
        };
        return s;
    }

    // Execute() is called directly and returns when the check is over, so the results can be read
    // at once without waiting. The short timeout is for tests in which the service stays silent.
    std::unique_ptr<TChecker> check(int timeoutMs = 5000) {
        auto checker = std::make_unique<TChecker>(setup(timeoutMs));
        checker->Execute();
        EXPECT_TRUE(checker->CheckFinished());
        return checker;
    }

    // LastUpdateInform is stored as text, so this must use the same locale and short format as the
    // check.
    QString today() const {
        return QLocale(QStringLiteral("en_US")).toString(QDate::currentDate(), QLocale::ShortFormat);
    }

    QStringList boxes;
    // Called from inside the box, after the message is recorded, so a test can look at the
    // checker's state in the middle of a check. It is empty unless a test sets it.
    std::function<void()> onBox;
};

// The opening tag must start the line and the closing tag must end it, and whatever lies between
// is taken as it is. "<a><a></a></a>" therefore gives "<a></a>", and the spaces in " 3.4 "
// survive. The tag name passed in is lowered but the line is not, so "<Version>" never matches.
TEST(ReadTaggedValueTest, TakesTheValueOnlyFromALineThatIsExactlyTheTaggedValue) {
    struct Case {
        const char* line;
        const char* tag;
        const char* value;
    } cases[] = {
        {"<version>3.4</version>", "version", "3.4"},
        {"<version>3.4</version>", "VERSION", "3.4"}, // the tag name is put in lower case
        {"<version></version>", "version", ""},
        {"<version> 3.4 </version>", "version", " 3.4 "},
        {" <version>3.4</version>", "version", ""},
        {"<version>3.4</version> ", "version", ""},
        {"<Version>3.4</Version>", "version", ""},
        {"<version>3.4</url>", "version", ""},
        {"<version>", "version", ""},
        {"<version></version>", "", ""},
        {"", "version", ""},
        {"<a><a></a></a>", "a", "<a></a>"},
    };
    // A line that does not match and an empty value both come back as an empty string, so a caller
    // cannot tell them apart.
    for (const Case& c : cases)
        EXPECT_EQ(services::ReadTaggedValue(QString::fromUtf8(c.line), QString::fromUtf8(c.tag)),
                  QString::fromUtf8(c.value))
            << c.line << " / " << c.tag;
}

TEST(CheckErrorsTest, BlankTextsAreIgnoredAndFurtherOnesFollowTwoCarriageReturns) {
    services::CheckErrors errors;
    // Text made up of white space sets neither the flag nor the log, so an empty error cannot
    // block a later step.
    errors.RecordCheckError(QStringLiteral(" \t\r\n"));
    EXPECT_FALSE(errors.CheckErrorFlag());
    errors.RecordCheckError(QStringLiteral("HTTPS Response:\rtimed out"));
    errors.RecordCheckError(QStringLiteral("INVALIDSERVERRESPONSE"));
    EXPECT_TRUE(errors.CheckErrorFlag());
    // The two carriage returns stand between entries, not before the first or after the last. The
    // single one inside the first text belongs to that text and is kept.
    EXPECT_EQ(errors.CheckErrorLog(), QStringLiteral("HTTPS Response:\rtimed out\r\rINVALIDSERVERRESPONSE"));
    errors.ClearCheckErrors();
    EXPECT_FALSE(errors.CheckErrorFlag());
    EXPECT_EQ(errors.CheckErrorLog(), QString());
}

TEST_F(UpdateCheckTest, TheServiceReceivesTheFormFieldsInOrderOverAClosingConnection) {
    answer(kPath, CheckReply("3.3"));
    check();
    // This has to be fatal, because the next line indexes the first request.
    ASSERT_EQ(server.requestCount(), 1);
    const Request r = server.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, kPath);
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded; charset=UTF-8");
    EXPECT_EQ(r.header("Connection"), "close");
    // The raw body is checked first, as decoding would hide how spaces are sent: they must travel
    // as "+". The decoded comparison below then fixes the values and their order.
    EXPECT_EQ(r.body.rfind("cmd=check&appname=KESTRAL+-+Ornivex&version=3.3&os=", 0), 0u) << r.body;
    EXPECT_EQ(formFields(r.body),
              QStringList({QStringLiteral("cmd=check"), QStringLiteral("appname=KESTRAL - Ornivex"),
                           QStringLiteral("version=3.3"), QStringLiteral("os=") + services::OsDescription(),
                           QStringLiteral("local=en-US"), QStringLiteral("guid=") + kGuid}));
    // The machine id itself is nowhere in the request.
    EXPECT_EQ(r.body.find("0123456789abcdef"), std::string::npos);
}

TEST_F(UpdateCheckTest, WithoutAMachineIdTheGuidLineIsSentEmpty) {
    answer(kPath, CheckReply("3.3"));
    // Overwrites the id file written by the constructor with text that is no id. The field is
    // still sent, with an empty value, and a missing id is not recorded as an error.
    storeDir.write(QStringLiteral("machine-id"), "not an id\n");
    const auto checker = check();
    ASSERT_EQ(server.requestCount(), 1);
    EXPECT_EQ(formFields(server.requests()[0].body).constLast(), QStringLiteral("guid="));
    EXPECT_FALSE(checker->errors().CheckErrorFlag());
}

TEST_F(UpdateCheckTest, EveryKindOfAnswerIsReadAsTheServiceMeantIt) {
    const char* invalid = "INVALIDSERVERRESPONSE";
    struct Case {
        const char* name;
        std::string body;
        bool notice;
        const char* announced;
        const char* log;
        const char* currentVersion; // as stored afterwards
        // Cases that leave this out get the normal status. In "capital tag" the 22 characters cut
        // off are exactly "<version>3.4</version>" (9 + 3 + 10), so the line break after it stays
        // and the lines keep their places.
        std::string status = "HTTP/1.1 200 OK";
    } cases[] = {
        {"newer version", CheckReply("3.4"), true, "3.4", "", "3.4"},
        {"same version", CheckReply("3.3"), false, "3.3", "", "3.3"},
        {"older version", CheckReply("3.2"), true, "3.2", "", "3.2"},
        {"three numbers", CheckReply("3.3.1"), true, "3.3.1", "", "3.3.1"},
        {"result 0", CheckReply("3.4", "0"), true, "3.4", "", "3.4"},
        {"letters after", CheckReply("3.4beta"), false, "3.4beta", "", "3.4beta"},
        {"comma", CheckReply("3,4"), false, "3,4", "", "3,4"},
        {"letter before", CheckReply("v3.4"), false, "v3.4", "", "v3.4"},
        {"LF lines", CheckReply("3.4", "1", "", "u", "\n"), true, "3.4", "", "3.4"},
        {"CR lines", CheckReply("3.4", "1", "", "u", "\r"), true, "3.4", "", "3.4"},
        {"capital tag", "<Version>3.4</Version>" + CheckReply("3.4").substr(22), false, "", "", ""},
        {"space before tag", " " + CheckReply("3.4"), false, "", "", ""},
        {"result 2", CheckReply("3.4", "2"), false, "", invalid, "<none>"},
        {"result without tags", "<version>3.4</version>\r\n<url>u</url>\r\n<date></date>\r\n1\r\n", false, "",
         invalid, "<none>"},
        {"three lines", "<version>3.4</version>\r\n<url>u</url>\r\n<date></date>\r\n", false, "", invalid,
         "<none>"},
        {"blank first line", "\r\n" + CheckReply("3.4"), false, "", invalid, "<none>"},
        {"refusal", "ERROR: unknown program", false, "", invalid, "<none>"},
        {"refusal shaped as an answer", "ERROR" + CheckReply("3.4"), false, "", invalid, "<none>"},
        {"empty answer", "", false, "", invalid, "<none>"},
        // The status is not examined: an error page is read like any answer.
        {"error status", CheckReply("3.4"), true, "3.4", "", "3.4", "HTTP/1.1 500 Internal Server Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(storeDir.file(QStringLiteral("KESTRAL/Ornivex.conf")));
        answer(kPath, c.body, c.status);
        const auto checker = check();
        EXPECT_EQ(checker->NoticeDue(), c.notice);
        EXPECT_EQ(checker->AnnouncedVersion(), QString::fromUtf8(c.announced));
        EXPECT_EQ(checker->errors().CheckErrorLog(), QString::fromUtf8(c.log));
        // An empty expected log also means that the flag must be clear.
        EXPECT_EQ(checker->errors().CheckErrorFlag(), *c.log != 0);
        EXPECT_EQ(stored("CurrentVersion"), QString::fromUtf8(c.currentVersion));
        // The date is written only together with a notice, so the same version leaves it missing
        // even though CurrentVersion is updated.
        EXPECT_EQ(stored("LastUpdateInform"), c.notice ? today() : QStringLiteral("<none>"));
        EXPECT_TRUE(boxes.isEmpty());
    }
}

TEST_F(UpdateCheckTest, ARedirectIsNotFollowedAndItsBodyIsTheAnswer) {
    // Routed by hand because answer() cannot send a Location header.
    server.route("/php/check2.php", [this](const Request&, Connection& c) {
        c.respond("HTTP/1.1 302 Found", "moved",
                  {"Location: " + server.url("/elsewhere"), "Content-Type: text/plain"});
    });
    // The target holds a valid newer version, so following the redirect would show up as a notice
    // and a second request. The text "moved" has no result line and is refused instead.
    answer("/elsewhere", CheckReply("3.4"));
    const auto checker = check();
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_FALSE(checker->NoticeDue());
    EXPECT_EQ(checker->errors().CheckErrorLog(), QStringLiteral("INVALIDSERVERRESPONSE"));
}

// Only "0" keeps the service from being asked. "2" still asks and still shows the important
// message but suppresses the notice. A missing, empty or unknown value such as "yes" counts as 1.
TEST_F(UpdateCheckTest, TheShowUpdateSwitchDecidesWhetherToAskAndWhetherToAnnounce) {
    struct Case {
        const char* stored; // nullptr: missing
        bool asked;
        bool notice;
        int showUpdate;
    } cases[] = {
        {nullptr, true, true, 1}, {"1", true, true, 1},  {"", true, true, 1},
        {"yes", true, true, 1},   {"2", true, false, 2}, {"0", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        QFile::remove(storeDir.file(QStringLiteral("KESTRAL/Ornivex.conf")));
        // A null pointer leaves the key out, while "" stores an empty value; the two are separate
        // cases that must behave alike.
        if (c.stored)
            store("ShowUpdate", QString::fromUtf8(c.stored));
        // The message makes the box a second sign that the answer was read, independent of the
        // notice: with "2" there is a box but no notice.
        answer(kPath, CheckReply("3.4", "1", "Servers move on 1 May."));
        // The server lives through the whole loop, so its count has to start again for each case.
        server.resetStats();
        boxes.clear();
        const auto checker = check();
        EXPECT_EQ(server.requestCount(), c.asked ? 1 : 0);
        EXPECT_EQ(boxes.size(), c.asked ? 1 : 0);
        EXPECT_EQ(checker->NoticeDue(), c.notice);
        EXPECT_EQ(checker->ShowUpdate(), c.showUpdate);
        EXPECT_EQ(stored("LastUpdateInform"), c.notice ? today() : QStringLiteral("<none>"));
        EXPECT_FALSE(checker->errors().CheckErrorFlag());
        // The switch itself is only ever written by SetShowUpdate.
        EXPECT_EQ(stored("ShowUpdate"), c.stored ? QString::fromUtf8(c.stored) : QStringLiteral("<none>"));
    }
}

TEST_F(UpdateCheckTest, TheImportantBoxComesBeforeTheNoticeIsDecidedAndABlankMessageShowsNone) {
    answer(kPath, CheckReply("3.4", "1", "  Servers move on 1 May.  "));
    // Starts as true so that the false expected below can only come from the box having run.
    bool noticeWhileBoxOpen = true;
    QString informedWhileBoxOpen;
    // Built here instead of through check(), because onBox needs the checker while Execute() is
    // still running.
    std::unique_ptr<TChecker> checker = std::make_unique<TChecker>(setup());
    onBox = [&] {
        noticeWhileBoxOpen = checker->NoticeDue();
        informedWhileBoxOpen = stored("LastUpdateInform");
    };
    checker->Execute();
    // The message is shown with its outer spaces. Trimming matters just for deciding whether it is
    // blank.
    EXPECT_EQ(boxes, QStringList{QStringLiteral("  Servers move on 1 May.  ")});
    EXPECT_FALSE(noticeWhileBoxOpen);
    EXPECT_EQ(informedWhileBoxOpen, QStringLiteral("<none>"));
    EXPECT_TRUE(checker->NoticeDue());

    boxes.clear();
    answer(kPath, CheckReply("3.4", "1", " \t "));
    // The store still holds the version and date from the first check, and the notice is due all
    // the same: having been informed today does not hold it back.
    EXPECT_TRUE(check()->NoticeDue());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(UpdateCheckTest, AServiceThatCannotBeReachedSafelyIsRecordedAndNothingIsRead) {
    // Silent for a minute unless the check gives up first.
    auto left = std::make_shared<std::atomic<bool>>(false);
    // The handler keeps its own share of the flag, so the flag stays valid even if the handler is
    // still running when the test body ends. Up to 6000 waits of 10 ms make the minute.
    server.route(kPath, [left](const Request&, Connection& c) {
        for (int i = 0; i < 6000 && !c.peerClosed(); ++i)
            c.sleepMs(10);
        *left = c.peerClosed();
    });
    auto checker = check(300);
    // The flag turns true only if the client hung up before the minute was over. The wait of 30
    // seconds is shorter than that, so a service that simply ran out of patience cannot pass for a
    // check that gave up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(*left); }, 30000)) << "the check waited for the service";
    // Just the prefix is compared, since the rest is the text of the network error.
    EXPECT_TRUE(checker->errors().CheckErrorLog().startsWith(QStringLiteral("HTTPS Response:\r")))
        << checker->errors().CheckErrorLog().toStdString();
    EXPECT_FALSE(checker->NoticeDue());
    EXPECT_EQ(checker->AnnouncedVersion(), QString());

    // A certificate no one vouches for: no answer is taken, and nothing is asked over plain http.
    TestServer untrusted(TestCa::instance().selfSignedCert, TestCa::instance().selfSignedKey);
    untrusted.route(kPath,
                    [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", CheckReply("3.4")); });
    services::CheckSetup s = setup();
    // Everything else still comes from setup(), including the CA file, and that CA did not issue
    // this server's self-signed certificate.
    s.service.host = QStringLiteral("127.0.0.1:%1").arg(untrusted.port());
    TChecker second(s);
    second.Execute();
    // The handshake fails before any request is sent, so the form fields, the guid among them,
    // never reach this server.
    EXPECT_EQ(untrusted.requestCount(), 0);
    EXPECT_TRUE(second.errors().CheckErrorLog().startsWith(QStringLiteral("HTTPS Response:\r")));
    EXPECT_FALSE(second.NoticeDue());
}

TEST_F(UpdateCheckTest, AStoreThatCannotBeReadOrWrittenBlocksTheNotice) {
    answer(kPath, CheckReply("3.4"));
    // A folder where the store's file should be: it cannot be opened.
    ASSERT_TRUE(QDir(storeDir.path()).mkpath(QStringLiteral("KESTRAL/Ornivex.conf")));
    auto checker = check();
    // The request still goes out when the store cannot be opened, but the answer is not used: the
    // announced version stays empty.
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(checker->errors().CheckErrorLog(), QStringLiteral("Error: Registry open problem!"));
    EXPECT_FALSE(checker->NoticeDue());
    EXPECT_EQ(checker->AnnouncedVersion(), QString());
    checker->SetShowUpdate(false); // does nothing, and does not fail
    // The folder has to go before a plain file can take its name.
    ASSERT_TRUE(QDir(storeDir.file(QStringLiteral("KESTRAL"))).removeRecursively());

    // A file where the store's folder should be: it opens empty, but nothing can be written.
    storeDir.write(QStringLiteral("KESTRAL"), "");
    checker = check();
    // A store that cannot be written is not recorded as an error. The version is announced, yet
    // the notice stays off because the date of informing could not be kept.
    EXPECT_FALSE(checker->errors().CheckErrorFlag());
    EXPECT_EQ(checker->AnnouncedVersion(), QStringLiteral("3.4"));
    EXPECT_FALSE(checker->NoticeDue());
}

TEST_F(UpdateCheckTest, SetShowUpdateWritesTheSwitchForTheNextStart) {
    answer(kPath, CheckReply("3.3"));
    auto checker = check();
    checker->SetShowUpdate(false);
    EXPECT_EQ(stored("ShowUpdate"), QStringLiteral("0"));
    checker->SetShowUpdate(true);
    EXPECT_EQ(stored("ShowUpdate"), QStringLiteral("1"));
    // The file itself is read to show that the switch has reached the disk. LastUpdateInform is
    // missing because 3.3 is the running version and no notice was due.
    EXPECT_EQ(storeDir.read(QStringLiteral("KESTRAL/Ornivex.conf")),
              "[Settings]\nCurrentVersion=3.3\nShowUpdate=1\n");
}

TEST_F(UpdateCheckTest, ACheckOnItsOwnThreadPublishesItsResultsWhenItFinishes) {
    answer(kPath, CheckReply("3.4", "1", "Read me"));
    // Written on the checker's thread and read on this one, hence atomic.
    std::atomic<bool> boxOnOtherThread{false};
    services::CheckSetup s = setup();
    const Qt::HANDLE testThread = QThread::currentThreadId();
    // Replaces the callback from setup(), which would append to the fixture's list from the other
    // thread.
    s.showImportant = [&](const QString&) {
        boxOnOtherThread = QThread::currentThreadId() != testThread;
    };
    const std::shared_ptr<TChecker> checker = TChecker::Start(s);
    // The results may be read only after CheckFinished() turns true; until then they belong to the
    // checker's thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return checker->CheckFinished(); }, 30000));
    EXPECT_TRUE(boxOnOtherThread);
    EXPECT_TRUE(checker->NoticeDue());
    EXPECT_EQ(checker->AnnouncedUrl(), QStringLiteral("https://dl.example/ornivex.zip"));
    // The thread lets go of the checker once it is done.
    EXPECT_TRUE(QTest::qWaitFor([&] { return checker.use_count() == 1; }, 30000));
}

} // namespace
} // namespace ornivex::test
