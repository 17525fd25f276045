// What a user does with one transfer in the Transfers tab: pause it while the others go on, resume it by
// range into a whole file, cancel it with its ".part", open what finished; and a run cut short comes back
// as paused rows after a restart.

#include "formfixture.h"
#include "ui/transfersmodel.h"

#include <QAction>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <mutex>

namespace ornivex::test {
namespace {

using Column = ui::TransfersModel::Column;

class TransfersTest : public FormFixture {
protected:
    TransfersTest() {
        // 400 of 1,000 bytes, then nothing until the client leaves; the rest to a request for a range.
        server.route("/big/", [this](const Request& r, Connection& c) {
            const std::string range = r.header("Range");
            {
                std::lock_guard lock(m_mutex);
                m_ranges.push_back(r.target + " " + range);
            }
            if (range.empty()) {
                c.write("HTTP/1.1 200 OK\r\nETag: \"v1\"\r\nContent-Length: 1000\r\n\r\n" +
                        body().substr(0, 400));
                while (!c.peerClosed())
                    c.sleepMs(10);
                return;
            }
            const size_t from = std::stoul(range.substr(6));
            c.write("HTTP/1.1 206 Partial Content\r\nETag: \"v1\"\r\nContent-Range: bytes " +
                    std::to_string(from) + "-999/1000\r\nContent-Length: " + std::to_string(1000 - from) +
                    "\r\nConnection: close\r\n\r\n" + body().substr(from));
        });
        server.route("/file/",
                     [](const Request& r, Connection& c) { c.respond("HTTP/1.1 200 OK", r.target); });
    }

    static std::string body() { return std::string(400, 'x') + std::string(600, 'y'); }

    QAction* action(const char* name) { return form().findChild<QAction*>(QString::fromLatin1(name)); }
    QTableView* table() { return widget<QTableView>("TransfersView"); }

    void showTab() { widget<QTabWidget>("PageControl1")->setCurrentWidget(table()->parentWidget()); }
    // The row of a file, or -1.
    int rowOf(const QString& name) {
        for (int row = 0; row < table()->model()->rowCount(); ++row)
            if (table()->model()->index(row, Column::File).data().toString() == name)
                return row;
        return -1;
    }
    QString cell(const QString& name, int column) {
        const int row = rowOf(name);
        return row < 0 ? QString() : table()->model()->index(row, column).data().toString();
    }
    // Selects the file's row and triggers the action, as the context menu does.
    void act(const QString& name, const char* actionName) {
        table()->setFocus();
        const int row = rowOf(name);
        ASSERT_GE(row, 0) << name.toStdString();
        table()->selectRow(row);
        ASSERT_TRUE(action(actionName)->isEnabled()) << actionName;
        action(actionName)->trigger();
    }
    QStringList ranges() {
        std::lock_guard lock(m_mutex);
        return [&] {
            QStringList l;
            for (const auto& r : m_ranges)
                l << QString::fromStdString(r);
            return l;
        }();
    }

    std::mutex m_mutex;
    std::vector<std::string> m_ranges;
};

TEST_F(TransfersTest, PauseResumeAndCancelActOnTheirRowAlone) {
    startForm();
    prepareRun({qs(server.url("/big/a.bin")), qs(server.url("/big/b.bin")), qs(server.url("/file/c.bin"))},
               true);
    showTab();
    QTest::mouseClick(startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        return cell("a.bin", Column::Received) == "400 B" && cell("b.bin", Column::Received) == "400 B";
    }));

    act("a.bin", "PauseTransfer");
    ASSERT_TRUE(waitFor([&] { return cell("a.bin", Column::Outcome) == "paused"; }));
    EXPECT_EQ(cell("b.bin", Column::Outcome), "transferring");
    EXPECT_TRUE(QFileInfo::exists(saveDir.file("a.bin.part")));

    act("b.bin", "CancelTransfer");
    ASSERT_TRUE(waitFor([&] { return !QFileInfo::exists(saveDir.file("b.bin.part")); }));
    EXPECT_TRUE(form().session().run().going()) << "the paused line keeps the run";

    act("a.bin", "ResumeTransfer");
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(saveDir.read("a.bin"), QByteArray::fromStdString(body()));
    EXPECT_FALSE(QFileInfo::exists(saveDir.file("b.bin")));
    EXPECT_EQ(saveDir.read("c.bin"), "/file/c.bin");
    EXPECT_TRUE(ranges().contains("/big/a.bin bytes=400-")) << ranges().join(u'\n').toStdString();
    EXPECT_EQ(cell("a.bin", Column::Outcome), "resumed");
    EXPECT_TRUE(cell(qs(server.url("/big/b.bin")), Column::Outcome).startsWith("cancelled"));

    // Enter on a finished row opens its file and starts no run.
    const int row = rowOf("c.bin");
    ASSERT_GE(row, 0);
    table()->setFocus();
    table()->selectRow(row);
    QTest::keyClick(table(), Qt::Key_Return);
    ASSERT_EQ(desktop.openedUrls.size(), 1u);
    EXPECT_EQ(desktop.openedUrls.front().toLocalFile(), saveDir.file("c.bin"));
    EXPECT_FALSE(form().session().run().going());
}

TEST_F(TransfersTest, ALineCutByStopComesBackPausedAfterARestartAndResumes) {
    startForm();
    prepareRun({qs(server.url("/big/a.bin"))}, true);
    showTab();
    QTest::mouseClick(startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return cell("a.bin", Column::Received) == "400 B"; }));
    QTest::mouseClick(startButton(), Qt::LeftButton); // STOP
    ASSERT_TRUE(waitForRunEnd());

    startForm(); // the next start of the program
    showTab();

    ASSERT_TRUE(waitFor([&] { return cell("a.bin", Column::Outcome) == "paused"; }));
    EXPECT_EQ(cell("a.bin", Column::Received), "400 B");
    act("a.bin", "ResumeTransfer");
    ASSERT_TRUE(waitFor([&] { return form().session().run().going(); }));
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(saveDir.read("a.bin"), QByteArray::fromStdString(body()));
    EXPECT_FALSE(QFileInfo::exists(saveDir.file("a.bin.part")));
    EXPECT_TRUE(ranges().contains("/big/a.bin bytes=400-")) << ranges().join(u'\n').toStdString();
}

// A run takes its folder when it starts: typing another one during the run changes the next run only.
TEST_F(TransfersTest, TheFolderTypedDuringARunIsTheNextRunsOnly) {
    startForm();
    prepareRun({qs(server.url("/big/a.bin")), qs(server.url("/file/c.bin"))}, false);
    showTab();
    QTest::mouseClick(startButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return cell("a.bin", Column::Received) == "400 B"; }));
    const QString other = saveDir.file("other/");
    folderField()->setText(saveDir.file("oth")); // half typed
    folderField()->setText(other);
    act("a.bin", "PauseTransfer"); // the next line starts
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(saveDir.file("c.bin")); }));
    act("a.bin", "CancelTransfer");
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(saveDir.read("c.bin"), "/file/c.bin");
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_FALSE(QFileInfo::exists(saveDir.file("oth")));
    EXPECT_EQ(folderField()->text(), other) << "what the user typed stays for the next run";
}

} // namespace
} // namespace ornivex::test
