// File > Check List...: what every line of the list leads to, asked beside the window and saved as CSV.

#include "formfixture.h"
#include "ui/checklistdialog.h"

#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace ornivex::test {
namespace {

// The constructor sets up one local route per outcome: an answer with a size, a dead link, and a
// request that stays open. Both tests start the form, fill the list through prepareRun, open the
// check with openCheck and then wait on dialog->running(), since rows and summary are final only
// once it turns false.
class CheckListTest : public FormFixture {
protected:
    CheckListTest() {
        // Announces 2048 bytes and sends none of them. The headers alone must be enough for the
        // check to fill its Size cell, 2048 / 1024 = "2.00 KiB".
        server.route("/f/", [](const Request&, Connection& c) {
            c.write("HTTP/1.1 200 OK\r\nContent-Length: 2048\r\nContent-Type: application/zip\r\n"
                    "Connection: close\r\n\r\n");
        });
        server.route("/gone", [](const Request&, Connection& c) { c.respond("HTTP/1.1 404 Not Found", ""); });
        // Answers only once the check has stopped and left.
        server.route("/hang", [](const Request&, Connection& c) {
            while (!c.peerClosed())
                c.sleepMs(10);
        });
    }
    QString url(const std::string& path) { return qs(server.url(path)); }

    // The dialog is looked up as a child of the form after the menu action. A failed EXPECT does
    // not end the test, so the result may be null and callers must ASSERT it before use.
    ui::CheckListDialog* openCheck() {
        action("CheckList1")->trigger();
        auto* dialog = form().findChild<ui::CheckListDialog*>();
        EXPECT_TRUE(dialog && dialog->isVisible());
        return dialog;
    }
    // Reads the cells through the table's own model, top to bottom. An empty cell still gives an
    // empty string, so the entries of two columns stay matched row by row.
    static QStringList column(ui::CheckListDialog* dialog, int c) {
        QStringList cells;
        const QAbstractItemModel* model = dialog->findChild<QTableView*>("CheckTable")->model();
        for (int row = 0; row < model->rowCount(); ++row)
            cells << model->index(row, c).data().toString();
        return cells;
    }
};

TEST_F(CheckListTest, TheMenuItemChecksTheListAndItsRowsSaveAsCsv) {
    startForm();
    // The blank second entry gets no row but still counts as a line, so the Line column reads 1
    // and 3.
    prepareRun({url("/f/a.zip"), "", url("/gone")}, false);
    ui::CheckListDialog* dialog = openCheck();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(waitFor([&] { return !dialog->running(); }));

    using D = ui::CheckListDialog;
    EXPECT_EQ(column(dialog, D::Line), (QStringList{"1", "3"}));
    EXPECT_EQ(column(dialog, D::Status), (QStringList{"200", "404"}));
    EXPECT_EQ(column(dialog, D::Size), (QStringList{"2.00 KiB", ""}));
    EXPECT_EQ(column(dialog, D::Flags), (QStringList{"", "dead"}));
    // A flagged row is marked by more than its colour: an icon and its flags in what a reader says.
    const QAbstractItemModel* model = dialog->findChild<QTableView*>("CheckTable")->model();
    EXPECT_TRUE(model->index(0, D::Line).data(Qt::DecorationRole).isNull());
    EXPECT_FALSE(model->index(1, D::Line).data(Qt::DecorationRole).isNull());
    EXPECT_EQ(model->index(1, D::Line).data(Qt::AccessibleTextRole).toString(), "Line 3, flagged: dead");
    EXPECT_TRUE(dialog->findChild<QLabel*>("CheckSummary")->text().startsWith("2 lines: 1 dead"));
    EXPECT_TRUE(saveDir.entries().isEmpty()); // nothing was downloaded

    // The answer to the save dialog has to be in place before the click, because the file is read
    // back as soon as click() returns.
    desktop.saveFileChoice = saveDir.file("check.csv");
    auto* save = dialog->findChild<QPushButton*>("CheckSaveCsv");
    ASSERT_TRUE(save->isEnabled());
    save->click();
    const QByteArray csv = saveDir.read("check.csv");
    EXPECT_EQ(csv, engine::CheckCsv(dialog->lines()));
    EXPECT_EQ(csv.count("\r\n"), 3); // the header and two lines
}

TEST_F(CheckListTest, StopEndsTheCheckAndSaysSo) {
    startForm();
    prepareRun({url("/hang")}, false);
    ui::CheckListDialog* dialog = openCheck();
    ASSERT_TRUE(dialog);
    // Stop is pressed only after the server has seen the request, so it interrupts a check that is
    // under way. As /hang gives no answer, the check cannot finish by itself first.
    ASSERT_TRUE(waitFor([&] { return server.requestCount() > 0; }));
    EXPECT_TRUE(dialog->running());
    dialog->findChild<QPushButton*>("CheckStop")->click();
    ASSERT_TRUE(waitFor([&] { return !dialog->running(); }));
    // The line whose request was cut off leaves no result behind.
    EXPECT_TRUE(dialog->lines().empty());
    EXPECT_TRUE(dialog->findChild<QLabel*>("CheckSummary")->text().contains("stopped"));
}

} // namespace
} // namespace ornivex::test
