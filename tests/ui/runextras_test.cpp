// The window's commands beyond the run itself: the retry and connection options in the menu, a run of
// the lines that failed, and the report of the last run.

#include "formfixture.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

namespace ornivex::test {
namespace {

class RunExtrasTest : public FormFixture {
protected:
    RunExtrasTest() {
        // A file that answers "not modified" to a request that names its version.
        server.route("/v/", [](const Request& r, Connection& c) {
            if (r.header("If-None-Match") == "\"1\"")
                c.write("HTTP/1.1 304 Not Modified\r\nETag: \"1\"\r\nConnection: close\r\n\r\n");
            else
                c.respond("HTTP/1.1 200 OK", r.target, {"ETag: \"1\""});
        });
        server.route("/file",
                     [](const Request& r, Connection& c) { c.respond("HTTP/1.1 200 OK", r.target); });
        // Sends its head and 400 of 1,000 bytes, then the rest once the test lets it go.
        server.route("/held/", [this](const Request&, Connection& c) {
            c.write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" +
                    std::string(400, 'x'));
            while (!released && !c.peerClosed())
                c.sleepMs(10);
            c.write(std::string(600, 'y'));
        });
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
    std::atomic<bool> released{false};
};

TEST_F(RunExtrasTest, MenuOptionsAreOffByDefaultAndKeptWhenClicked) {
    const struct {
        const char* item;
        const char* key;
    } switches[] = {{"RetryFailedDownloads1", "RetryFailed"},
                    {"KeepConnectionsOpen1", "KeepConnections"},
                    {"UseServerFileNames1", "ServerFileNames"},
                    {"KeepNonASCIILetters1", "KeepUnicode"}};
    startForm();
    for (const auto& s : switches) {
        EXPECT_FALSE(action(s.item)->isChecked()) << s.item;
        EXPECT_EQ(setting(s.key), "<none>") << s.key; // nothing written until the user clicks
    }
    for (const auto& s : switches) {
        action(s.item)->trigger();
        EXPECT_EQ(setting(s.key), "ON") << s.key;
    }

    startForm(); // again, as the next start of the program
    for (const auto& s : switches)
        EXPECT_TRUE(action(s.item)->isChecked()) << s.item;
}

// A run from the window with both name options: the file has the server's name, letters and all.
TEST_F(RunExtrasTest, ServerFileNamesFromTheMenu) {
    server.route("/named", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 200 OK", "body",
                  {"Content-Disposition: attachment; filename*=UTF-8''%E6%97%A5.txt"});
    });
    startForm();
    action("UseServerFileNames1")->trigger();
    action("KeepNonASCIILetters1")->trigger();
    prepareRun({qs(server.url("/named?id=1"))}, false);
    QTest::mouseClick(startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(saveDir.entries(), QStringList{QStringLiteral("日.txt")});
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

// While a multi-threaded run goes, the Transfers tab shows one row per line in flight with what it has
// received and, for a few seconds, the lines that ended; the title shows the run's share done. At the end
// the tab lists each line with its outcome.
TEST_F(RunExtrasTest, TheTransfersTabFollowsTheLinesInFlight) {
    startForm();
    const QStringList urls = {qs(server.url("/held/a.bin")), qs(server.url("/held/b.bin")),
                              qs(server.url("/file/c.bin"))};
    prepareRun(urls, true);
    auto* tabs = widget<QTabWidget>("PageControl1");
    auto* transfers = widget<QTableView>("TransfersView");
    ASSERT_TRUE(tabs && transfers);
    tabs->setCurrentWidget(transfers->parentWidget()); // the tab's page: its tool row and the table
    QTest::mouseClick(startButton(), Qt::LeftButton);
    const auto cell = [&](int row, int column) {
        return transfers->model()->index(row, column).data().toString();
    };
    const auto rows = [&] {
        QStringList texts;
        for (int row = 0; row < transfers->model()->rowCount(); ++row)
            texts << QStringList{cell(row, 0), cell(row, 1), cell(row, 2), cell(row, 5), cell(row, 6)}.join(
                u'|');
        texts.sort();
        return texts;
    };
    const QStringList inFlight = {"a.bin|1000 B|400 B|40 %|transferring",
                                  "b.bin|1000 B|400 B|40 %|transferring", "c.bin|11 B|11 B|100 %|downloaded"};
    EXPECT_TRUE(waitFor([&] { return rows() == inFlight; })) << rows().join(u'\n').toStdString();
    // By bytes: 811 of 2011.
    EXPECT_TRUE(waitFor([&] { return form().windowTitle().startsWith(QStringLiteral("[40%] ")); }))
        << form().windowTitle().toStdString();
    EXPECT_TRUE(form().session().run().going());

    released = true;
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_TRUE(waitFor([&] {
        return rows() == QStringList{"a.bin|1000 B|1000 B|100 %|downloaded",
                                     "b.bin|1000 B|1000 B|100 %|downloaded",
                                     "c.bin|11 B|11 B|100 %|downloaded"};
    })) << rows().join(u'\n').toStdString();
    for (const char* name : {"a.bin", "b.bin"})
        EXPECT_EQ(saveDir.read(name), QByteArray(400, 'x') + QByteArray(600, 'y'));
    EXPECT_EQ(saveDir.read("c.bin"), "/file/c.bin");
}

// A folder that does not exist is made when the user agrees; the Transfers tab then lists the run's lines
// with their outcome, and a run that ends while the window is not active says so on the desktop.
TEST_F(RunExtrasTest, AMissingFolderIsMadeAndTheRunIsShownAndTold) {
    startForm();
    const QStringList urls = {qs(server.url("/file/a.txt")), qs(server.url("/late/b.txt"))};
    prepareRun(urls, true);
    const QString made = saveDir.file("new/sub");
    folderField()->setText(made + u'/');
    desktop.answerYes = true;
    QTest::mouseClick(startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForRunEnd());
    ASSERT_EQ(desktop.questions().size(), 1);
    EXPECT_TRUE(desktop.questions().first().startsWith("Create Folder|"))
        << desktop.questions().first().toStdString();
    EXPECT_EQ(QDir(made).entryList(QDir::Files), QStringList{"a.txt"});

    auto* transfers = widget<QTableView>("TransfersView");
    ASSERT_TRUE(transfers);
    QStringList rows;
    for (int row = 0; row < transfers->model()->rowCount(); ++row)
        rows << transfers->model()->index(row, 0).data().toString() + u' ' +
                    transfers->model()->index(row, 6).data().toString().section(u':', 0, 0);
    EXPECT_EQ(rows, (QStringList{"a.txt downloaded", urls[1] + " failed"}));
    if (!form().isActiveWindow()) {
        ASSERT_EQ(desktop.notifications.size(), 1);
        EXPECT_TRUE(desktop.notifications.first().contains("|1 downloaded, 1 failed|" + made + u'/'))
            << desktop.notifications.first().toStdString();
    }
    EXPECT_FALSE(form().windowTitle().startsWith(u'[')) << "the share done stays after the run";
}

TEST_F(RunExtrasTest, ASecondRunKeepsUnchangedFilesAndShowsTheChanges) {
    startForm();
    EXPECT_FALSE(action("ShowChanges1")->isEnabled());
    action("SkipUnchangedFiles1")->trigger();
    EXPECT_EQ(setting("SkipUnchanged"), "ON");
    EXPECT_EQ(setting("Resume"), "<none>");
    const QStringList urls = {qs(server.url("/v/a.txt")), qs(server.url("/late/b.txt"))};
    prepareRun(urls, true);
    QTest::mouseClick(startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_TRUE(statusText().endsWith("(1 downloaded, 0 unchanged, 1 failed)")) << statusText().toStdString();
    QTest::mouseClick(startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_TRUE(statusText().endsWith("(0 downloaded, 1 unchanged, 1 failed)")) << statusText().toStdString();
    EXPECT_EQ(saveDir.entries(), QStringList{"a.txt"});
    EXPECT_TRUE(program.exists("downloads.sqlite"));

    QStringList shown;
    desktop.saveFileChoice = saveDir.file("changes.csv");
    desktop.onModal = [&](QDialog& dialog) {
        auto* table = dialog.findChild<QTableWidget*>();
        ASSERT_TRUE(table);
        for (int row = 0; row < table->rowCount(); ++row)
            shown << table->item(row, 0)->text() + u' ' + table->item(row, 1)->text();
        dialog.findChild<QPushButton*>("SaveChanges")->click();
    };
    action("ShowChanges1")->trigger();
    EXPECT_EQ(shown, (QStringList{"unchanged a.txt", "failed "}));
    const QList<QByteArray> csv = saveDir.read("changes.csv").split('\n');
    ASSERT_EQ(csv.size(), 4);
    EXPECT_EQ(csv[1], "unchanged," + saveDir.file("a.txt").toUtf8() + ",1," + urls[0].toUtf8() + ",\r");
    EXPECT_TRUE(csv[2].startsWith("failed,,2,")) << csv[2].toStdString();
}

// The status bar and "Show Changes..." count the same lines the same way: a file fetched again whose
// version the record finds unchanged counts as unchanged in both, as one the server said was current.
TEST_F(RunExtrasTest, TheStatusBarAndShowChangesCountTheLinesAlike) {
    // Names its version but sends the whole body to every request.
    server.route("/same/", [](const Request& r, Connection& c) {
        c.respond("HTTP/1.1 200 OK", r.target, {"ETag: \"7\""});
    });
    startForm();
    action("SkipUnchangedFiles1")->trigger();
    prepareRun({qs(server.url("/same/a.txt")), qs(server.url("/v/b.txt")), qs(server.url("/late/c.txt"))},
               true);
    QString summary;
    desktop.onModal = [&](QDialog& dialog) {
        summary = dialog.findChild<QLabel*>(QStringLiteral("ChangesSummary"))->text();
    };
    const std::pair<const char*, const char*> runs[] = {
        {"(2 downloaded, 0 unchanged, 1 failed)", "2 new, 1 failed"},
        {"(0 downloaded, 2 unchanged, 1 failed)", "2 unchanged, 1 failed"},
    };
    for (const auto& [status, changes] : runs) {
        QTest::mouseClick(startButton(), Qt::LeftButton);
        ASSERT_TRUE(waitForRunEnd());
        EXPECT_TRUE(statusText().endsWith(QLatin1StringView(status))) << statusText().toStdString();
        action("ShowChanges1")->trigger();
        EXPECT_EQ(summary, QLatin1StringView(changes));
    }
}

} // namespace
} // namespace ornivex::test
