// settings.ini and list.txt while one call of the C library fails: every open, write, flush to disk and
// rename in the data folder fails in turn. The old file must stay whole, the failure must be reported,
// and no temporary file may be left behind. Files that a killed process left are cleaned up at start.

#include "app/atomicfile.h"
#include "app/fileerror.h"
#include "app/keptlist.h"
#include "app/listwriter.h"
#include "app/settingsstore.h"
#include "syscallfaults.h"
#include "tempdir.h"

#include <QDateTime>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>

using namespace ornivex::app;
using namespace ornivex::test;

namespace {

struct Call {
    const char* name;
    FailingCall call;
    int error;
    const char* message;
};

const Call kCalls[] = {
    {"Open", FailingCall::Open, EACCES, "Permission denied"},
    {"Write", FailingCall::Write, ENOSPC, "No space left on device"},
    {"Sync", FailingCall::Sync, EIO, "Input/output error"},
    {"Rename", FailingCall::Rename, EXDEV, "Invalid cross-device link"},
};

// One kind of file: its old contents, and a write of new contents that returns the failure's text
// (empty on success).
struct Store {
    const char* name;
    const char* file;
    QByteArray old;
    QByteArray next;
    bool synced; // flushed to disk before the rename
    std::function<QString(const TempDir&)> write;
};

QString SettingsWrite(const TempDir& dir) {
    try {
        SettingsStore(dir.file("settings.ini")).WriteSetting("Overwrite", "ON");
    } catch (const FileError& e) {
        return e.message();
    }
    return {};
}

// As the main window writes it: through its writer thread.
QString ListWrite(const TempDir& dir) {
    KeptList kept(dir.file("list.txt"));
    kept.Replace(0, kept.blockCount(), {"http://a.example/1", "http://a.example/2", ""});
    std::mutex mutex;
    QString failure;
    {
        ListFileWriter writer(dir.file("list.txt"), [&](const QString& message) {
            std::lock_guard lock(mutex);
            failure = message;
        });
        writer.submit(kept.TakeContents());
        writer.waitUntilWritten();
    }
    return failure;
}

const Store kStores[] = {
    {"Settings", "settings.ini", "[Settings]\r\nOverwrite=OFF\r\nFullURL=ON\r\n",
     "[Settings]\r\nOverwrite=ON\r\nFullURL=ON\r\n", true, SettingsWrite},
    {"List", "list.txt", "http://old.example/1\r\n", "http://a.example/1\r\nhttp://a.example/2\r\n", false,
     ListWrite},
};

using Param = std::tuple<Store, Call>;

class StoreFaults : public ::testing::TestWithParam<Param> {};

TEST_P(StoreFaults, OldFileStaysWholeAndTheFailureIsReported) {
    const auto& [store, call] = GetParam();
    TempDir dir;
    dir.write(store.file, store.old);
    const std::string folder = dir.path().toStdString() + "/";

    FailNthCall(call.call, 0, call.error, folder);
    ASSERT_EQ(store.write(dir), QString());
    StopFailingCalls();
    ASSERT_EQ(dir.read(store.file), store.next);
    const int calls = CallsSeen(call.call);
    if (call.call == FailingCall::Sync && !store.synced) {
        EXPECT_EQ(calls, 0);
        return;
    }
    ASSERT_GT(calls, 0);

    for (int n = 1; n <= calls; ++n) {
        SCOPED_TRACE(n);
        dir.write(store.file, store.old);
        FailNthCall(call.call, n, call.error, folder);
        const QString failure = store.write(dir);
        StopFailingCalls();
        EXPECT_TRUE(failure.contains(store.file)) << failure.toStdString();
        EXPECT_EQ(dir.read(store.file), store.old);
        EXPECT_EQ(dir.entries(), QStringList{store.file});
    }
}

INSTANTIATE_TEST_SUITE_P(Calls, StoreFaults,
                         ::testing::Combine(::testing::ValuesIn(kStores), ::testing::ValuesIn(kCalls)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

TEST(UnreadableList, MovesAsideInsteadOfBeingReplaced) {
    TempDir dir;
    dir.write("list.txt", "http://mine.example/1\r\n");
    dir.write("list.txt.unreadable", "from before");
    KeptList kept(dir.file("list.txt"));
    FailNthCall(FailingCall::Open, 1, EIO, dir.path().toStdString() + "/");
    EXPECT_EQ(kept.Restore({"http://sample/1", ""}), std::nullopt);
    StopFailingCalls();
    kept.Replace(0, kept.blockCount(), {"http://sample/1", "x"});
    ListFileWriter(dir.file("list.txt"), [](const QString&) {}).submit(kept.TakeContents());
    EXPECT_EQ(dir.read("list.txt"), "http://sample/1\r\nx\r\n");
    EXPECT_EQ(dir.read("list.txt.unreadable.2"), "http://mine.example/1\r\n");
    EXPECT_EQ(dir.read("list.txt.unreadable"), "from before");
}

TEST(LeftoverTempFiles, OnlyOldTempFilesOfThatFileAreRemoved) {
    TempDir dir;
    const QDateTime old = QDateTime::currentDateTime().addSecs(-120);
    const QStringList stale{"list.txt.0123abcd.tmp", "list.txt.ffffffff.tmp"};
    const QStringList kept{
        "list.txt",
        "list.txt.0123abcz.tmp", // not a name the writer makes
        "list.txt.0123abc.tmp",
        "list.txt.0123ABCD.tmp",
        "settings.ini.0123abcd.tmp", // another file's
        "xlist.txt.0123abcd.tmp",
    };
    for (const QString& name : stale + kept) {
        dir.write(name, "x");
        QFile file(dir.file(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    dir.write("list.txt.00000001.tmp", "a write in progress");

    RemoveLeftoverTempFiles(dir.file("list.txt"));
    QStringList expected = kept;
    expected << "list.txt.00000001.tmp";
    expected.sort();
    EXPECT_EQ(dir.entries(), expected);
}

} // namespace
