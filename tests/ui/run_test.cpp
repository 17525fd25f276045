// Runs driven from the main window against the local server: the button's three states, the status
// texts, the progress bar, the Error Log and the error box, the refused start and quitting during a run.

#include "formfixture.h"

#include <QDir>
#include <QRegularExpression>
#include <QTimer>
#include <atomic>
#include <functional>

namespace ornivex::test {
namespace {

// The elapsed time of the completion step: seconds with three decimals, then " sec".
const QRegularExpression kElapsed(QStringLiteral("^\\d+[.,]\\d{3} sec$"));

class WindowRunTest : public FormFixture {
protected:
    WindowRunTest() {
        server.route("/file",
                     [](const Request& r, Connection& c) { c.respond("HTTP/1.1 200 OK", r.target); });
        server.route("/missing",
                     [](const Request&, Connection& c) { c.respond("HTTP/1.1 404 Not Found", ""); });
        server.route("/moved", [this](const Request&, Connection& c) {
            c.respond("HTTP/1.1 302 Found", "", {"Location: " + server.url("/held")});
        });
        // Half of an announced body, then the rest once the test lets go.
        server.route("/held", [this](const Request&, Connection& c) {
            const std::string half(500, 'x');
            c.write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" + half);
            while (!release && !c.peerClosed())
                c.sleepMs(10);
            c.write(half);
        });
    }
    ~WindowRunTest() override { release = true; }

    std::atomic<bool> release{false};
};

TEST_F(WindowRunTest, ASequentialRunGoesThroughTheThreeButtonStatesWithItsStatusTexts) {
    startForm();
    const QString held = qs(server.url("/held"));
    prepareRun({qs(server.url("/file/a.txt")), qs(server.url("/moved"))}, false);

    QTest::mouseClick(startButton(), Qt::LeftButton);
    EXPECT_EQ(startButton()->text(), QStringLiteral("STOP"));
    EXPECT_TRUE(startButton()->isEnabled());
    EXPECT_TRUE(progressBar()->isVisible());

    // The redirect text, then the bar at half of the announced length.
    ASSERT_TRUE(waitFor([&] { return progressBar()->value() == 50; }));
    EXPECT_EQ(statusText(), QStringLiteral("Downloading ") + held + QStringLiteral("... (Redirected)"));
    EXPECT_EQ(saveDir.read(QStringLiteral("a.txt")), "/file/a.txt");

    QTest::mouseClick(startButton(), Qt::LeftButton);
    EXPECT_EQ(startButton()->text(), QStringLiteral("STOPPING..."));
    EXPECT_FALSE(startButton()->isEnabled());
    EXPECT_TRUE(form().session().run().state().StopRequested);

    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(startButton()->text(), QStringLiteral("DOWNLOAD ALL"));
    EXPECT_TRUE(startButton()->isEnabled());
    // What the stopped run did and left, and no time left.
    EXPECT_EQ(statusText(), QStringLiteral("Stopped: 1 downloaded, 0 failed, 1 not fetched"));
    EXPECT_FALSE(widget<QLabel>("RunProgressPanel")->text().contains(QStringLiteral("left")))
        << widget<QLabel>("RunProgressPanel")->text().toStdString();
    EXPECT_FALSE(progressBar()->isVisible());
    EXPECT_EQ(progressBar()->value(), 0);
    EXPECT_EQ(desktop.beeps, 1);
    // The cut transfer is a failure like any other.
    EXPECT_TRUE(errorLog()->toPlainText().startsWith(QStringLiteral("Download Error: ")));
    EXPECT_TRUE(errorLog()->toPlainText().endsWith(QStringLiteral(" URL: ") + qs(server.url("/moved"))));
    ASSERT_EQ(desktop.messages().size(), 1u);
    EXPECT_EQ(desktop.messages()[0].caption, QStringLiteral("ERROR"));
}

TEST_F(WindowRunTest, ASequentialRunShowsTheLineItIsFetching) {
    startForm();
    const QString line = qs(server.url("/held"));
    prepareRun({QStringLiteral("  ") + line + QStringLiteral("\t")}, false);
    QTest::mouseClick(startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return progressBar()->value() == 50; }));
    EXPECT_EQ(statusText(), QStringLiteral("Downloading ") + line + QStringLiteral("..."));
    release = true;
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(saveDir.read(QStringLiteral("held")), QByteArray(1000, 'x'));
}

TEST_F(WindowRunTest, AMultiThreadedRunShowsItsCountersInsteadOfTheBar) {
    startForm();
    prepareRun({qs(server.url("/file/1")), qs(server.url("/missing")), QString(), qs(server.url("/held"))},
               true);
    checkBox("CheckBox1")->click(); // no error box
    QTest::mouseClick(startButton(), Qt::LeftButton);
    EXPECT_FALSE(progressBar()->isVisible());

    ASSERT_TRUE(waitFor(
        [&] { return statusText() == QStringLiteral("Downloading: 1 Error: 1 Downloaded: 1 Total: 4"); }));
    EXPECT_TRUE(widget<QTimer>("TimerMultiThreadStatus")->isActive());
    EXPECT_FALSE(progressBar()->isVisible());
    release = true;
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_FALSE(widget<QTimer>("TimerMultiThreadStatus")->isActive());
    EXPECT_TRUE(kElapsed.match(statusText()).hasMatch()) << statusText().toStdString();
    EXPECT_TRUE(desktop.messages().empty());
    EXPECT_EQ(errorLog()->toPlainText().count(QStringLiteral("Download Error: ")), 1);
}

TEST_F(WindowRunTest, AFailedLineGoesToTheErrorLogAndTheErrorBox) {
    startForm();
    const QString url = qs(server.url("/missing"));
    const QString line = QStringLiteral("Download Error: HTTP/1.1 404 Not Found URL: ") + url;
    for (const bool multiThreaded : {false, true}) {
        SCOPED_TRACE(multiThreaded);
        desktop.clear();
        errorLog()->clear();
        prepareRun({url}, multiThreaded);
        QTest::mouseClick(startButton(), Qt::LeftButton);
        ASSERT_TRUE(waitForRunEnd());
        EXPECT_EQ(errorLog()->toPlainText(), line);
        ASSERT_EQ(desktop.messages().size(), 1u);
        EXPECT_EQ(desktop.messages()[0].caption, QStringLiteral("ERROR"));
        EXPECT_EQ(desktop.messages()[0].icon, ui::Desktop::Icon::Error);
        EXPECT_EQ(desktop.messages()[0].text, line);
    }

    // Without "Display Errors" only the log line remains.
    desktop.clear();
    checkBox("CheckBox1")->click();
    QTest::mouseClick(startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(errorLog()->toPlainText(), line + u'\n' + line);
    EXPECT_TRUE(desktop.messages().empty());
}

// A folder that cannot be written (say, one still half typed) is said, and stays as the user typed it
// for them to finish, whichever command starts the run.
TEST_F(WindowRunTest, AnUnwritableSaveFolderWarnsAndKeepsWhatWasTyped) {
    startForm();
    // A run with a failed line, so that "Retry Failed Lines" has something to start.
    checkBox("CheckBox1")->click(); // no error box
    prepareRun({qs(server.url("/missing"))}, false);
    QTest::mouseClick(startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForRunEnd());
    ASSERT_TRUE(action("RetryFailedLines1")->isEnabled());

    const std::pair<const char*, std::function<void()>> starts[] = {
        {"start button",
         [&] {
             QTest::mouseClick(startButton(), Qt::LeftButton);
         }},
        {"Retry Failed Lines",
         [&] {
             action("RetryFailedLines1")->trigger();
         }},
    };
    for (const auto& [what, start] : starts) {
        SCOPED_TRACE(what);
        desktop.clear();
        const QString folder = saveDir.file(QStringLiteral("no such fol"));
        folderField()->setText(folder);
        start();

        ASSERT_EQ(desktop.messages().size(), 1u);
        EXPECT_EQ(desktop.messages()[0].caption, QStringLiteral("WARNING"));
        EXPECT_EQ(desktop.messages()[0].icon, ui::Desktop::Icon::Warning);
        EXPECT_EQ(
            desktop.messages()[0].text,
            QStringLiteral("Cannot write to folder: ") + folder +
                QStringLiteral("\n\nPlease change the location or run the application with administrator "
                               "privileges!"));
        EXPECT_EQ(folderField()->text(), folder);
        EXPECT_EQ(setting("SaveLocation"), folder);
        EXPECT_EQ(startButton()->text(), QStringLiteral("DOWNLOAD ALL"));
        EXPECT_FALSE(form().session().run().going());
    }
    EXPECT_EQ(desktop.beeps, 1);

    // Once the folder is finished, the run goes.
    desktop.clear();
    folderField()->setText(saveDir.path() + u'/');
    urlList()->clear();
    QTest::mouseClick(startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_TRUE(desktop.messages().empty());
    EXPECT_EQ(desktop.beeps, 2);
}

// Quitting during a run stops it as STOP does and waits for its end: the half-received file keeps its
// ".part" for a later run, and the run's threads are done before the window goes.
TEST_F(WindowRunTest, QuittingDuringARunStopsTheRunAndWaitsForItsEnd) {
    startForm();
    prepareRun({qs(server.url("/held"))}, false);
    QTest::mouseClick(startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return progressBar()->value() == 50; }));

    bool closed = false;
    QObject::connect(&form(), &ui::TAppForm::closed, [&] { closed = true; });
    action("Exit1")->trigger();
    EXPECT_EQ(desktop.processEnds, 0);
    EXPECT_TRUE(form().session().run().state().StopRequested);
    EXPECT_FALSE(form().session().run().going());
    EXPECT_TRUE(desktop.questions().empty());
    EXPECT_TRUE(closed);
    EXPECT_EQ(QDir(saveDir.path()).entryList(QDir::Files), QStringList{"held.part"});
}

TEST_F(WindowRunTest, ClosingWithoutARunEndsTheProgramNormally) {
    startForm();
    bool closed = false;
    QObject::connect(&form(), &ui::TAppForm::closed, [&] { closed = true; });
    form().close();
    EXPECT_TRUE(closed);
    EXPECT_EQ(desktop.processEnds, 0);
}

} // namespace
} // namespace ornivex::test
