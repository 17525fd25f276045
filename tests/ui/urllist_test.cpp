// The URL list editor and the two copies that follow it: the lines a run reads and list.txt.

#include "formfixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>
#include <functional>

namespace ornivex::test {
namespace {

using UrlListTest = FormFixture;

// The editor's lines as a run must see them, and list.txt as it must be.
QStringList EditorLines(const QPlainTextEdit* memo) {
    // Text ending in a line break splits into a final empty string, which isn't a line:
    // "one\ntwo\n" gives one and two. Only that one is dropped, so "a\n\n" keeps its blank second
    // line, and empty text gives no lines.
    QStringList lines = memo->toPlainText().split(u'\n');
    if (lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

// Every line ends in CR LF, the last included, and an empty list gives an empty file.
QByteArray ListFileOf(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

TEST_F(UrlListTest, TheRunsLinesAndListTxtFollowEveryKindOfEdit) {
    program.write(QStringLiteral("list.txt"), "one\r\ntwo\r\nthree\r\nfour\r\n");
    startForm();
    QPlainTextEdit* memo = urlList();
    // Block and column count from zero, while selectTo is a position in the whole document; -1
    // means no selection.
    auto caretAt = [&](int block, int column, int selectTo = -1) {
        QTextCursor cursor(memo->document()->findBlockByNumber(block));
        cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, column);
        if (selectTo >= 0)
            cursor.setPosition(selectTo, QTextCursor::KeepAnchor);
        memo->setTextCursor(cursor);
    };
    // The edits build on one another, each starting from the text the previous one left, so their
    // order matters.
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"a character at the end",
         [&] {
             QTest::keyClicks(memo, QStringLiteral("five"));
         }},
        {"Enter in a line",
         [&] {
             caretAt(1, 1), QTest::keyClick(memo, Qt::Key_Return);
         }},
        {"Backspace joining two lines",
         [&] {
             caretAt(2, 0), QTest::keyClick(memo, Qt::Key_Backspace);
         }},
        {"typing over a selection across lines",
         [&] {
             // Selects from the third character of "one" to just after the "t" of "three". Typing
             // Z replaces it all and leaves "onZhree", so three lines become one.
             caretAt(0, 2, memo->document()->findBlockByNumber(2).position() + 1),
                 QTest::keyClicks(memo, "Z");
         }},
        {"a paste of several lines",
         [&] {
             // Pasted after the "f" of "four", this gives fp1, p2, a blank line and p3our; the
             // blank line in the middle must survive in both copies.
             QGuiApplication::clipboard()->setText(QStringLiteral("p1\np2\n\np3"));
             caretAt(1, 1);
             memo->paste();
         }},
        {"Undo",
         [&] {
             memo->undo();
         }},
        {"Redo",
         [&] {
             memo->redo();
         }},
        {"a line break at the very end",
         [&] {
             caretAt(memo->blockCount() - 1, 0), memo->moveCursor(QTextCursor::End),
                 QTest::keyClick(memo, Qt::Key_Return);
         }},
        {"lines appended by a grabber",
         [&] {
             memo->appendPlainText(QStringLiteral("g1\ng2"));
         }},
        {"Delete from a line to the end",
         [&] {
             // characterCount includes the final paragraph separator, so one less is the last
             // position a cursor can take.
             caretAt(2, 1, memo->document()->characterCount() - 1), widget<QAction>("Delete1")->trigger();
         }},
        {"Clear List",
         [&] {
             QTest::mouseClick(widget<QPushButton>("Button4"), Qt::LeftButton);
         }},
        {"Undo of the clear",
         [&] {
             memo->undo();
         }},
        {"the whole text set",
         [&] {
             memo->setPlainText(QStringLiteral("x\ny"));
         }},
    };
    for (const auto& [what, edit] : edits) {
        SCOPED_TRACE(what);
        edit();
        // Compared straight after each edit, without waiting, because the run's lines must already
        // match when the edit returns.
        EXPECT_EQ(form().session().list().lines().lines(), EditorLines(memo));
        EXPECT_EQ(keptListFile(), ListFileOf(EditorLines(memo)));
    }
    // Fixed values at the end, so that both sides being wrong in the same way can't pass.
    EXPECT_EQ(form().session().list().lines().lines(), QStringList({"x", "y"}));
}

// Lines the user did not edit keep their bytes, in a file that mixes UTF-8 and Windows-1252, and "ANSI"
// on this UTF-8 system skips the mark of a UTF-8 file instead of putting it in front of the first URL.
TEST_F(UrlListTest, EncodingsSurviveEditsAndAnsiSkipsTheUtf8Mark) {
    // The same é twice, as the two UTF-8 bytes C3 A9 and as the single Windows-1252 byte E9. Both
    // look alike in the editor, so only the file's bytes show whether an untouched line was
    // encoded anew.
    const QByteArray mixed = "http://a.test/caf\xC3\xA9\r\nhttp://a.test/caf\xE9\r\n";
    program.write(QStringLiteral("list.txt"), mixed);
    startForm();
    EXPECT_EQ(urlList()->toPlainText(), QStringLiteral("http://a.test/caf\u00e9\nhttp://a.test/caf\u00e9\n"));
    urlList()->insertPlainText(QStringLiteral("http://a.test/\u00e0"));
    // The new line is written as Windows-1252, where à is the one byte E0, while both older lines
    // keep their bytes.
    EXPECT_EQ(keptListFile(), mixed + "http://a.test/\xE0\r\n");

    program.write(QStringLiteral("in.txt"), "\xEF\xBB\xBFhttp://b.test/1\r\nhttp://b.test/2");
    // The answer the open dialog will give, so it must be set before the action is triggered.
    desktop.openChoice = ui::ListFileChoice{program.file(QStringLiteral("in.txt")), app::ListEncoding::Ansi};
    action("LoadURLList1")->trigger();
    EXPECT_EQ(form().session().list().lines().line(0), QStringLiteral("http://b.test/1"));
    // The loaded file has no line break after its last URL; list.txt gets one, and the three mark
    // bytes are gone.
    EXPECT_EQ(keptListFile(), "http://b.test/1\r\nhttp://b.test/2\r\n");
}

TEST_F(UrlListTest, AListTxtThatCannotBeWrittenReachesTheStandardErrorBoxAndTheEditKeeps) {
    startForm();
    // A directory of that name makes the file impossible to create. It is made after startForm, so
    // it is the edit that meets the failure.
    ASSERT_TRUE(QDir().mkdir(program.file(QStringLiteral("list.txt"))));
    QTest::keyClicks(urlList(), QStringLiteral("x"));
    ASSERT_TRUE(waitFor([&] { return !desktop.messages().empty(); }));
    EXPECT_EQ(desktop.messages()[0].caption, QStringLiteral("Ornivex"));
    // Only the beginning is compared; what follows the path is left open.
    EXPECT_TRUE(desktop.messages()[0].text.startsWith(QStringLiteral("Cannot create file \"") +
                                                      program.file(QStringLiteral("list.txt"))));
    EXPECT_TRUE(urlList()->toPlainText().endsWith(u'x'));
    // The failed write undoes nothing: the editor and the run's lines both hold the typed text.
    EXPECT_EQ(form().session().list().lines().lines().constLast(), QStringLiteral("x"));
}

} // namespace
} // namespace ornivex::test
