#include "ui/listappender.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>

namespace ornivex::ui {

ListAppender::ListAppender(QPlainTextEdit* editor, grabber::ListedLines& listed, QObject* parent)
    : QObject(parent), m_editor(editor), m_listed(listed) {
}

QStringList ListAppender::appendNew(const QStringList& values) {
    if (values.isEmpty())
        return {};
    QStringList fresh = m_listed.take(values);
    if (fresh.isEmpty())
        return {};
    m_waiting.remove(0, m_next);
    m_waiting += fresh;
    m_next = 0;
    if (!m_posted)
        insertSlice();
    return fresh;
}

void ListAppender::flush() {
    while (waiting() > 0)
        insertSlice();
}

void ListAppender::drop() {
    m_listed.dropWaiting();
    m_waiting.clear();
    m_next = 0;
    m_ownRevision = -1;
}

void ListAppender::insertSlice() {
    m_posted = false;
    const qsizetype count = std::min(waiting(), kSliceLines);
    if (count == 0)
        return;
    QTextDocument* document = m_editor->document();
    const QStringList slice = m_waiting.sliced(m_next, count);
    QString text = slice.join(u'\n') + u'\n';
    if (!document->lastBlock().text().isEmpty())
        text.prepend(u'\n');
    m_next += count;

    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    // One insertion is one change of the list: the run's lines follow it at once and list.txt is written
    // once per pass. Slices that follow each other with no other edit between them are one undo step.
    if (document->revision() == m_ownRevision)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    // The list counts them from now on.
    m_listed.arrived(slice);

    if (waiting() > 0) {
        m_ownRevision = document->revision();
        m_posted = true;
        QTimer::singleShot(0, this, &ListAppender::insertSlice);
    } else {
        m_waiting.clear();
        m_next = 0;
        m_ownRevision = -1;
    }
}

} // namespace ornivex::ui
