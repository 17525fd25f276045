#pragma once

#include <QObject>

class QTextDocument;

namespace ornivex::app {
class UrlListModel;
}

namespace ornivex::ui {

// Reports every change of the URL list editor's text to the list model as the blocks it replaced, and
// puts list.txt's text into the editor at start-up.
class ListMirror final : public QObject {
    Q_OBJECT

public:
    ListMirror(QTextDocument* document, app::UrlListModel& model, QObject* parent = nullptr);

    // Start-up: reads list.txt into the editor, or keeps the editor's sample lines when there is none,
    // and keeps the file from then on.
    void restore(const QString& path);

private:
    void contentsChange(int position, int removed, int added);
    QStringList blockTexts(int first, int count) const;

    QTextDocument* m_document;
    app::UrlListModel& m_model;
    int m_blockCount;
};

} // namespace ornivex::ui
