// Windows on the screen: the fitting of a frame into the free area at any scale, the cascade of grabber
// windows, and the real windows placed by both.

#include "formfixture.h"
#include "ui/formurlgrabber.h"
#include "ui/screenplace.h"
#include "ui/systemdesktop.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QScreen>
#include <functional>

namespace ornivex::test {
namespace {

TEST(FitInsideTest, AFrameIsMovedAndShrunkIntoTheFreeAreaOfItsScreen) {
    struct Case {
        const char* what;
        QSize screen; // device pixels
        qreal scale;  // QT_SCALE_FACTOR
        int panel;    // a desktop panel along the top, in logical pixels
        QRect frame;  // where the window would go
        QSize least;  // the smallest frame the window allows
        QRect fitted;
    };
    const Case cases[] = {
        {"fits as it is", {1280, 1024}, 1, 0, {265, 222, 750, 580}, {300, 300}, {265, 222, 750, 580}},
        {"centred, taller than the screen at scale 2",
         {1600, 1000},
         2,
         0,
         {25, -40, 750, 580},
         {600, 400},
         {25, 0, 750, 500}},
        {"below a panel", {1600, 1000}, 2, 28, {25, -40, 750, 580}, {600, 400}, {25, 28, 750, 472}},
        {"cannot shrink enough: the top left stays on the screen",
         {1600, 1000},
         2,
         0,
         {-30, -30, 900, 700},
         {850, 600},
         {0, 0, 850, 600}},
        {"off the right and bottom", {1280, 1024}, 1, 0, {1200, 1000, 400, 300}, {}, {880, 724, 400, 300}},
        {"off the left and top", {1280, 1024}, 1.5, 0, {-100, -60, 484, 200}, {}, {0, 0, 484, 200}},
        {"a stored place on a screen that is smaller now",
         {1024, 768},
         1,
         0,
         {1500, 900, 750, 580},
         {},
         {274, 188, 750, 580}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QSize logical(qRound(c.screen.width() / c.scale), qRound(c.screen.height() / c.scale));
        const QRect available(0, c.panel, logical.width(), logical.height() - c.panel);
        const QRect fitted = ui::FitInside(available, c.frame, c.least);
        EXPECT_EQ(fitted, c.fitted);
        if (c.least.height() <= available.height()) {
            EXPECT_TRUE(available.contains(fitted));
        }
    }
}

TEST(CascadeFromTest, EachWindowStepsDownAndRightAndWrapsInsideTheArea) {
    const QRect available(0, 0, 1280, 1024);
    const QSize frame(484, 250);
    const std::pair<QPoint, QPoint> cases[] = {
        {{100, 100}, {130, 130}}, {{100, 760}, {130, 0}}, // the next one would reach below the area
        {{780, 100}, {0, 130}},                           // past the right edge
        {{780, 760}, {0, 0}},     {{-200, -50}, {0, 0}},  // a window partly off the area
    };
    for (const auto& [previous, next] : cases)
        EXPECT_EQ(ui::CascadeFrom(available, QRect(previous, frame), frame), next)
            << previous.x() << previous.y();
}

using WindowPlaceTest = FormFixture;

TEST_F(WindowPlaceTest, GrabberWindowsOpenOneStepApartInsideTheScreen) {
    ui::TAppForm& f = startForm();
    const QRect available = f.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(f.frameGeometry()));
    ui::TFormURLGrabber* first = ui::TFormURLGrabber::Open(f);
    ui::TFormURLGrabber* second = ui::TFormURLGrabber::Open(f);
    EXPECT_EQ(second->frameGeometry().topLeft(), first->frameGeometry().topLeft() + QPoint(30, 30));
    // Moved near the corner by the user: the next one starts again at the area's edge.
    second->move(available.bottomRight() - QPoint(second->width(), second->height()) - QPoint(10, 10));
    ui::TFormURLGrabber* third = ui::TFormURLGrabber::Open(f);
    for (ui::TFormURLGrabber* w : {first, second, third})
        EXPECT_TRUE(available.contains(w->frameGeometry()));
    EXPECT_EQ(third->frameGeometry().topLeft(), available.topLeft());
}

// The main window's dialogs open over its middle, as a window manager shows a dialog where the program
// put it: Qt's own centring is skipped for a dialog that was moved before its show event ends.
TEST_F(WindowPlaceTest, TheMainWindowsDialogsOpenOverItsMiddle) {
    ui::TAppForm& f = startForm();
    // Away from the middle of the screen, so that a dialog centred on the screen is told apart.
    f.move(f.screen()->availableGeometry().topLeft());
    QWidget* parent = nullptr;
    QRect frame;
    const auto seen = [&](QDialog& dialog) {
        dialog.show();
        parent = dialog.parentWidget();
        frame = dialog.frameGeometry();
        dialog.reject();
    };
    desktop.onModal = seen;
    const std::pair<const char*, std::function<void()>> opens[] = {
        {"Proxy",
         [&] {
             action("Proxy1")->trigger();
         }},
        {"Cookies",
         [&] {
             action("Cookies1")->trigger();
         }},
        {"Headers",
         [&] {
             action("Headers1")->trigger();
         }},
        {"Simultaneous Downloads",
         [&] {
             action("SimultaneousDownloads1")->trigger();
         }},
        {"Expand Ranges",
         [&] {
             action("ExpandRanges1")->trigger();
         }},
        // The question before a run into a folder that does not exist, as the desktop asks it.
        {"folder question",
         [&] {
             folderField()->setText(saveDir.file(QStringLiteral("new folder")));
             startButton()->click();
             ASSERT_EQ(desktop.questions().size(), 1);
             ui::SystemDesktop real;
             QTimer::singleShot(0, &f, [&] {
                 if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                     parent = box->parentWidget();
                     frame = box->frameGeometry();
                     box->done(QMessageBox::No);
                 }
             });
             real.askYesNo(desktop.questionParent, QStringLiteral("Create Folder"), QStringLiteral("?"));
         }},
    };
    for (const auto& [what, open] : opens) {
        SCOPED_TRACE(what);
        parent = nullptr;
        open();
        EXPECT_EQ(parent, &f);
        const QPoint off = frame.center() - f.frameGeometry().center();
        EXPECT_LE(off.manhattanLength(), 2) << ::testing::PrintToString(frame);
        EXPECT_TRUE(f.screen()->availableGeometry().contains(frame));
    }
}

// Any dialog, as the list dialogs, message boxes and the program's own windows open it.
TEST(DialogPlaceTest, ADialogLargerThanTheScreenOrOffItIsKeptInside) {
    for (const QRect& asked : {QRect(-100, -80, 1200, 900), QRect(700, 500, 300, 200)}) {
        QDialog dialog;
        dialog.setGeometry(asked);
        dialog.show();
        const QRect available = dialog.screen()->availableGeometry();
        EXPECT_TRUE(available.contains(dialog.frameGeometry()))
            << ::testing::PrintToString(dialog.frameGeometry());
    }
}

} // namespace
} // namespace ornivex::test
