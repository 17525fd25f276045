#pragma once

#include "app/keptlist.h"
#include "app/listwriter.h"
#include "engine/urllist.h"
#include "grabber/listedlines.h"

#include <QObject>
#include <climits>
#include <memory>
#include <optional>

namespace ornivex::app {

// The URL list: the lines runs read, and list.txt. The editor reports each change of its text here as
// the blocks it replaced; the run's lines follow at once, and list.txt once per pass of the event loop,
// written on a thread of its own. Each change costs only the lines it touched, so typing in a list of
// hundreds of thousands of lines stays as quick as in a short one.
class UrlListModel final : public QObject {
    Q_OBJECT

public:
    explicit UrlListModel(QObject* parent = nullptr);
    // Writes what is still pending.
    ~UrlListModel() override;

    const engine::UrlList& lines() const { return m_lines; }
    // The duplicate test of grabbed values, which follows every change of the lines.
    grabber::ListedLines& listed() { return m_listed; }

    // All of the editor's blocks, before list.txt is kept (the sample lines) or after a change that its
    // report did not cover.
    void setBlocks(const QStringList& blocks);
    // The editor's blocks [first, first + removed) became `blocks`.
    void replaceBlocks(qsizetype first, qsizetype removed, const QStringList& blocks);

    // Start-up: list.txt's text for the editor, or nothing when there is none (the editor's lines stay,
    // and nothing is written until they change). Either way the file is kept from then on; the editor
    // puts the text in as a change like any other.
    std::optional<QString> restore(const QString& path);

    // Brings the kept copy up to the lines now, and hands list.txt to its writer when that changed it.
    void keep();
    // keep(), then waits until list.txt is written.
    void flush();

signals:
    // list.txt could not be written; the text is meant for the standard error box.
    void writeFailed(const QString& message);

private:
    void changed();

    engine::UrlList m_lines;
    grabber::ListedLines m_listed{m_lines};
    std::optional<KeptList> m_kept;
    std::unique_ptr<ListFileWriter> m_writer;
    // The blocks at either end that the kept copy still holds unchanged.
    qsizetype m_cleanHead = LLONG_MAX;
    qsizetype m_cleanTail = LLONG_MAX;
    bool m_keepPosted = false;
};

} // namespace ornivex::app
