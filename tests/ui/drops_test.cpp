// Links, URL lists and text dropped on the URL list become its lines, one edit that Undo takes back and
// list.txt follows.

#include "formfixture.h"

#include <QDropEvent>
#include <QMimeData>
#include <QTextBlock>
#include <functional>

namespace ornivex::test {
namespace {

// Drops are imitated by sending Qt's own events straight to the list. sendEvent returns only when
// the event is handled, so list, file and undo state can be checked right after drop().
class DropsTest : public FormFixture {
protected:
    // A drag that enters the list at a point and is dropped there; whether the list took it.
    bool drop(QMimeData& data, const QPoint& at) {
        // A scroll area gets its mouse and drag events through its viewport, and the positions are
        // in viewport coordinates.
        QWidget* viewport = urlList()->viewport();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                           Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &dropped);
        // The answer to the drag decides the cursor the user sees, so it must agree with what the
        // drop then does.
        EXPECT_EQ(enter.isAccepted(), dropped.isAccepted());
        if (dropped.isAccepted()) {
            EXPECT_EQ(dropped.dropAction(), Qt::CopyAction); // the source keeps what it gave
        }
        return dropped.isAccepted();
    }
    // Holds only while the list is short enough to leave the bottom of the viewport empty.
    QPoint belowTheLastLine() { return QPoint(20, urlList()->viewport()->height() - 5); }
    // Lines count from 0. The cursor rectangle sits at the line's start, and 15 pixels to the
    // right puts the point over its text.
    QPoint onLine(int line) {
        QTextCursor cursor(urlList()->document()->findBlockByNumber(line));
        return urlList()->cursorRect(cursor).center() + QPoint(15, 0);
    }
};

TEST_F(DropsTest, LinksListsAndTextBecomeLinesOfTheList) {
    // The blank line between the two addresses must not reach the list.
    program.write("dropped.txt", "http://c.test/1\r\n\r\nhttp://c.test/2\r\n");
    program.write("photo.png", "not a list");
    struct Case {
        const char* what;
        std::function<void(QMimeData&)> fill;
        const char* added; // empty: refused
    };
    const Case cases[] = {
        {"links of a web page, with their text",
         [](QMimeData& d) {
             // The links win over the text sent with them, and the space in the first one arrives
             // encoded as %20.
             d.setUrls({QUrl("https://a.test/x y.pdf"), QUrl("http://a.test/2?q=1")});
             d.setText("https://a.test/x y.pdf");
         },
         "https://a.test/x%20y.pdf\nhttp://a.test/2?q=1\n"},
        {"text of several lines",
         [](QMimeData& d) { d.setText("  http://b.test/1 \r\n\r\nhttp://b.test/2"); },
         "http://b.test/1\nhttp://b.test/2\n"},
        {"a list file",
         [this](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(program.file("dropped.txt"))}); },
         "http://c.test/1\nhttp://c.test/2\n"},
        {"a file that is no list",
         [this](QMimeData& d) { d.setUrls({QUrl::fromLocalFile(program.file("photo.png"))}); }, ""},
        {"blank text", [](QMimeData& d) { d.setText(" \n "); }, ""},
    };
    startForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // setPlainText also clears the undo history, so each case starts afresh on the shared form
        // and the undo below can only meet the drop.
        urlList()->setPlainText("http://kept.test/1");
        QMimeData data;
        c.fill(data);
        const QString added = QString::fromLatin1(c.added);
        EXPECT_EQ(drop(data, belowTheLastLine()), !added.isEmpty());
        const QString after = added.isEmpty() ? "http://kept.test/1" : "http://kept.test/1\n" + added;
        EXPECT_EQ(urlList()->toPlainText(), after);
        // The file uses CRLF and ends in exactly one, whether or not the list ends in a line
        // break. A refused drop leaves the one kept line there.
        EXPECT_EQ(keptListFile(), after.trimmed().replace("\n", "\r\n").toUtf8() + "\r\n");
        // One step of Undo takes the whole drop back.
        urlList()->undo();
        EXPECT_EQ(urlList()->toPlainText(), "http://kept.test/1");
    }
}

TEST_F(DropsTest, ADropGoesInBeforeTheLineUnderThePointer) {
    startForm();
    urlList()->setPlainText("one\ntwo\n");
    QMimeData data;
    data.setUrls({QUrl("https://d.test/new")});
    ASSERT_TRUE(drop(data, onLine(1)));
    EXPECT_EQ(urlList()->toPlainText(), "one\nhttps://d.test/new\ntwo\n");
    EXPECT_EQ(keptListFile(), "one\r\nhttps://d.test/new\r\ntwo\r\n");
    EXPECT_TRUE(urlList()->hasFocus());
}

} // namespace
} // namespace ornivex::test
