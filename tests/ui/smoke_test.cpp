// The built program on a real X display (run under xvfb-run): started with a list.txt and a
// settings.ini beside it, the run started by a click on "DOWNLOAD ALL", the files arriving from the
// local server, and screenshots of the window during and after the run kept in the build folder.

#include "recordingdesktop.h"
#include "tempdir.h"
#include "testserver.h"
#include "ui/aboutbox.h"
#include "ui/appform.h"
#include "ui/newver.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

namespace ornivex::test {
namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Runs a tool to its end; its standard output, or nothing when it failed.
std::optional<QString> tool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

class SmokeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "no X display: run under xvfb-run";
        for (const char* needed : {"xdotool", "import"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(needed)).isEmpty())
                GTEST_SKIP() << needed << " is missing";
    }

    void TearDown() override {
        release = true;
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished(10000);
        }
    }

    // Where BitBtn1's centre lies in a main window of the given size: the same window, laid out off
    // screen with the same fonts and style.
    QPoint startButtonCentre(const QSize& windowSize) {
        TempDir folder;
        QFile::link(QCoreApplication::applicationFilePath(), folder.file(QStringLiteral("ornivex")));
        RecordingDesktop desktop;
        app::AppFormEnvironment environment;
        environment.executablePath = folder.file(QStringLiteral("ornivex"));
        environment.desktop = &desktop;
        app::TAppForm form(environment);
        form.resize(windowSize);
        form.show();
        QTest::qWait(50);
        auto* button = form.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
        return button->mapTo(&form, button->rect().center());
    }

    TestServer server;
    std::atomic<bool> release{false};
    QProcess m_program;
};

TEST_F(SmokeTest, TheProgramDownloadsItsListAfterAClickOnTheButton) {
    server.route("/files/", [](const Request& r, Connection& c) {
        c.respond("HTTP/1.1 200 OK", "body of " + r.target);
    });
    // A large file that stops at 40 % until the screenshot is taken.
    server.route("/big/", [this](const Request&, Connection& c) {
        const std::string part(400000, 'z');
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\nConnection: close\r\n\r\n" + part);
        while (!release && !c.peerClosed())
            c.sleepMs(10);
        c.write(part + part.substr(0, 200000));
    });

    TempDir program;
    TempDir downloads;
    const QString executable = program.file(QStringLiteral("ornivex"));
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

    // Update notifications are off in the program's per-user store, so it asks no service outside.
    TempDir config;
    ASSERT_TRUE(QDir(config.path()).mkpath(QStringLiteral("KESTRAL")));
    config.write(QStringLiteral("KESTRAL/Ornivex.conf"), "[Settings]\nShowUpdate=0\n");

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    m_program.setProcessEnvironment(environment);
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    m_program.start(executable, {});
    ASSERT_TRUE(m_program.waitForStarted());

    // The window appears with the caption made from the version record.
    QString window;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto found = tool(QStringLiteral("xdotool"),
                                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--name"), QStringLiteral("^KESTRAL - Ornivex$")});
            if (found && !found->isEmpty())
                window = found->split(u'\n').constFirst();
            return !window.isEmpty();
        },
        30000));
    QTest::qWait(500);
    // Start-up applied settings.ini and wrote back only what a control changed.
    EXPECT_EQ(program.read(QStringLiteral("settings.ini")),
              ("[Settings]\nSaveLocation=" + downloads.path() + "/\nMultiThreaded=OFF\n").toUtf8());
    const auto geometry = tool(QStringLiteral("xdotool"),
                               {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    ASSERT_TRUE(geometry);
    QSize size;
    for (const QString& line : geometry->split(u'\n')) {
        if (line.startsWith(QStringLiteral("WIDTH=")))
            size.setWidth(line.mid(6).toInt());
        if (line.startsWith(QStringLiteral("HEIGHT=")))
            size.setHeight(line.mid(7).toInt());
    }
    ASSERT_TRUE(size.isValid()) << geometry->toStdString();

    // The user clicks "DOWNLOAD ALL".
    const QPoint centre = startButtonCentre(size);
    ASSERT_TRUE(
        tool(QStringLiteral("xdotool"),
             {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(centre.x()),
              QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")}));

    ASSERT_TRUE(QTest::qWaitFor([&] { return downloads.exists(QStringLiteral("photo.jpg")); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return downloads.exists(QStringLiteral("dataset.zip.part")); }, 20000));
    QTest::qWait(1000); // the status text and the bar catch up
    const QString artifacts = QStringLiteral(ORNIVEX_ARTIFACT_DIR);
    EXPECT_TRUE(tool(QStringLiteral("import"), {QStringLiteral("-window"), window,
                                                artifacts + QStringLiteral("/screenshot-during-run.png")}));

    release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return downloads.exists(QStringLiteral("logo.svg")); }, 20000));
    QTest::qWait(500);
    EXPECT_TRUE(tool(QStringLiteral("import"), {QStringLiteral("-window"), window,
                                                artifacts + QStringLiteral("/screenshot-after-run.png")}));

    EXPECT_EQ(downloads.read(QStringLiteral("report.pdf")), "body of /files/report.pdf");
    EXPECT_EQ(downloads.read(QStringLiteral("logo.svg")), "body of /files/logo.svg");
    EXPECT_EQ(downloads.entries().size(), urls.size());
    EXPECT_EQ(downloads.read(QStringLiteral("dataset.zip")).size(), 1000000);
    EXPECT_FALSE(downloads.exists(QStringLiteral("dataset.zip.part")));
    EXPECT_EQ(m_program.state(), QProcess::Running);
}

// The about window with its rain going and the update notice, drawn by Qt as they would be on screen.
TEST(WindowPictures, TheAboutWindowAndTheUpdateNotice) {
    RecordingDesktop desktop;
    const services::AppIdentity identity = services::LoadAppIdentity(QCoreApplication::applicationFilePath());
    const QString artifacts = QStringLiteral(ORNIVEX_ARTIFACT_DIR);

    app::TAboutBox about(identity, QCoreApplication::applicationFilePath(), desktop, nullptr);
    about.show();
    for (int tick = 0; tick < 80; ++tick)
        about.tmTimerTimer();
    EXPECT_TRUE(about.grab().save(artifacts + QStringLiteral("/screenshot-about.png")));

    QWidget owner;
    auto* notice = new app::TNewVer(identity.ProductName(), QStringLiteral("3.4"),
                                    QStringLiteral("https://dl.example/ornivex-3.4.zip"), desktop, &owner,
                                    {3600000, 3600000, 3600000, 0});
    notice->TimerStartTimer();
    EXPECT_TRUE(notice->grab().save(artifacts + QStringLiteral("/screenshot-newver.png")));
}

} // namespace
} // namespace ornivex::test
