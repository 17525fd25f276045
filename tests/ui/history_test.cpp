// File > History...: the record's history of ended lines, its search, and what it does with a line.

#include "engine/downloadrecord.h"
#include "formfixture.h"
#include "ui/historydialog.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QTableView>

namespace ornivex::test {
namespace {

class HistoryTest : public FormFixture {
protected:
    HistoryTest() {
        server.route("/file",
                     [](const Request& r, Connection& c) { c.respond("HTTP/1.1 200 OK", r.target); });
        // Sends its head and part of the body, then the rest once the test lets it go.
        server.route("/held", [this](const Request&, Connection& c) {
            c.write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\n12345");
            while (!released && !c.peerClosed())
                c.sleepMs(10);
            c.write("67890");
        });
        saveDir.write("a.txt", "kept");
        const QString key = engine::DownloadRecord::FolderKey(saveDir.path());
        engine::DownloadRecord record(program.file("downloads.sqlite"));
        // Oldest first: the history lists them the other way round.
        record.noteHistory({kept(), saveDir.file("a.txt"), key, 4, 1000, "downloaded", {}});
        record.noteHistory({kGone, saveDir.file("gone.bin"), key, 9, 2000, "downloaded", {}});
        record.noteHistory({kFailed, {}, key, -1, 3000, "failed", "HTTP 404 Not Found"});
    }

    QString kept() const { return qs(server.url("/file/a.txt")); }

    ui::HistoryDialog* openHistory() {
        action("History1")->trigger();
        auto* dialog = form().findChild<ui::HistoryDialog*>();
        EXPECT_TRUE(dialog && dialog->isVisible());
        return dialog;
    }
    QTableView* table(ui::HistoryDialog* dialog) { return dialog->findChild<QTableView*>("HistoryTable"); }
    QStringList column(ui::HistoryDialog* dialog, int c) {
        QStringList cells;
        const QAbstractItemModel* model = table(dialog)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            cells << model->index(row, c).data().toString();
        return cells;
    }
    // Selects the rows showing these addresses.
    void select(ui::HistoryDialog* dialog, const QStringList& addresses) {
        QTableView* view = table(dialog);
        view->clearSelection();
        for (int row = 0; row < view->model()->rowCount(); ++row)
            if (addresses.contains(view->model()->index(row, 0).data().toString()))
                view->selectionModel()->select(view->model()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QStringList listLines() { return urlList()->toPlainText().split(u'\n', Qt::SkipEmptyParts); }
    QAction* command(ui::HistoryDialog* dialog, const char* name) {
        return dialog->findChild<QAction*>(QString::fromLatin1(name));
    }

    static constexpr const char* kGone = "http://127.0.0.1:1/gone.bin";
    static constexpr const char* kFailed = "http://127.0.0.1:1/failed";
    std::atomic<bool> released{false};
};

TEST_F(HistoryTest, ListsSearchesAndOpensThroughTheDesktop) {
    startForm();
    ui::HistoryDialog* dialog = openHistory();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->parentWidget(), &form());
    EXPECT_FALSE(table(dialog)->accessibleName().isEmpty());
    auto* search = dialog->findChild<QLineEdit*>("HistorySearch");
    ASSERT_TRUE(search);
    EXPECT_FALSE(search->accessibleName().isEmpty());
    EXPECT_EQ(column(dialog, ui::HistoryDialog::Address), (QStringList{kFailed, kGone, kept()}));
    EXPECT_EQ(column(dialog, ui::HistoryDialog::File), (QStringList{"", "gone.bin", "a.txt"}));
    EXPECT_EQ(column(dialog, ui::HistoryDialog::Outcome).first(), "failed: HTTP 404 Not Found");
    // The same menu item brings the open history forward instead of a second one.
    openHistory();
    EXPECT_EQ(form().findChildren<ui::HistoryDialog*>().size(), 1);

    const struct {
        const char* typed;
        QStringList shown;
    } searches[] = {{"gone", {kGone}},
                    {"NOT FOUND", {kFailed}},
                    {"a.txt", {kept()}},
                    {"nothing", {}},
                    {"", {kFailed, kGone, kept()}}};
    for (const auto& s : searches) {
        search->clear();
        QTest::keyClicks(search, QString::fromLatin1(s.typed));
        EXPECT_EQ(column(dialog, ui::HistoryDialog::Address), s.shown) << s.typed;
    }

    // What each command does with the selection; an opened file or folder goes to the desktop.
    const QString folder = saveDir.path();
    const struct {
        QStringList selected;
        QString file;   // what Open File opens; empty: it is off
        QString folder; // what Open Containing Folder opens; empty: it is off
        QString copied;
    } cases[] = {
        {{kept()}, saveDir.file("a.txt"), folder, kept()},
        {{kGone}, {}, folder, kGone},
        {{kFailed}, {}, folder, kFailed},
        {{kFailed, kept()}, {}, {}, QString(kFailed) + u'\n' + kept()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected.join(' ').toStdString());
        select(dialog, c.selected);
        desktop.openedUrls.clear();
        EXPECT_EQ(command(dialog, "OpenHistoryFile")->isEnabled(), !c.file.isEmpty());
        EXPECT_EQ(dialog->findChild<QPushButton*>("OpenHistoryFileButton")->isEnabled(), !c.file.isEmpty());
        EXPECT_EQ(command(dialog, "OpenHistoryFolder")->isEnabled(), !c.folder.isEmpty());
        command(dialog, "OpenHistoryFile")->trigger();
        command(dialog, "OpenHistoryFolder")->trigger();
        std::vector<QUrl> expected;
        for (const QString& path : {c.file, c.folder})
            if (!path.isEmpty())
                expected.push_back(QUrl::fromLocalFile(path));
        EXPECT_EQ(desktop.openedUrls, expected);
        QGuiApplication::clipboard()->clear();
        command(dialog, "CopyHistoryAddress")->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copied);
    }
    table(dialog)->clearSelection();
    for (const char* name :
         {"OpenHistoryFile", "OpenHistoryFolder", "CopyHistoryAddress", "DownloadHistoryAgain"})
        EXPECT_FALSE(command(dialog, name)->isEnabled()) << name;
}

// Download Again appends the line to the list and runs just that line; during a run it only appends.
TEST_F(HistoryTest, DownloadAgainRunsTheLineOrAppendsItDuringARun) {
    startForm();
    const QString held = qs(server.url("/held"));
    // Multi-threaded, the run takes the lines the list had when it started.
    prepareRun({held}, true);
    ui::HistoryDialog* dialog = openHistory();
    ASSERT_TRUE(dialog);

    QTest::mouseClick(startButton(), Qt::LeftButton);
    // Once its line is asked for, the run has taken the list's lines.
    ASSERT_TRUE(waitFor([&] { return server.requestCount() > 0; }));
    select(dialog, {kGone});
    dialog->findChild<QPushButton*>("DownloadHistoryAgainButton")->click();
    EXPECT_EQ(listLines(), (QStringList{held, kGone}));
    released = true;
    ASSERT_TRUE(waitForRunEnd());
    QStringList lines;
    for (const engine::LineRecord& r : form().session().run().state().report.records())
        lines << r.line;
    EXPECT_EQ(lines, QStringList{held});
    // The run's line is in the history now, on top.
    ASSERT_EQ(dialog->entries().size(), 4u);
    EXPECT_EQ(dialog->entries().front().address, held);

    select(dialog, {kept()});
    command(dialog, "DownloadHistoryAgain")->trigger();
    ASSERT_TRUE(waitForRunEnd());
    const QList<engine::LineRecord> records = form().session().run().state().report.records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records.front().line, kept());
    EXPECT_EQ(records.front().outcome, engine::LineRecord::Outcome::Downloaded);
    EXPECT_EQ(saveDir.read("a.txt"), "/file/a.txt");
    EXPECT_EQ(listLines(), (QStringList{held, kGone, kept()}));
    EXPECT_EQ(column(dialog, ui::HistoryDialog::Address).first(), kept());
    // Again: the line is in the list already and is not added twice.
    select(dialog, {kept()});
    command(dialog, "DownloadHistoryAgain")->trigger();
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(listLines(), (QStringList{held, kGone, kept()}));
}

} // namespace
} // namespace ornivex::test
