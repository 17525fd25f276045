// The window's part in the desktop: the tray icon and its menu, addresses copied to the clipboard, and
// addresses a later start of the program hands to the window already running on the data folder.

#include "formfixture.h"
#include "ui/instancechannel.h"
#include "ui/trayicon.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLockFile>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <atomic>
#include <future>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ornivex::test {
namespace {

class DesktopTest : public FormFixture {
protected:
    DesktopTest() {
        // Half of an announced body, then the rest once the test lets go.
        server.route("/held", [this](const Request&, Connection& c) {
            const std::string half(500, 'x');
            c.write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n" + half);
            while (!release && !c.peerClosed())
                c.sleepMs(10);
            c.write(half);
        });
    }
    ~DesktopTest() override { release = true; }

    ui::TrayIcon* tray() { return widget<ui::TrayIcon>("TrayIcon"); }
    QStringList lines() { return urlList()->toPlainText().split(u'\n', Qt::SkipEmptyParts); }

    // A later start's hand-over, which waits for the answer of this thread's event loop.
    bool handOver(const ui::InstanceChannel& channel, const QStringList& addresses) {
        std::future<bool> answer =
            std::async(std::launch::async, [&] { return channel.handOver(addresses); });
        EXPECT_TRUE(
            waitFor([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return answer.get();
    }

    std::atomic<bool> release{false};
};

TEST_F(DesktopTest, TheTrayIconFollowsItsOptionAndItsMenuIsTheStartButton) {
    startForm();
    ASSERT_NE(tray(), nullptr);
    EXPECT_TRUE(action("TrayIcon1")->isCheckable());
    EXPECT_FALSE(action("TrayIcon1")->isChecked());
    EXPECT_FALSE(tray()->active());
    EXPECT_FALSE(tray()->shown());

    action("TrayIcon1")->trigger();
    EXPECT_TRUE(tray()->active());
    // In a tray only where the desktop has one (the offscreen tests have none); the option holds anyway.
    EXPECT_EQ(tray()->shown(), QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_EQ(setting("TrayIcon"), "ON");
    EXPECT_EQ(tray()->toolTip(), QStringLiteral("Ornivex"));
    EXPECT_EQ(tray()->runAction()->text(), QStringLiteral("DOWNLOAD ALL"));

    prepareRun({qs(server.url("/held"))}, false);
    tray()->runAction()->trigger();
    EXPECT_EQ(startButton()->text(), QStringLiteral("STOP"));
    EXPECT_EQ(tray()->runAction()->text(), QStringLiteral("STOP"));
    auto* progress = widget<QLabel>("RunProgressPanel");
    ASSERT_TRUE(waitFor([&] { return !progress->text().isEmpty(); }));
    EXPECT_EQ(tray()->toolTip(), progress->text());

    tray()->runAction()->trigger();
    EXPECT_TRUE(form().session().run().state().StopRequested);
    EXPECT_EQ(tray()->runAction()->text(), QStringLiteral("STOPPING..."));
    EXPECT_FALSE(tray()->runAction()->isEnabled());
    ASSERT_TRUE(waitForRunEnd());
    tray()->refresh();
    EXPECT_EQ(tray()->runAction()->text(), QStringLiteral("DOWNLOAD ALL"));
    EXPECT_EQ(tray()->toolTip(), QStringLiteral("Ornivex"));

    form().showMinimized();
    tray()->showAction()->trigger();
    EXPECT_FALSE(form().isMinimized());
    EXPECT_TRUE(form().isVisible());

    // Kept for the next start; "Exit" ends the program as File > Exit does.
    startForm();
    EXPECT_TRUE(action("TrayIcon1")->isChecked());
    EXPECT_TRUE(tray()->active());
    QSignalSpy closed(&form(), &ui::TAppForm::closed);
    tray()->exitAction()->trigger();
    EXPECT_EQ(closed.count(), 1);

    // Off again: the icon goes and the option is written as such.
    startForm();
    action("TrayIcon1")->trigger();
    EXPECT_FALSE(tray()->active());
    EXPECT_FALSE(tray()->shown());
    EXPECT_EQ(setting("TrayIcon"), "OFF");
}

TEST_F(DesktopTest, WatchClipboardTakesCopiedAddressesIntoTheListOnce) {
    startForm();
    const QString listed = QStringLiteral("https://example.org/listed");
    urlList()->setPlainText(listed + u'\n');
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("https://example.org/before"));
    EXPECT_EQ(lines(), QStringList{listed}) << "taken while off";

    action("WatchClipboard1")->trigger();
    EXPECT_EQ(setting("WatchClipboard"), "ON");
    const struct {
        QString copied;
        QStringList added;
        QString status; // empty: the status bar is left as it was
    } cases[] = {
        {" https://example.org/a.zip \n",
         {"https://example.org/a.zip"},
         "Added from the clipboard: https://example.org/a.zip"},
        {"http://example.org/b\r\n\r\nHTTPS://example.org/c?x=1\n",
         {"http://example.org/b", "HTTPS://example.org/c?x=1"},
         "2 addresses added from the clipboard"},
        {"see https://example.org/d", {}, {}},
        {"https://example.org/e\nand a sentence", {}, {}},
        {"ftp://example.org/f", {}, {}},
        {"https://", {}, {}},
        {listed + "\nhttps://example.org/a.zip", {}, {}},
        {listed + "\nhttps://example.org/g\nhttps://example.org/g",
         {"https://example.org/g"},
         "Added from the clipboard: https://example.org/g"},
    };
    QStringList expected = lines();
    for (const auto& c : cases) {
        form().ShowStatusText(QStringLiteral("-"));
        clipboard->setText(c.copied);
        expected += c.added;
        EXPECT_EQ(lines(), expected) << c.copied.toStdString();
        EXPECT_EQ(statusText(), c.status.isEmpty() ? QStringLiteral("-") : c.status)
            << c.copied.toStdString();
    }

    action("WatchClipboard1")->trigger();
    clipboard->setText(QStringLiteral("https://example.org/after"));
    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(setting("WatchClipboard"), "OFF");
}

TEST_F(DesktopTest, AddressesALaterStartHandsOverJoinTheRunningWindowsListOnce) {
    startForm();
    TempDir place;
    const QString dataFolder = form().session().dataFolder();
    ui::InstanceChannel running(dataFolder, place.path());
    ASSERT_TRUE(running.claim());
    // Only the user may connect.
    EXPECT_EQ(QFileInfo(running.serverName()).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    QObject::connect(&running, &ui::InstanceChannel::addressesArrived, &form(),
                     &ui::TAppForm::AppendHandedUrls);

    // The same folder, however spelt, has the one channel, which the running window holds.
    ui::InstanceChannel later(dataFolder + QStringLiteral("./"), place.path());
    EXPECT_EQ(later.serverName(), running.serverName());
    EXPECT_FALSE(later.claim());

    const QStringList before = lines();
    EXPECT_TRUE(handOver(later, {"https://example.org/a", "ftp://example.org/f", "rm -rf /",
                                 "https://example.org/a", "http://example.org/b"}));
    EXPECT_EQ(lines(), (before + QStringList{"https://example.org/a", "http://example.org/b"}));
    EXPECT_EQ(statusText(), QStringLiteral("2 addresses added"));
    EXPECT_TRUE(handOver(later, {"https://example.org/a"}));
    EXPECT_EQ(lines(), (before + QStringList{"https://example.org/a", "http://example.org/b"}));

    // Another data folder is another channel.
    TempDir elsewhere;
    ui::InstanceChannel other(elsewhere.path(), place.path());
    EXPECT_NE(other.serverName(), running.serverName());
    EXPECT_TRUE(other.claim());
}

// A holder that ended without cleaning up (a crash) leaves its lock and its socket: a later start hands
// nothing to them and takes the channel itself.
TEST(InstanceChannel, ALockAndSocketLeftByAnEndedHolderDoNotBlockTheNextStart) {
    TempDir data;
    TempDir place;
    ui::InstanceChannel channel(data.path(), place.path());
    const QString name = channel.serverName();

    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    QByteArray contents;
    {
        QLockFile lock(name + QStringLiteral(".lock"));
        ASSERT_TRUE(lock.tryLock(0));
        QFile file(name + QStringLiteral(".lock"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        contents = file.readAll();
    }
    contents = QByteArray::number(ended) + contents.sliced(contents.indexOf('\n'));
    QFile lockFile(name + QStringLiteral(".lock"));
    ASSERT_TRUE(lockFile.open(QIODevice::WriteOnly));
    lockFile.write(contents);
    lockFile.close();

    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(name);
    ASSERT_LT(path.size(), qsizetype(sizeof address.sun_path));
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);

    EXPECT_FALSE(channel.handOver({"https://example.org/a"}));
    EXPECT_TRUE(channel.claim());
    ui::InstanceChannel later(data.path(), place.path());
    EXPECT_FALSE(later.claim());
}

} // namespace
} // namespace ornivex::test
