#pragma once

#include "app/keptlist.h"
#include "app/listwriter.h"
#include "engine/urllist.h"

#include <QObject>
#include <climits>
#include <memory>
#include <optional>

class QTextDocument;

namespace ornivex::app {

// Keeps the URL list editor's text where others need it: in the run's UrlList at once on every change,
// and in list.txt once per pass of the event loop, written on a thread of its own. Each change costs only
// the lines it touched, so typing in a list of hundreds of thousands of lines stays as quick as in a
// short one.
class ListMirror final : public QObject {
    Q_OBJECT

public:
    ListMirror(QTextDocument* document, engine::UrlList& list, QObject* parent = nullptr);
    // Writes what is still pending.
    ~ListMirror() override;

    // Start-up: reads list.txt into the editor, or keeps the editor's sample lines when there is none,
    // and keeps the file from then on.
    void restore(const QString& path);

    // Brings list.txt up to the editor's text now and waits until it is written.
    void flush();

    // The encoding list.txt is written in; nothing before restore().
    std::optional<ListEncoding> encoding() const;

signals:
    // list.txt could not be written; the text is meant for the standard error box.
    void writeFailed(const QString& message);

private:
    void contentsChange(int position, int removed, int added);
    QStringList blockTexts(int first, int count) const;
    void resync();
    void keep();

    QTextDocument* m_document;
    engine::UrlList& m_list;
    int m_blockCount;
    std::optional<KeptList> m_kept;
    std::unique_ptr<ListFileWriter> m_writer;
    // The blocks at either end of the document that the kept copy still holds unchanged.
    int m_cleanHead = INT_MAX;
    int m_cleanTail = INT_MAX;
    bool m_keepPosted = false;
};

} // namespace ornivex::app
