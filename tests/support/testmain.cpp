// One main for every test executable: a QCoreApplication (or QApplication for window tests, which
// define ORNIVEX_TEST_WIDGETS) lives for the whole run, so Qt classes that need one work.
#include <QCoreApplication>
#include <QStandardPaths>
#include <csignal>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The test server writes to peers that may have hung up (a refused certificate, a cut transfer).
    std::signal(SIGPIPE, SIG_IGN);
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
