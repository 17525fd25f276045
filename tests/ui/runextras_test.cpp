// The window's commands beyond the run itself: the retry and connection options in the menu, a run of
// the lines that failed, and the report of the last run.

#include "formfixture.h"

#include <QAction>

namespace ornivex::test {
namespace {

class RunExtrasTest : public FormFixture {
protected:
    RunExtrasTest() {
        server.route("/file",
                     [](const Request& r, Connection& c) { c.respond("HTTP/1.1 200 OK", r.target); });
        // Missing until the test lets it appear.
        server.route("/late", [this](const Request& r, Connection& c) {
            if (present)
                c.respond("HTTP/1.1 200 OK", r.target);
            else
                c.respond("HTTP/1.1 404 Not Found", "");
        });
    }
    QAction* action(const char* name) { return form().findChild<QAction*>(QString::fromLatin1(name)); }

    std::atomic<bool> present{false};
};

TEST_F(RunExtrasTest, MenuOptionsAreOffByDefaultAndKeptWhenClicked) {
    startForm();
    EXPECT_FALSE(action("RetryFailedDownloads1")->isChecked());
    EXPECT_FALSE(action("KeepConnectionsOpen1")->isChecked());
    EXPECT_EQ(setting("RetryFailed"), "<none>"); // nothing written until the user clicks

    action("RetryFailedDownloads1")->trigger();
    action("KeepConnectionsOpen1")->trigger();
    EXPECT_EQ(setting("RetryFailed"), "ON");
    EXPECT_EQ(setting("KeepConnections"), "ON");

    startForm(); // again, as the next start of the program
    EXPECT_TRUE(action("RetryFailedDownloads1")->isChecked());
    EXPECT_TRUE(action("KeepConnectionsOpen1")->isChecked());
}

TEST_F(RunExtrasTest, RetryFailedLinesRunsOnlyThoseAndTheReportIsSaved) {
    startForm();
    EXPECT_FALSE(action("RetryFailedLines1")->isEnabled());
    EXPECT_FALSE(action("SaveRunReport1")->isEnabled());
    const QStringList urls = {qs(server.url("/file/a.txt")), qs(server.url("/late/b.txt")),
                              qs(server.url("/file/c.txt"))};
    prepareRun(urls, false);
    QTest::mouseClick(startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_TRUE(action("RetryFailedLines1")->isEnabled());
    EXPECT_TRUE(action("SaveRunReport1")->isEnabled());

    desktop.saveFileChoice = saveDir.file("report.csv");
    saveDir.write("report.csv", "keep me");
    desktop.answerYes = false;
    action("SaveRunReport1")->trigger();
    EXPECT_EQ(saveDir.read("report.csv"), "keep me");
    ASSERT_EQ(desktop.questions().size(), 1);
    EXPECT_TRUE(desktop.questions().first().contains("already exists"))
        << desktop.questions().first().toStdString();
    desktop.answerYes = true;
    action("SaveRunReport1")->trigger();
    const QList<QByteArray> report = saveDir.read("report.csv").split('\n');
    ASSERT_GE(report.size(), 4);
    EXPECT_TRUE(report[2].startsWith("2," + urls[1].toUtf8() + ",,failed,404,")) << report[2].toStdString();

    present = true;
    server.resetStats();
    action("RetryFailedLines1")->trigger();
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(saveDir.read("b.txt"), "/late/b.txt");
    EXPECT_EQ(urlList()->toPlainText(), urls.join(u'\n'));
    EXPECT_FALSE(action("RetryFailedLines1")->isEnabled());
}

} // namespace
} // namespace ornivex::test
