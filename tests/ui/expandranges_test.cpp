// Edit > "Expand Ranges...": a preview of what the URL list would become, then one change of the list that
// one "Undo" takes back; a cancelled preview changes nothing.

#include "formfixture.h"
#include "ui/expandrangesview.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>

namespace ornivex::test {
namespace {

using ExpandRangesTest = FormFixture;

// What a test copies out of the dialog while it is open, to be checked after the menu action has
// returned.
struct Preview {
    QString summary, first, last, left;
    bool leftShown = false;
    bool canExpand = false;
};

// The editor's lines as it holds them (toPlainText would turn a no-break space into a space).
QStringList Blocks(QPlainTextEdit* editor) {
    // Walks the text blocks, so a trailing line break shows up as a last, empty entry.
    QStringList lines;
    for (QTextBlock b = editor->document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    return lines;
}

TEST_F(ExpandRangesTest, ThePreviewShowsTheChangeAndOneUndoTakesItBack) {
    startForm();
    // Two lines hold ranges, [01-03] and {x,y}. The others must come through untouched: a no-break
    // space and a tab, an IPv6 address whose brackets are no range, and a range that cannot be
    // counted.
    const QStringList before = {
        QStringLiteral("http://127.0.0.1/plain\u00a0and\ttab"),
        "http://127.0.0.1/img[01-03].jpg",
        "http://[::1]/",
        "http://127.0.0.1/[a-9]",
        "http://127.0.0.1/{x,y}",
        "",
    };
    urlList()->setPlainText(before.join(u'\n'));
    ASSERT_EQ(Blocks(urlList()), before);

    Preview shown;
    // The handler plays the user and must be set before the action is triggered. It has to close
    // the dialog itself, by reject or accept.
    desktop.onModal = [&](QDialog& dialog) {
        // The cast to a reference throws if another kind of dialog opens, so a wrong one cannot
        // pass unnoticed.
        auto& view = dynamic_cast<ui::ExpandRangesView&>(dialog);
        shown = {view.summary()->text(),        view.firstLine()->text(),
                 view.lastLine()->text(),       view.leftAlone()->toPlainText(),
                 !view.leftAlone()->isHidden(), view.expandButton()->isEnabled()};
        dialog.reject();
    };
    action("ExpandRanges1")->trigger();
    EXPECT_EQ(desktop.modalCount, 1);
    // [01-03] gives 3 lines and {x,y} gives 2, so 2 lines become 5 and the list grows to 5 - 2 + 5
    // = 8. The empty entry at the end is not counted.
    EXPECT_EQ(shown.summary,
              "2 lines with ranges become 5 lines: the URL list goes from 5 lines to 8 lines.");
    // The leading zero of "01" sets the width of the numbers, hence img01 and not img1.
    EXPECT_EQ(shown.first, "http://127.0.0.1/img01.jpg");
    EXPECT_EQ(shown.last, "http://127.0.0.1/y");
    EXPECT_TRUE(shown.leftShown);
    EXPECT_EQ(shown.left, "line 4 left as it is: \"[a-9]\" mixes a letter and a number");
    EXPECT_TRUE(shown.canExpand);
    // Cancelled: not even an undo step.
    EXPECT_EQ(Blocks(urlList()), before);
    // setPlainText left the undo history empty, so an edit made by the preview would show here.
    EXPECT_FALSE(urlList()->document()->isUndoAvailable());

    desktop.onModal = [](QDialog& dialog) {
        dialog.accept();
    };
    action("ExpandRanges1")->trigger();
    const QStringList after = {
        before[0],
        "http://127.0.0.1/img01.jpg",
        "http://127.0.0.1/img02.jpg",
        "http://127.0.0.1/img03.jpg",
        "http://[::1]/",
        "http://127.0.0.1/[a-9]",
        "http://127.0.0.1/x",
        "http://127.0.0.1/y",
        "",
    };
    EXPECT_EQ(Blocks(urlList()), after);
    EXPECT_EQ(form().session().list().lines().count(), 8);
    // The first 8 entries are the lines proper. The ninth is the empty one after the last line
    // break, which the file has as its closing CRLF.
    EXPECT_EQ(keptListFile(), (QStringList(after.mid(0, 8)).join("\r\n") + "\r\n").toUtf8());

    action("Undo1")->trigger();
    EXPECT_EQ(Blocks(urlList()), before);
    EXPECT_FALSE(urlList()->document()->isUndoAvailable()); // it was one step
    EXPECT_EQ(form().session().list().lines().count(), 5);
    desktop.onModal = nullptr;
}

// The brackets of [::1] alone must not count as a range, even with a port after them.
TEST_F(ExpandRangesTest, AListWithoutRangesOffersNothingToExpand) {
    startForm();
    urlList()->setPlainText("http://127.0.0.1/a\nhttp://[::1]:8080/b\n");
    Preview shown;
    desktop.onModal = [&](QDialog& dialog) {
        auto& view = dynamic_cast<ui::ExpandRangesView&>(dialog);
        shown.summary = view.summary()->text();
        shown.leftShown = !view.leftAlone()->isHidden();
        shown.canExpand = view.expandButton()->isEnabled();
        // Accepting although the button is disabled must still leave both the text and the undo
        // history alone.
        dialog.accept(); // as a forced Enter would
    };
    action("ExpandRanges1")->trigger();
    EXPECT_TRUE(shown.summary.startsWith("No line of the URL list can be expanded"))
        << shown.summary.toStdString();
    EXPECT_FALSE(shown.leftShown);
    EXPECT_FALSE(shown.canExpand);
    EXPECT_EQ(urlList()->toPlainText(), "http://127.0.0.1/a\nhttp://[::1]:8080/b\n");
    EXPECT_FALSE(urlList()->document()->isUndoAvailable());
    // The handler refers to the local "shown", while "desktop" belongs to the fixture and outlives
    // this function, so it is taken out before "shown" goes.
    desktop.onModal = nullptr;
}

} // namespace
} // namespace ornivex::test
