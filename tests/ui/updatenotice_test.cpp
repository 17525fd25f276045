// The update check from the main window (its timer, its menu item, the "IMPORTANT" box, the notice) and
// the update notice window itself.

#include "../services/checkreply.h"
#include "formfixture.h"
#include "services/checker.h"
#include "services/servicesettings.h"
#include "ui/newver.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

namespace ornivex::test {
namespace {

constexpr char kCheckPath[] = "/php/check2.php";

class UpdateNoticeTest : public FormFixture {
protected:
    UpdateNoticeTest() : service(TestCa::instance().serverCert, TestCa::instance().serverKey) {
        makerServices.host = QStringLiteral("127.0.0.1:%1").arg(service.port());
        makerServices.caFile = QString::fromStdString(TestCa::instance().caFile);
        makerSecondMs = 20;
    }

    // Body and delay are captured by value because the handler runs later, when the caller's
    // temporary string is gone. The delay comes before the reply, so a test can see the request
    // arrive while the client is still waiting for its answer.
    void answer(const std::string& body, int delayMs = 0) {
        service.route(kCheckPath, [body, delayMs](const Request&, Connection& c) {
            c.sleepMs(delayMs);
            c.respond("HTTP/1.1 200 OK", body, {"Content-Type: text/plain; charset=utf-8"});
        });
    }

    // The temporary QSettings is destroyed at the end of the statement, which writes the value
    // out. Call it before startForm, so that the new window finds the value when it reads its
    // settings.
    void storeShowUpdate(const QString& value) {
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KESTRAL"),
                  QStringLiteral("Ornivex"))
            .setValue(QStringLiteral("Settings/ShowUpdate"), value);
    }
    QString storedShowUpdate() {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("KESTRAL"),
                         QStringLiteral("Ornivex"))
            .value(QStringLiteral("Settings/ShowUpdate"), QStringLiteral("<none>"))
            .toString();
    }

    // Looks the notice up among the form's descendants each time, so the result is null both
    // before one is raised and after it is deleted. Don't keep the pointer across event
    // processing.
    ui::TNewVer* notice() { return form().findChild<ui::TNewVer*>(); }
    // Reads the end of the check from the menu item, which stays disabled while a request is
    // pending. It also becomes true when the check is switched off and nothing was sent.
    bool checkEnded() { return action("UpdateNotifications1")->isEnabled(); }

    TestServer service;
};

TEST_F(UpdateNoticeTest, AnAnnouncedVersionRaisesTheNoticeAfterTheImportantBox) {
    answer(CheckReply("3.4", "1", "Servers move on 1 May."));
    // Starts as true so that the check below fails if the message hook never runs; only a box
    // shown while no notice exists turns it false.
    bool noticeAtBox = true;
    desktop.onMessage = [&](const RecordedMessage&) {
        noticeAtBox = notice() != nullptr;
    };
    startForm();
    // The notice is the last thing the check produces, so once it exists the box has been recorded
    // and the values below no longer change.
    ASSERT_TRUE(waitFor([&] { return notice() != nullptr; }));

    ASSERT_EQ(desktop.messages().size(), 1u);
    EXPECT_EQ(desktop.messages()[0].icon, ui::Desktop::Icon::Warning);
    EXPECT_EQ(desktop.messages()[0].caption, QStringLiteral("IMPORTANT"));
    EXPECT_EQ(desktop.messages()[0].text, QStringLiteral("Servers move on 1 May."));
    EXPECT_FALSE(noticeAtBox);
    EXPECT_EQ(notice()->findChild<QLabel*>(QStringLiteral("Label2"))->text(),
              QStringLiteral("Click to download Ornivex 3.4"));
    EXPECT_TRUE(checkEnded());
    EXPECT_TRUE(action("UpdateNotifications1")->isChecked());
    // However long the window lives, the check ran once: it has finished and its timer, which alone starts
    // one, has stopped.
    EXPECT_FALSE(widget<QTimer>("TimerChecker")->isActive());
    EXPECT_EQ(service.requestCount(), 1);
}

TEST_F(UpdateNoticeTest, SwitchedOffNothingIsAskedAndTheItemTurnsItBackOn) {
    // ShowUpdate has three cases across these tests: "0" sends no request, "2" asks and shows the
    // box without a notice, and with nothing stored both box and notice appear. The item is
    // unchecked only for "0".
    storeShowUpdate(QStringLiteral("0"));
    answer(CheckReply("3.4", "1", "Servers move on 1 May."));
    startForm();
    ASSERT_TRUE(waitFor([&] { return checkEnded(); }));
    EXPECT_FALSE(action("UpdateNotifications1")->isChecked());
    EXPECT_EQ(service.requestCount(), 0);
    EXPECT_TRUE(desktop.messages().empty());
    EXPECT_EQ(notice(), nullptr);

    // Each trigger flips the item and stores the new state at once, so the setting can be read
    // back without waiting: "0" becomes "1", then "0" again.
    action("UpdateNotifications1")->trigger();
    EXPECT_TRUE(action("UpdateNotifications1")->isChecked());
    EXPECT_EQ(storedShowUpdate(), QStringLiteral("1"));
    action("UpdateNotifications1")->trigger();
    EXPECT_EQ(storedShowUpdate(), QStringLiteral("0"));
}

TEST_F(UpdateNoticeTest, ShowUpdateTwoAsksAndShowsTheBoxButRaisesNoNotice) {
    storeShowUpdate(QStringLiteral("2"));
    answer(CheckReply("3.4", "1", "Read me"));
    startForm();
    ASSERT_TRUE(waitFor([&] { return checkEnded(); }));
    EXPECT_TRUE(action("UpdateNotifications1")->isChecked());
    EXPECT_EQ(service.requestCount(), 1);
    EXPECT_EQ(desktop.messages().size(), 1u);
    EXPECT_EQ(notice(), nullptr); // it would have come with the end of the check
}

TEST_F(UpdateNoticeTest, AServiceThatDoesNotAnswerLeavesTheWindowAsItIs) {
    // The first window's check waits, far within its time limit, until the test lets the service hang
    // up; the second one's meets a service that stays silent past its limit.
    auto hangUp = std::make_shared<std::atomic<bool>>(false);
    // Both flags are shared pointers captured by copy, because the handler belongs to the
    // fixture's server and can outlive this test's locals. They are atomic because handler and
    // test both touch them while the handler is still looping.
    auto requests = std::make_shared<std::atomic<int>>(0);
    service.route(kCheckPath, [hangUp, requests](const Request&, Connection& c) {
        // The post-increment yields the old count, so only the first request sees 0 and obeys
        // hangUp; the second ignores it even though it is already true by then.
        const bool first = (*requests)++ == 0;
        // Waits at most 3000 times 10 ms, about 30 seconds, and returns without sending a byte.
        // The first request leaves when hangUp is set, the second when the client gives up and
        // closes its side.
        for (int i = 0; i < 3000 && !(first && *hangUp) && !c.peerClosed(); ++i)
            c.sleepMs(10);
    });
    // At 60 seconds the client's limit lies beyond the handler's 30, so the first check can end
    // only through the server hanging up.
    makerServices.checkTimeoutMs = 60000;
    startForm();
    ASSERT_TRUE(waitFor([&] { return service.requestCount() == 1; }));
    // While the check waits, the window works and the item stays disabled.
    action("DisplaySettings1")->trigger();
    EXPECT_TRUE(widget<QWidget>("Panel4")->isVisible());
    EXPECT_FALSE(checkEnded());
    EXPECT_TRUE(widget<QTimer>("TimerChecker")->isActive());
    *hangUp = true;
    ASSERT_TRUE(waitFor([&] { return checkEnded(); }));

    // Must change before the second startForm, whose check then times out after 300 ms. The server
    // is the same one, so its request count goes on from 1 to 2.
    makerServices.checkTimeoutMs = 300;
    startForm();
    ASSERT_TRUE(waitFor([&] { return checkEnded(); }));
    EXPECT_EQ(service.requestCount(), 2);
    EXPECT_TRUE(action("UpdateNotifications1")->isChecked());
    // The failure is kept in the checker's log alone: no box and no notice tell the user, and the
    // item stays checked, so a failed check doesn't switch the setting off.
    EXPECT_TRUE(form().checker()->errors().CheckErrorLog().startsWith(QStringLiteral("HTTPS Response:\r")));
    EXPECT_TRUE(desktop.messages().empty());
    EXPECT_EQ(notice(), nullptr);
}

TEST_F(UpdateNoticeTest, ACheckThatOutlivesItsWindowFinishesWithoutIt) {
    answer(CheckReply("3.4", "1", "Too late to show"), 300);
    startForm();
    // The window is closed only once the request has reached the server, which holds its reply for
    // 300 ms, so the check is still under way at that moment.
    ASSERT_TRUE(waitFor([&] { return service.requestCount() == 1; }));
    // A weak pointer, taken while the form still exists, watches the checker without prolonging
    // its life. A shared one would keep expired() false forever.
    const std::weak_ptr<const services::TChecker> checker = form().checker();
    closeForm();
    // The check ends on its own, asking a window that is gone for nothing, and lets go of its state.
    ASSERT_TRUE(waitFor([&] { return checker.expired(); }));
    // Delivers whatever the finished check may have queued, so that a late box would be recorded
    // before the next line looks for it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(desktop.messages().empty());
}

// The notice on its own, its timers slowed so that the test is their clock.
class NewVerTest : public ::testing::Test {
protected:
    // One hour (3600000 ms) for each of the three intervals means none fires during a test, which
    // calls the timer methods itself. A new call replaces m_notice, so gone() speaks of the latest
    // notice only.
    ui::TNewVer* create(const QString& url = QStringLiteral("https://dl.example/ornivex-3.4.zip")) {
        ui::NewVerTiming timing{3600000, 3600000, 3600000, 0};
        m_notice =
            new ui::TNewVer(QStringLiteral("Ornivex"), QStringLiteral("3.4"), url, desktop, &owner, timing);
        return m_notice;
    }
    // The notice goes through deleteLater, which takes effect only when its event is delivered.
    // This delivers such events for all objects, then asks the QPointer, so calling it can itself
    // complete a pending deletion.
    bool gone() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_notice.isNull();
    }
    // Takes a global position and maps it to the target at the time of each event, which matters
    // while the window moves under the mouse. A release reports no button held, as Qt does.
    // sendEvent returns after handling, so results can be checked on the next line.
    static void mouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, const QPoint& global) {
        QMouseEvent event(type, target->mapFromGlobal(global), global, button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // Declared before owner and therefore destroyed after it, so a notice that goes with owner
    // still has its desktop.
    RecordingDesktop desktop;
    QWidget owner;
    QPointer<ui::TNewVer> m_notice;
};

TEST_F(NewVerTest, TheNoticeSitsFivePixelsInsideTheTopRightCorner) {
    // The left edge is screen left plus width, minus the notice's width and 5: 0 + 1920 - 320 - 5
    // = 1595. The second screen starts at 1920, giving 1920 + 1280 - 320 - 5 = 2875.
    // QRect::right() would be one less than left plus width.
    EXPECT_EQ(ui::TNewVer::NoticeTopLeft(QRect(0, 0, 1920, 1080), 320), QPoint(1595, 5));
    EXPECT_EQ(ui::TNewVer::NoticeTopLeft(QRect(1920, 0, 1280, 1024), 320), QPoint(2875, 5));
    ui::TNewVer* n = create();
    EXPECT_EQ(n->size(), QSize(320, 68));
    EXPECT_EQ(n->pos(), ui::TNewVer::NoticeTopLeft(QGuiApplication::primaryScreen()->geometry(), 320));
    EXPECT_TRUE(n->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(n->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(n->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("UPDATE AVAILABLE"));
    delete n;
}

TEST_F(NewVerTest, ItShowsOnTheFirstStartTickAndClosesItselfOnTheEleventhCloseTick) {
    // The owner is made active first so that the later check can show the notice appearing without
    // taking the focus.
    owner.show();
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner, 30000));
    ui::TNewVer* n = create();
    EXPECT_FALSE(n->isVisible());
    n->TimerStartTimer();
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &owner);
    for (int tick = 1; tick <= 10; ++tick)
        n->TimerCloseTimer();
    // Ten ticks leave 1 on the countdown with the window still there; the eleventh ends it. gone()
    // also delivers pending deletions, so a close asked for one tick early would show here.
    EXPECT_EQ(n->CloseCountdown(), 1);
    EXPECT_FALSE(gone());
    n->TimerCloseTimer();
    EXPECT_TRUE(gone());
    EXPECT_TRUE(desktop.openedUrls.empty());
}

TEST_F(NewVerTest, WithItsOwnTimersItComesAndGoesOnItsOwn) {
    m_notice = new ui::TNewVer(QStringLiteral("Ornivex"), QStringLiteral("3.4"), QString(), desktop, &owner,
                               ui::NewVerTiming::WithSecond(20));
    // Tests the QPointer before using it, because the notice runs on its own timers and may delete
    // itself between two polls.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_notice && m_notice->isVisible(); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone(); }, 30000));
}

TEST_F(NewVerTest, TheLinkOpensOnlyAWebAddressAndEndsTheNotice) {
    struct Case {
        const char* announced;
        QString opened;
    } cases[] = {
        {"https://dl.example/ornivex-3.4.zip", QStringLiteral("https://dl.example/ornivex-3.4.zip")},
        {"http://dl.example/o.zip", QStringLiteral("http://dl.example/o.zip")},
        {"", services::MakerHomePage()},
        {"file:///etc/passwd", services::MakerHomePage()},
        {"javascript:alert(1)", services::MakerHomePage()},
    };
    // Clicking ends the notice, so every case needs a new one, and the recorded addresses are
    // cleared to count this click alone. Only http and https addresses are opened as announced; an
    // empty one or another scheme leads to the home page.
    for (const Case& c : cases) {
        desktop.openedUrls.clear();
        ui::TNewVer* n = create(QString::fromUtf8(c.announced));
        n->TimerStartTimer();
        n->Label2Click();
        ASSERT_EQ(desktop.openedUrls.size(), 1u) << c.announced;
        EXPECT_EQ(desktop.openedUrls[0], QUrl(c.opened)) << c.announced;
        EXPECT_TRUE(gone());
    }
    desktop.openedUrls.clear();
    ui::TNewVer* n = create();
    n->TimerStartTimer();
    // The button ends the notice just as the link does, but opens nothing.
    n->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    EXPECT_TRUE(gone());
    EXPECT_TRUE(desktop.openedUrls.empty());
}

TEST_F(NewVerTest, TheLinkTakesTheHighlightColourWhileTheMouseIsOverIt) {
    ui::TNewVer* n = create();
    n->TimerStartTimer();
    auto* link = n->findChild<QLabel*>(QStringLiteral("Label2"));
    const QPalette colours = QApplication::palette();
    QCursor::setPos(link->mapToGlobal(link->rect().center()));
    // No mouse event is sent: the tick itself looks at where the cursor is, so moving the cursor
    // changes the colour only at the next tick.
    n->TimerLinkTimer();
    EXPECT_EQ(link->palette().color(QPalette::WindowText), colours.color(QPalette::Highlight));
    // Fifty pixels left of and above the notice. Near the top of the screen the height may be
    // limited to the edge, but the cursor still lies to the left of it.
    QCursor::setPos(n->mapToGlobal(QPoint(-50, -50)));
    n->TimerLinkTimer();
    EXPECT_EQ(link->palette().color(QPalette::WindowText), colours.color(QPalette::WindowText));
    delete n;
}

TEST_F(NewVerTest, ItIsDraggedByAnyButtonButTheRightOneAndNotByItsLink) {
    ui::TNewVer* n = create();
    n->TimerStartTimer();
    auto* image = n->findChild<QLabel*>(QStringLiteral("Image1"));
    auto* link = n->findChild<QLabel*>(QStringLiteral("Label2"));
    const QPoint start = n->pos();
    // Kept in global coordinates, so the offsets below stay measured from the press even after the
    // window has moved.
    const QPoint grip = image->mapToGlobal(QPoint(10, 10));

    mouse(image, QEvent::MouseButtonPress, Qt::RightButton, grip);
    EXPECT_FALSE(n->dragging());

    mouse(image, QEvent::MouseButtonPress, Qt::LeftButton, grip);
    EXPECT_TRUE(n->dragging());
    mouse(image, QEvent::MouseMove, Qt::LeftButton, grip + QPoint(30, 10));
    // A second move shows that offsets count from the press and don't add up: the window ends at
    // start + (40, 25), not start + (70, 35).
    mouse(image, QEvent::MouseMove, Qt::LeftButton, grip + QPoint(40, 25));
    mouse(image, QEvent::MouseButtonRelease, Qt::LeftButton, grip + QPoint(40, 25));
    EXPECT_FALSE(n->dragging());
    EXPECT_EQ(n->pos(), start + QPoint(40, 25));
    EXPECT_EQ(n->size(), QSize(320, 68));

    mouse(n, QEvent::MouseButtonPress, Qt::MiddleButton, n->mapToGlobal(QPoint(1, 1)));
    EXPECT_TRUE(n->dragging());
    mouse(n, QEvent::MouseButtonRelease, Qt::MiddleButton, n->mapToGlobal(QPoint(1, 1)));

    // A press on the link must stay a click, since the link opens the download; starting a drag
    // would compete with it.
    mouse(link, QEvent::MouseButtonPress, Qt::LeftButton, link->mapToGlobal(QPoint(2, 2)));
    EXPECT_FALSE(n->dragging());
    delete n;
}

} // namespace
} // namespace ornivex::test
