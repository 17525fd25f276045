// The main window on a real X display (run under xvfb-run, at scale 2 on a 1600x1000 screen): real key
// presses open the menus and never type into the list, and the windows stay inside the screen.

#include "formfixture.h"
#include "ui/formurlgrabber.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>

namespace ornivex::test {
namespace {

class RealKeysTest : public FormFixture {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "no X display: run under xvfb-run";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is missing";
    }

    // Real key presses, as the X server delivers them to the focused window.
    static void press(const char* keys) {
        ASSERT_EQ(
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)}),
            0);
    }
    static QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    // Escape until neither a menu nor the menu bar holds the keyboard: the first one closes the menu and
    // leaves its title lit, the second one leaves the bar.
    void leaveMenus() {
        for (int i = 0; i < 3; ++i) {
            if (openMenu()) {
                press("Escape");
                waitFor([&] { return !openMenu(); });
            } else if (form().menuBar()->activeAction()) {
                press("Escape");
                waitFor([&] { return !form().menuBar()->activeAction(); });
            }
        }
    }
    // The window's place on the X screen, in device pixels, as the X server has it.
    static QRect xGeometry(const QWidget& window) {
        QProcess tool;
        tool.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                               QString::number(window.winId())});
        tool.waitForFinished(20000);
        QRect found;
        for (const QString& line : QString::fromLatin1(tool.readAllStandardOutput()).split(u'\n')) {
            const QString value = line.section(u'=', 1);
            if (line.startsWith(QStringLiteral("X=")))
                found.moveLeft(value.toInt());
            else if (line.startsWith(QStringLiteral("Y=")))
                found.moveTop(value.toInt());
            else if (line.startsWith(QStringLiteral("WIDTH=")))
                found.setWidth(value.toInt());
            else if (line.startsWith(QStringLiteral("HEIGHT=")))
                found.setHeight(value.toInt());
        }
        return found;
    }
};

TEST_F(RealKeysTest, AltAndALetterAndF10OpenTheMenusAndTypeNothing) {
    startForm();
    urlList()->setPlainText(QStringLiteral("http://kept.test/1\n"));
    urlList()->moveCursor(QTextCursor::End);
    urlList()->setFocus();
    const QList<QAction*> menus = form().menuBar()->actions();
    const std::pair<const char*, QMenu*> cases[] = {
        {"alt+f", menus[0]->menu()}, {"alt+e", menus[1]->menu()}, {"alt+o", menus[2]->menu()},
        {"alt+h", menus[3]->menu()}, {"F10", menus[0]->menu()},
    };
    for (const auto& [keys, menu] : cases) {
        SCOPED_TRACE(keys);
        press(keys);
        EXPECT_TRUE(waitFor([&] { return openMenu() == menu; }));
        leaveMenus();
        ASSERT_FALSE(openMenu());
    }
    // Alt alone puts the keyboard into the menu bar; Down opens the first menu.
    press("alt");
    press("Down");
    EXPECT_TRUE(waitFor([&] { return openMenu() == menus[0]->menu(); }));
    leaveMenus();

    // Nothing reached the list, which still has the focus and types as before.
    EXPECT_EQ(urlList()->toPlainText(), QStringLiteral("http://kept.test/1\n"));
    EXPECT_TRUE(urlList()->hasFocus());
    press("x");
    EXPECT_TRUE(waitFor([&] { return urlList()->toPlainText() == QStringLiteral("http://kept.test/1\nx"); }));
    EXPECT_EQ(keptListFile(), "http://kept.test/1\r\nx\r\n");
}

TEST_F(RealKeysTest, TheWindowsStayInsideTheScreenAndGrabbersOpenApart) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->devicePixelRatio(), 2.0) << "run with QT_SCALE_FACTOR=2";
    ASSERT_EQ(screen->geometry().size() * 2, QSize(1600, 1000)) << "run on a 1600x1000 screen";
    ui::TAppForm& f = startForm();
    const QRect available = screen->availableGeometry();
    EXPECT_TRUE(available.contains(f.frameGeometry())) << ::testing::PrintToString(f.frameGeometry());
    const QRect screenPixels(QPoint(0, 0), QSize(1600, 1000));
    EXPECT_TRUE(screenPixels.contains(xGeometry(f))) << ::testing::PrintToString(xGeometry(f));

    // Ctrl+G twice: two grabber windows, the second one step down and right of the first.
    std::vector<ui::TFormURLGrabber*> grabbers;
    for (int i = 0; i < 2; ++i) {
        f.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f, 30000));
        press("ctrl+g");
        ASSERT_TRUE(waitFor([&] { return f.findChildren<ui::TFormURLGrabber*>().size() == i + 1; }));
        grabbers.push_back(f.findChildren<ui::TFormURLGrabber*>().constLast());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grabbers.back(), 30000));
    }
    EXPECT_EQ(grabbers[1]->frameGeometry().topLeft() - grabbers[0]->frameGeometry().topLeft(),
              QPoint(30, 30));
    for (ui::TFormURLGrabber* grabber : grabbers) {
        EXPECT_TRUE(available.contains(grabber->frameGeometry()))
            << ::testing::PrintToString(grabber->frameGeometry());
        EXPECT_TRUE(screenPixels.contains(xGeometry(*grabber)))
            << ::testing::PrintToString(xGeometry(*grabber));
    }
    EXPECT_NE(xGeometry(*grabbers[0]).topLeft(), xGeometry(*grabbers[1]).topLeft());
}

} // namespace
} // namespace ornivex::test
