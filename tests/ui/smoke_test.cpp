// The built program on a real X display (run under xvfb-run): started with a list.txt and a
// settings.ini beside it, the run started by a click on "DOWNLOAD ALL", the files arriving from the
// local server, and screenshots of the window during and after the run kept in the build folder.

#include "recordingdesktop.h"
#include "tempdir.h"
#include "testserver.h"
#include "ui/aboutbox.h"
#include "ui/appform.h"
#include "ui/formurlgrabber.h"
#include "ui/newver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <map>

namespace ornivex::test {
namespace {

// Runs a tool to its end; its standard output, or nothing when it failed.
std::optional<QString> tool(const QString& program, const QStringList& arguments) {
    // Yields a value only when the tool ended by itself within 20 seconds with exit code 0. A tool
    // that cannot be started makes waitForFinished return false, so it gives nothing too. A tool
    // that succeeds silently gives an empty string, which still counts as a value: clickAt and
    // xdotool test has_value(), not the text.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The tests share one flow: startProgram runs the real program, findWindow and windowSize learn
// where its window is, centres works out where to click from a second form built inside the test,
// and clickAt sends the click. The route handlers hold a transfer back until release is set.
class SmokeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp leaves the test body out, but TearDown still runs, so TearDown has to
        // cope with a program that was never started.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "no X display: run under xvfb-run";
        for (const char* needed : {"xdotool", "import"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(needed)).isEmpty())
                GTEST_SKIP() << needed << " is missing";
    }

    void TearDown() override {
        // Set first, and also when a failed ASSERT left the test early, so that a handler still
        // waiting on it leaves its loop.
        release = true;
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            // Waits for the killed process to end before its QProcess is destroyed with the
            // fixture.
            m_program.waitForFinished(10000);
        }
    }

    // Where the centres of the named controls lie in a main window of the given size, or with
    // inGrabber in a grabber window: the same windows, laid out off screen with the same fonts and style.
    std::map<QString, QPoint> centres(const QSize& windowSize, const QStringList& names,
                                      bool inGrabber = false) {
        TempDir folder;
        // The form gets a path in a fresh folder holding just this link, so it is built with no
        // list.txt or settings.ini beside it.
        QFile::link(QCoreApplication::applicationFilePath(), folder.file(QStringLiteral("ornivex")));
        RecordingDesktop desktop;
        ui::AppFormEnvironment environment;
        environment.executablePath = folder.file(QStringLiteral("ornivex"));
        environment.desktop = &desktop;
        ui::TAppForm form(environment);
        form.resize(windowSize);
        form.show();
        QWidget* window = &form;
        if (inGrabber)
            window = ui::TFormURLGrabber::Open(form);
        // Runs the event loop so that the pending show and layout events are handled before
        // positions are read.
        QTest::qWait(50);
        std::map<QString, QPoint> found;
        for (const QString& name : names) {
            auto* control = window->findChild<QWidget*>(name);
            // mapTo gives coordinates relative to the window, the form that xdotool's mousemove
            // --window takes. An unknown name gives (0, 0), so a misspelt control shows up as a
            // click in the window's corner, not as an error here.
            found[name] = control ? control->mapTo(window, control->rect().center()) : QPoint();
        }
        return found;
    }
    QPoint startButtonCentre(const QSize& windowSize) {
        return centres(windowSize, {QStringLiteral("BitBtn1")})[QStringLiteral("BitBtn1")];
    }

    // Starts the program in its folder on the X display and returns its main window's id and size.
    std::pair<QString, QSize> startProgram(const QString& executable) {
        // Update notifications are off in the program's per-user store, so it asks no service outside.
        if (!QDir(m_config.path()).mkpath(QStringLiteral("KESTRAL")))
            return {};
        // Must be written before the start below.
        m_config.write(QStringLiteral("KESTRAL/Ornivex.conf"), "[Settings]\nShowUpdate=0\n");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Leads the program's per-user settings into the temporary folder, so the user's own are
        // not touched.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        // Forces a real X window, which xdotool can find, whatever platform plugin the test itself
        // was told to use through the inherited environment.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        m_program.setProcessEnvironment(environment);
        // The program's own output appears among the test's output, which helps when a start
        // fails.
        m_program.setProcessChannelMode(QProcess::ForwardedChannels);
        m_program.start(executable, {});
        if (!m_program.waitForStarted())
            return {};
        // The pattern is a regular expression. Its anchors keep out other windows whose title
        // merely contains this text.
        const QString window = findWindow(QStringLiteral("^KESTRAL - Ornivex$"));
        // Gives the new window time to reach its final size, because the click positions are
        // computed from the size read next.
        QTest::qWait(500);
        return {window, windowSize(window)};
    }
    static QString findWindow(const QString& namePattern) {
        // Stays empty if no window appears within 30 seconds. The result of qWaitFor is therefore
        // dropped, and callers check the returned id.
        QString window;
        (void)QTest::qWaitFor(
            [&] {
                const auto found = tool(QStringLiteral("xdotool"),
                                        {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--name"), namePattern});
                // The search prints one id per line, and the first is taken when several windows
                // match.
                if (found && !found->isEmpty())
                    window = found->split(u'\n').constFirst();
                return !window.isEmpty();
            },
            30000);
        return window;
    }
    static QSize windowSize(const QString& window) {
        const auto geometry = tool(QStringLiteral("xdotool"),
                                   {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        // Starts as -1 by -1, which is invalid, and becomes valid only when both lines were read.
        // "WIDTH=750" loses its 6 leading characters and "HEIGHT=580" its 7, giving 750 by 580. If
        // the tool failed, the size stays invalid.
        QSize size;
        for (const QString& line : geometry.value_or(QString()).split(u'\n')) {
            if (line.startsWith(QStringLiteral("WIDTH=")))
                size.setWidth(line.mid(6).toInt());
            if (line.startsWith(QStringLiteral("HEIGHT=")))
                size.setHeight(line.mid(7).toInt());
        }
        return size;
    }
    // Move and click go out in one xdotool call. True means that the tool succeeded, not that a
    // control reacted, so the tests check the effect afterwards.
    static bool clickAt(const QString& window, const QPoint& at) {
        return tool(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
                     QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")})
            .has_value();
    }
    static bool xdotool(const QStringList& arguments) {
        return tool(QStringLiteral("xdotool"), arguments).has_value();
    }

    TestServer server;
    // Atomic because the test sets it while a route handler is polling it on another thread.
    std::atomic<bool> release{false};
    TempDir m_config;
    QProcess m_program;
};

TEST_F(SmokeTest, TheProgramDownloadsItsListAfterAClickOnTheButton) {
    server.route("/files/", [](const Request& r, Connection& c) {
        // The body names the requested path, so a file saved under the wrong name is noticed.
        c.respond("HTTP/1.1 200 OK", "body of " + r.target);
    });
    // A large file that stops at 40 % until the screenshot is taken.
    server.route("/big/", [this](const Request&, Connection& c) {
        const std::string part(400000, 'z');
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\nConnection: close\r\n\r\n" + part);
        // Also ends when the client leaves, so a program that is killed does not keep the handler
        // waiting.
        while (!release && !c.peerClosed())
            c.sleepMs(10);
        // Completes the announced length: 400000 sent before the wait, then 400000 and 200000,
        // make 1000000.
        c.write(part + part.substr(0, 200000));
    });

    TempDir program;
    TempDir downloads;
    const QString executable = program.file(QStringLiteral("ornivex"));
    // The executable is copied into the folder that receives list.txt and settings.ini, because
    // the program looks for them beside itself.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORNIVEX_EXECUTABLE), executable));
    QFile::setPermissions(executable, QFile::permissions(executable) | QFile::ExeOwner);
    const QStringList urls = {qs(server.url("/files/report.pdf")),  qs(server.url("/files/photo.jpg")),
                              qs(server.url("/files/slides.odp")),  qs(server.url("/big/dataset.zip")),
                              qs(server.url("/files/notes.txt")),   qs(server.url("/files/song.ogg")),
                              qs(server.url("/files/manual.html")), qs(server.url("/files/logo.svg"))};
    program.write(QStringLiteral("list.txt"),
                  (urls.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    program.write(QStringLiteral("settings.ini"),
                  ("[Settings]\nSaveLocation=" + downloads.path() + "/\nMultiThreaded=OFF\n").toUtf8());

    // The window appears with the caption made from the version record.
    const auto [window, size] = startProgram(executable);
    ASSERT_FALSE(window.isEmpty());
    ASSERT_TRUE(size.isValid());
    // Start-up applied settings.ini and wrote back only what a control changed.
    EXPECT_EQ(program.read(QStringLiteral("settings.ini")),
              ("[Settings]\nSaveLocation=" + downloads.path() + "/\nMultiThreaded=OFF\n").toUtf8());

    // The user clicks "DOWNLOAD ALL".
    ASSERT_TRUE(clickAt(window, startButtonCentre(size)));

    ASSERT_TRUE(QTest::qWaitFor([&] { return downloads.exists(QStringLiteral("photo.jpg")); }, 20000));
    // The ".part" file shows that the large transfer has begun. It cannot finish before release is
    // set, so the screenshot catches a run in progress.
    ASSERT_TRUE(QTest::qWaitFor([&] { return downloads.exists(QStringLiteral("dataset.zip.part")); }, 20000));
    QTest::qWait(1000); // the status text and the bar catch up
    const QString artifacts = QStringLiteral(ORNIVEX_ARTIFACT_DIR);
    EXPECT_TRUE(tool(QStringLiteral("import"), {QStringLiteral("-window"), window,
                                                artifacts + QStringLiteral("/screenshot-during-run.png")}));

    release = true;
    // logo.svg is the last line of the list, so its arrival is taken as the sign that the run is
    // nearly over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return downloads.exists(QStringLiteral("logo.svg")); }, 20000));
    QTest::qWait(500);
    EXPECT_TRUE(tool(QStringLiteral("import"), {QStringLiteral("-window"), window,
                                                artifacts + QStringLiteral("/screenshot-after-run.png")}));

    EXPECT_EQ(downloads.read(QStringLiteral("report.pdf")), "body of /files/report.pdf");
    EXPECT_EQ(downloads.read(QStringLiteral("logo.svg")), "body of /files/logo.svg");
    // One entry per address: a leftover ".part" or any extra file in the folder would break the
    // count.
    EXPECT_EQ(downloads.entries().size(), urls.size());
    EXPECT_EQ(downloads.read(QStringLiteral("dataset.zip")).size(), 1000000);
    EXPECT_FALSE(downloads.exists(QStringLiteral("dataset.zip.part")));
    EXPECT_EQ(m_program.state(), QProcess::Running);
}

TEST_F(SmokeTest, AGrabberWindowFillsTheListFromARealPage) {
    // A real documentation page; the crawl's own fetch (the second request) waits for the screenshot.
    QFile fixture(QStringLiteral(ORNIVEX_GRABBER_FIXTURES "/libxslt-api-index.html"));
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    const std::string page = fixture.readAll().toStdString();
    std::atomic<int> requests{0};
    server.route("/libxslt/html/index.html", [&](const Request&, Connection& c) {
        // The count is compared before it is raised, so the first request sees 0 and is answered
        // at once, while the second sees 1 and waits. Later ones are not held.
        if (requests++ == 1)
            while (!release && !c.peerClosed())
                c.sleepMs(10);
        c.respond("HTTP/1.1 200 OK", page);
    });

    TempDir program;
    const QString executable = program.file(QStringLiteral("ornivex"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORNIVEX_EXECUTABLE), executable));
    QFile::setPermissions(executable, QFile::permissions(executable) | QFile::ExeOwner);
    // This line is in the list beforehand and must still be its first line after the grabber has
    // added the links.
    program.write(QStringLiteral("list.txt"), "https://kept.example/first-line\r\n");
    const auto [window, size] = startProgram(executable);
    ASSERT_FALSE(window.isEmpty());

    // The "URL Grabber" tool button opens the window.
    ASSERT_TRUE(clickAt(window, centres(size, {QStringLiteral("Button1")})[QStringLiteral("Button1")]));
    const QString grabber = findWindow(QStringLiteral("^URL Grabber$"));
    ASSERT_FALSE(grabber.isEmpty());
    QTest::qWait(300);
    auto at =
        centres(windowSize(grabber),
                {QStringLiteral("Edit1"), QStringLiteral("Edit2"), QStringLiteral("RadioButton2")}, true);
    const QString start = qs(server.url("/libxslt/html/index.html"));
    ASSERT_TRUE(clickAt(grabber, at[QStringLiteral("Edit1")]));
    // Selects whatever the field already holds, so that the typed address replaces it.
    ASSERT_TRUE(
        xdotool({QStringLiteral("key"), QStringLiteral("--window"), grabber, QStringLiteral("ctrl+a")}));
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--window"), grabber,
                         QStringLiteral("--delay"), QStringLiteral("5"), start}));
    ASSERT_TRUE(clickAt(grabber, at[QStringLiteral("Edit2")]));
    ASSERT_TRUE(
        xdotool({QStringLiteral("type"), QStringLiteral("--window"), grabber, QStringLiteral("html")}));
    ASSERT_TRUE(clickAt(grabber, at[QStringLiteral("RadioButton2")]));
    ASSERT_TRUE(
        xdotool({QStringLiteral("key"), QStringLiteral("--window"), grabber, QStringLiteral("Return")}));

    // The handler raises the count before it waits, so 2 means that the crawl's fetch is now being
    // held and the window shows a running crawl.
    ASSERT_TRUE(QTest::qWaitFor([&] { return requests == 2; }, 20000));
    QTest::qWait(1000); // "STOP" and the status text are painted
    EXPECT_TRUE(
        tool(QStringLiteral("import"), {QStringLiteral("-window"), grabber,
                                        QStringLiteral(ORNIVEX_ARTIFACT_DIR "/screenshot-grabber.png")}));
    release = true;

    // The list receives the page's links on this host that contain "html", each once, in page order.
    QFile reference(QStringLiteral(ORNIVEX_GRABBER_FIXTURES "/libxslt-api-index.links"));
    ASSERT_TRUE(reference.open(QIODevice::ReadOnly));
    QStringList expected = {QStringLiteral("https://kept.example/first-line")};
    const QString host = qs(server.url(""));
    for (QString link : QString::fromUtf8(reference.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
        link.replace(QStringLiteral("http://docs.example.org"), host);
        // The slash after the host keeps out an address that merely begins with the same
        // characters, such as one with a longer port number.
        if (link.startsWith(host + u'/') && link.contains(QStringLiteral("html"), Qt::CaseInsensitive) &&
            !expected.contains(link))
            expected.append(link);
    }
    // Guards against a reference that yields hardly any links: with the kept line counted, at
    // least 20 links must remain.
    ASSERT_GT(expected.size(), 20);
    const QByteArray list = (expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    // Polled, as the list is filled while the crawl goes on. The whole file is compared, so order,
    // duplicates and the final line break count too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.read(QStringLiteral("list.txt")) == list; }, 20000))
        << program.read(QStringLiteral("list.txt")).toStdString();
    EXPECT_EQ(m_program.state(), QProcess::Running);
}

// The about window with its rain going and the update notice, drawn by Qt as they would be on screen.
TEST(WindowPictures, TheAboutWindowAndTheUpdateNotice) {
    RecordingDesktop desktop;
    const services::AppIdentity identity = services::LoadAppIdentity(QCoreApplication::applicationFilePath());
    const QString artifacts = QStringLiteral(ORNIVEX_ARTIFACT_DIR);

    ui::TAboutBox about(identity, QCoreApplication::applicationFilePath(), desktop, nullptr);
    about.show();
    // The timer's handler is called by hand, so 80 steps of the animation are drawn without
    // waiting for real time.
    for (int tick = 0; tick < 80; ++tick)
        about.tmTimerTimer();
    EXPECT_TRUE(about.grab().save(artifacts + QStringLiteral("/screenshot-about.png")));

    QWidget owner;
    auto* notice = new ui::TNewVer(identity.ProductName(), QStringLiteral("3.4"),
                                   QStringLiteral("https://dl.example/ornivex-3.4.zip"), desktop, &owner,
                                   {3600000, 3600000, 3600000, 0});
    notice->TimerStartTimer();
    EXPECT_TRUE(notice->grab().save(artifacts + QStringLiteral("/screenshot-newver.png")));
}

} // namespace
} // namespace ornivex::test
