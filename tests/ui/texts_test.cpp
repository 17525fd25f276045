// The fixed texts of the window and the application's standard error box.

#include "app/fileerror.h"
#include "engine/runstate.h"
#include "qtprinters.h"
#include "recordingdesktop.h"
#include "ui/errortext.h"
#include "ui/runstatus.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

namespace ornivex::test {
namespace {

// The last character decides by its code: one above "." gets a full stop, others do not. So "/",
// digits, letters and "?" get one, while "!", "," and "." itself do not, and an empty message
// stays empty.
TEST(StandardErrorTextTest, AddsAFullStopAfterCharactersBeyondTheFullStop) {
    const std::pair<const char*, const char*> cases[] = {
        {"Unable to write to /x/settings.ini", "Unable to write to /x/settings.ini."},
        {"Permission denied!", "Permission denied!"},
        {"Really?", "Really?."},
        {"Done.", "Done."},
        {"code 42", "code 42."},
        {"a, b,", "a, b,"},
        {"path/", "path/."},
        {"", ""},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(ui::StandardErrorText(QString::fromUtf8(message)), QString::fromUtf8(shown)) << message;
}

TEST(RunStatusTextTest, TextsOfTheStatusBar) {
    EXPECT_EQ(ui::StartStatusText(QStringLiteral("http://a.test/f")),
              QStringLiteral("Downloading http://a.test/f..."));
    EXPECT_EQ(ui::RedirectStatusText(QStringLiteral("http://b.test/")),
              QStringLiteral("Downloading http://b.test/... (Redirected)"));
    engine::RunCounters counters;
    // Sets the total, and comes before the other counters are filled in. The large total shows
    // that numbers are written without group separators.
    counters.reset(1234567);
    counters.Downloading = 4;
    counters.Errors = 1;
    counters.Downloaded = 27000;
    EXPECT_EQ(ui::CounterStatusText(counters),
              QStringLiteral("Downloading: 4 Error: 1 Downloaded: 27000 Total: 1234567"));
}

// An object whose event handler fails, as a handler of the program might.
class FailingReceiver : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User)
            throw app::FileError(QStringLiteral("Cannot create file /x/list.txt: Permission denied"));
        return QObject::event(e);
    }
};

TEST(StandardErrorBoxTest, AnErrorReachingTheEventLoopIsShownAndTheProgramGoesOn) {
    RecordingDesktop& desktop = ApplicationDesktop();
    // The application was built with this same desktop and all tests of the process share it, so
    // messages of earlier tests must go first.
    desktop.clear();
    FailingReceiver receiver;
    QEvent posted(QEvent::User);
    // Delivered at once, inside this call, and the event stays the test's own. The next one is
    // queued until processEvents and belongs to Qt, hence the new.
    QCoreApplication::sendEvent(&receiver, &posted);
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    QCoreApplication::processEvents();

    const auto messages = desktop.messages();
    // One box for each way of delivery. The second also proves that the first error did not stop
    // event handling.
    ASSERT_EQ(messages.size(), 2u);
    for (const RecordedMessage& m : messages) {
        EXPECT_EQ(m.caption, QStringLiteral("Ornivex"));
        EXPECT_EQ(m.icon, ui::Desktop::Icon::Error);
        EXPECT_EQ(m.text, QStringLiteral("Cannot create file /x/list.txt: Permission denied."));
    }
}

} // namespace
} // namespace ornivex::test
