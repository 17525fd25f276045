/*
 * Checks the order of a reset to defaults and that failures don't cut it short. The reset works
 * through callbacks, which the recorder supplies: they log each step and return results the test
 * chooses, so no program is started or ended.
 */
#include "app/resettodefaults.h"
#include "tempdir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace ornivex::app;
using ornivex::test::TempDir;

namespace {

// Records every step; removals really happen so that the files' fate is visible.
struct Recorder {
    QStringList steps;
    bool removals = true;
    bool startSucceeds = true;

    ResetActions actions() {
        ResetActions a;
        a.removeFile = [this](const QString& path) {
            steps << "remove " + path;
            // With removals off, the file stays on disk and the caller is told that removing
            // failed.
            return removals && QFile::remove(path);
        };
        a.processPendingEvents = [this] {
            steps << "events";
        };
        a.startProgram = [this](const QString& path) {
            steps << "start " + path;
            return startSucceeds;
        };
        // Unlike a real end of the program, this returns, so the test can look at the steps
        // afterwards.
        a.endProgram = [this] {
            steps << "end";
        };
        return a;
    }
};

} // namespace

TEST(ResetToDefaults, RemovesListThenSettingsThenRestartsAndEnds) {
    TempDir dir;
    dir.write("list.txt", "http://a/\r\n");
    dir.write("settings.ini", "[Settings]\nFullURL=ON\n");
    dir.write("headers.txt", "example.com Authorization: Bearer x\n");
    dir.write("other.txt", "kept");
    Recorder recorder;
    ResetToDefaults(dir.path() + u'/', "/opt/ornivex/ornivex", recorder.actions());

    EXPECT_EQ(
        recorder.steps,
        (QStringList{"remove " + dir.file("list.txt"), "remove " + dir.file("settings.ini"),
                     "remove " + dir.file("headers.txt"), "events", "start /opt/ornivex/ornivex", "end"}));
    EXPECT_EQ(dir.entries(), QStringList{"other.txt"});
}

TEST(ResetToDefaults, EndsEvenWhenNothingCouldBeRemovedOrStarted) {
    TempDir dir;
    Recorder recorder;
    recorder.removals = false;
    recorder.startSucceeds = false;
    ResetToDefaults(dir.path() + u'/', "/missing", recorder.actions());
    ASSERT_FALSE(recorder.steps.isEmpty());
    EXPECT_EQ(recorder.steps.back(), "end");
    // Three removals, events, start and end make six: a failed step neither skips nor repeats
    // another.
    EXPECT_EQ(recorder.steps.size(), 6);
}
