// One main for every test executable: a QCoreApplication (or QApplication for window tests, which
// define ORNIVEX_TEST_WIDGETS) lives for the whole run, so Qt classes that need one work.
#include <QCoreApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
