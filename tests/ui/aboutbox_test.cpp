// The about window opened from the main window: its texts, links, "Info" menu, licence, keys, drag and
// rain.

#include "formfixture.h"
#include "services/servicesettings.h"
#include "ui/aboutbox.h"

#include <QMenu>
#include <QMouseEvent>

namespace ornivex::test {
namespace {

// The window is opened through the main window's menu action, and the checks run inside the
// desktop's modal hook, which hands over the dialog.
class AboutBoxTest : public FormFixture {
protected:
    // Opens the window from the menu and runs test while it is open.
    void withAbout(const std::function<void(ui::TAboutBox&)>& test) {
        startForm();
        bool opened = false;
        desktop.onModal = [&](QDialog& dialog) {
            auto* about = qobject_cast<ui::TAboutBox*>(&dialog);
            // ASSERT_NE leaves just this lambda, so opened stays false and the check after trigger
            // fails as well.
            ASSERT_NE(about, nullptr);
            opened = true;
            about->show();
            test(*about);
        };
        action("About1")->trigger();
        EXPECT_TRUE(opened);
    }
};

TEST_F(AboutBoxTest, ItShowsTheProgramAndTheMakersAddresses) {
    withAbout([&](ui::TAboutBox& about) {
        EXPECT_EQ(about.windowTitle(), QStringLiteral("About Ornivex"));
        EXPECT_EQ(about.parentWidget(), &form());
        EXPECT_EQ(about.size(), QSize(446, 374));
        EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Ornivex 3.3"));
        EXPECT_EQ(about.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->text(), QStringLiteral("OK"));
        EXPECT_EQ(about.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->text(), QStringLiteral("Info"));
        EXPECT_EQ(about.findChild<QWidget*>(QStringLiteral("Panel1"))->geometry(), QRect(48, 42, 350, 291));
        QStringList items;
        for (QAction* item : about.findChild<QMenu*>(QStringLiteral("PopupMenu1"))->actions())
            items << item->text();
        EXPECT_EQ(items, QStringList({QStringLiteral("Acknowledgements..."),
                                      QStringLiteral("How to uninstall..."), QStringLiteral("License...")}));
        auto* site = about.findChild<QLabel*>(QStringLiteral("Label5"));
        // The label shows the host alone, the tool tip the full address.
        EXPECT_EQ(site->text(), QUrl(services::MakerHomePage()).host());
        EXPECT_EQ(site->toolTip(), services::MakerHomePage());

        // One click on the address and two menu items, so openedUrls has to hold three pages in
        // just this order.
        about.Label5Click();
        about.findChild<QAction*>(QStringLiteral("Credits1"))->trigger();
        about.findChild<QAction*>(QStringLiteral("Howtouninstall1"))->trigger();
        EXPECT_EQ(desktop.openedUrls,
                  (std::vector<QUrl>{QUrl(services::MakerHomePage()), QUrl(services::AcknowledgementsPage()),
                                     QUrl(services::UninstallHelpPage())}));
        for (const QUrl& url : desktop.openedUrls)
            EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    });
}

TEST_F(AboutBoxTest, LicenseOpensTheFileBesideTheProgramOrSaysItIsMissing) {
    withAbout([&](ui::TAboutBox& about) {
        QAction* license = about.findChild<QAction*>(QStringLiteral("LicensePrivacyPolicy1"));
        // The file is looked for at each click: within one open window the same action first
        // reports an error and later, once the file is there, opens it.
        license->trigger();
        ASSERT_EQ(desktop.messages().size(), 1u);
        EXPECT_EQ(desktop.messages()[0].icon, ui::Desktop::Icon::Error);
        EXPECT_EQ(desktop.messages()[0].caption, QStringLiteral("License"));
        EXPECT_EQ(desktop.messages()[0].text, QStringLiteral("File not found!"));
        EXPECT_TRUE(desktop.openedUrls.empty());

        program.write(QStringLiteral("license.txt"), "terms");
        license->trigger();
        // Still 1, so the second click added no message.
        EXPECT_EQ(desktop.messages().size(), 1u);
        ASSERT_EQ(desktop.openedUrls.size(), 1u);
        EXPECT_EQ(desktop.openedUrls[0], QUrl::fromLocalFile(program.file(QStringLiteral("license.txt"))));
    });
}

TEST_F(AboutBoxTest, TheInfoMenuOpensBelowItsButtonAndTheClickThatClosesItDoesNotReopenIt) {
    withAbout([&](ui::TAboutBox& about) {
        // A fake clock in milliseconds. The first click opens the menu at 1000 and the runner
        // moves the clock to 3000, when the menu closes. The click at 3030 has to be ignored and
        // the one at 3060 has to open the menu again. The wait must count from the closing:
        // measured from the opening, 3030 would be 2030 ms later and look like a fresh click.
        quint32 now = 1000;
        std::vector<QPoint> shown;
        about.setTickSource([&] { return now; });
        about.setMenuRunner([&](QMenu&, const QPoint& at) {
            shown.push_back(at);
            now += 2000; // the menu stays open two seconds
        });
        auto* info = about.findChild<QPushButton*>(QStringLiteral("BitBtn2"));
        info->click();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], info->mapToGlobal(QPoint(0, info->height())));
        now += 30; // the click on "Info" that closed the menu arrives
        info->click();
        EXPECT_EQ(shown.size(), 1u);
        now += 30;
        info->click();
        EXPECT_EQ(shown.size(), 2u);
    });
}

TEST_F(AboutBoxTest, EscapeOnEitherButtonClosesTheWindow) {
    // Each button gets a window of its own, since Escape closes it. The key is sent to the focused
    // button, which shows that neither button keeps it from closing the window.
    for (const char* name : {"BitBtn1", "BitBtn2"}) {
        withAbout([&](ui::TAboutBox& about) {
            auto* button = about.findChild<QPushButton*>(QString::fromLatin1(name));
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Escape);
            EXPECT_FALSE(about.isVisible()) << name;
        });
    }
    withAbout([&](ui::TAboutBox& about) {
        about.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        EXPECT_FALSE(about.isVisible());
        EXPECT_EQ(about.result(), QDialog::Accepted);
    });
}

TEST_F(AboutBoxTest, ItIsDraggedByItsPanelAndItsLogo) {
    withAbout([&](ui::TAboutBox& about) {
        const QPoint start = about.pos();
        for (const char* handle : {"Panel1", "Image2"}) {
            auto* grip = about.findChild<QWidget*>(QString::fromLatin1(handle));
            // Worked out anew for each handle, because the drag by the first one has already moved
            // the window.
            const QPoint at = grip->mapToGlobal(QPoint(5, 5));
            // A drag is a press, a move by (7, 3) and a release at the same place. Two handles
            // make (14, 6) in all, so the release must not move the window a second time.
            for (auto [type, position] :
                 {std::pair{QEvent::MouseButtonPress, at}, std::pair{QEvent::MouseMove, at + QPoint(7, 3)},
                  std::pair{QEvent::MouseButtonRelease, at + QPoint(7, 3)}}) {
                QMouseEvent event(type, grip->mapFromGlobal(position), position, Qt::LeftButton,
                                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                                  Qt::NoModifier);
                QApplication::sendEvent(grip, &event);
            }
        }
        EXPECT_EQ(about.pos(), start + QPoint(14, 6));
    });
}

TEST_F(AboutBoxTest, GreenLettersRainInTheMarginOnTheGridOfTheWindowsOuterSize) {
    withAbout([&](ui::TAboutBox& about) {
        EXPECT_TRUE(about.findChild<QTimer*>(QStringLiteral("tmTimer"))->isActive());
        EXPECT_EQ(about.findChild<QTimer*>(QStringLiteral("tmTimer"))->interval(), 50);
        const services::RainModel& rain = about.rain();
        // The grid has cells of 8 by 12 pixels, partial cells dropped, and two drops for each
        // column. If the frame added nothing to the 446 by 374 window, that would be 55 columns,
        // 31 rows and 110 drops. The size is read from frameGeometry because a window manager may
        // add a border.
        EXPECT_EQ(QSize(rain.bitmapWidth, rain.bitmapHeight), about.frameGeometry().size());
        EXPECT_EQ(rain.matrixWidth, rain.bitmapWidth / 8);
        EXPECT_EQ(rain.matrixHeight, rain.bitmapHeight / 12);
        EXPECT_EQ(rain.RainDrops.size(), size_t(rain.matrixWidth * 2));
        // The ticks are called directly: 40 of them at 50 ms stand for two seconds of rain without
        // the wait.
        for (int tick = 0; tick < 40; ++tick)
            about.tmTimerTimer();
        const QImage surface = about.rainSurface();
        ASSERT_EQ(surface.size(), about.size());
        int green = 0;
        // The 42 is the top of Panel1, so rows 0 to 41 are free of it across the whole width.
        for (int y = 0; y < 42; ++y) // the margin above the panel
            for (int x = 0; x < surface.width(); ++x) {
                const QColor c = surface.pixelColor(x, y);
                // Black and grey pass this too, so a blank surface would meet it everywhere; the
                // count of lit pixels below rules that out.
                EXPECT_TRUE(c.green() >= c.red() && c.green() >= c.blue()) << x << "," << y;
                green += c.green() > 0;
            }
        EXPECT_GT(green, 0);
    });
}

} // namespace
} // namespace ornivex::test
