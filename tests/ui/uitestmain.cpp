// The main of the window tests: the program's own application object, so that errors reaching the event
// loop take the same road as in the program, with a recording desktop instead of real boxes.
#include "recordingdesktop.h"
#include "ui/ornivexapplication.h"

#include <QStandardPaths>
#include <csignal>
#include <gtest/gtest.h>

namespace ornivex::test {

RecordingDesktop& ApplicationDesktop() {
    static RecordingDesktop desktop;
    return desktop;
}

} // namespace ornivex::test

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    QStandardPaths::setTestModeEnabled(true);
    ornivex::ui::OrnivexApplication app(argc, argv, ornivex::test::ApplicationDesktop());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
