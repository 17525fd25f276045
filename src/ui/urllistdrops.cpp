#include "ui/urllistdrops.h"

#include "app/urllistfile.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QUrl>
#include <algorithm>

namespace ornivex::ui {

namespace {

bool IsListFile(const QUrl& url) {
    return url.isLocalFile() &&
           QFileInfo(url.toLocalFile()).suffix().compare(u"txt", Qt::CaseInsensitive) == 0;
}

void AddLines(QStringList& lines, const QString& text) {
    for (const QString& line : text.split(u'\n')) {
        const QString value = line.trimmed();
        if (!value.isEmpty())
            lines.append(value);
    }
}

} // namespace

UrlListDrops::UrlListDrops(QPlainTextEdit* editor) : QObject(editor), m_editor(editor) {
    m_editor->setAcceptDrops(true);
    m_editor->viewport()->installEventFilter(this);
}

QStringList UrlListDrops::DroppedLines(const QMimeData& data) {
    QStringList lines;
    if (data.hasUrls()) {
        // A browser's link comes with its text too; the address list is the exact one.
        for (const QUrl& url : data.urls()) {
            if (IsListFile(url))
                AddLines(lines, app::LoadUrlListFile(url.toLocalFile(), app::ListEncoding::Ansi));
            else if (!url.isLocalFile() && url.isValid())
                lines.append(url.toString(QUrl::FullyEncoded));
        }
        return lines;
    }
    if (data.hasText())
        AddLines(lines,
                 data.text().replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'));
    return lines;
}

bool UrlListDrops::takes(const QMimeData* data) const {
    if (!data || m_editor->isReadOnly())
        return false;
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) {
            return IsListFile(url) || (!url.isLocalFile() && url.isValid());
        });
    }
    return data->hasText() && !data->text().trimmed().isEmpty();
}

bool UrlListDrops::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->source() == m_editor || drop->source() == m_editor->viewport())
            break; // the editor's own move of its text
        if (!takes(drop->mimeData())) {
            drop->ignore();
            return true;
        }
        // A copy: the place the data came from keeps it.
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (event->type() == QEvent::Drop)
            insertLines(DroppedLines(*drop->mimeData()), drop->position().toPoint());
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void UrlListDrops::insertLines(const QStringList& lines, const QPoint& at) {
    if (lines.isEmpty())
        return;
    QTextCursor cursor = m_editor->cursorForPosition(at);
    QString text = lines.join(u'\n') + u'\n';
    const bool belowLastLine =
        cursor.block() == m_editor->document()->lastBlock() && at.y() > m_editor->cursorRect(cursor).bottom();
    if (belowLastLine) {
        cursor.movePosition(QTextCursor::End);
        if (!cursor.block().text().isEmpty())
            text.prepend(u'\n');
    } else {
        cursor.movePosition(QTextCursor::StartOfBlock);
    }
    // One edit block: one change of the list and one step of Undo, like a paste.
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    m_editor->setTextCursor(cursor);
    m_editor->setFocus(Qt::OtherFocusReason);
}

} // namespace ornivex::ui
