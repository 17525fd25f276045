#pragma once

#include <QObject>
#include <QStringList>

class QMimeData;
class QPlainTextEdit;
class QPoint;

namespace ornivex::ui {

// Drops on the URL list editor: links, URL lists (text/uri-list) and text become lines of the list, put
// in before the line under the pointer (at the end below the last line), as one edit of the editor, so
// that Undo takes them back and list.txt follows as after a paste. A dropped local .txt file is a list:
// its lines go in (read as "Load URL List..." reads "ANSI"); other local files are not addresses and are
// refused. A drag that starts in the editor itself is the editor's own move of text.
class UrlListDrops final : public QObject {
public:
    explicit UrlListDrops(QPlainTextEdit* editor);

    // What a drop of data adds: one value per line, blank lines left out.
    static QStringList DroppedLines(const QMimeData& data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool takes(const QMimeData* data) const;
    void insertLines(const QStringList& lines, const QPoint& at);

    QPlainTextEdit* m_editor;
};

} // namespace ornivex::ui
