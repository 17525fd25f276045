#pragma once

#include "engine/urllist.h"
#include "grabber/listedlines.h"

#include <QObject>
#include <QStringList>

class QPlainTextEdit;

namespace ornivex::ui {

// Appends grabbed values to the end of the URL list editor. A large batch goes in slices, one per pass of
// the event loop, so that thousands of links never hold the window for long; the slices of what arrives
// while nothing else edits the list form one undo step. Values already in the list, or still waiting
// for their slice, are not taken again; the test costs a batch only its own values, since the appender
// counts the list's lines as they change.
class ListAppender final : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype kSliceLines = 2000;

    // listed: the duplicate test of the list the editor's text is kept in.
    ListAppender(QPlainTextEdit* editor, grabber::ListedLines& listed, QObject* parent = nullptr);

    // Takes the values that are neither a line of the list nor waiting, in their order, and inserts the
    // first slice of them at once. Returns how many were taken.
    int append(const QStringList& values) { return int(appendNew(values).size()); }
    // The same, returning the values it took.
    QStringList appendNew(const QStringList& values);
    // Inserts everything still waiting, now.
    void flush();
    // Forgets what is still waiting.
    void drop();
    qsizetype waiting() const { return m_waiting.size() - m_next; }

private:
    void insertSlice();

    QPlainTextEdit* m_editor;
    grabber::ListedLines& m_listed;
    QStringList m_waiting;
    qsizetype m_next = 0;   // the first value of m_waiting not inserted yet
    int m_ownRevision = -1; // the document's revision after the last slice, while more may join it
    bool m_posted = false;
};

} // namespace ornivex::ui
