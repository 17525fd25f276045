#include "app/urllistmodel.h"

#include <algorithm>

namespace ornivex::app {

UrlListModel::UrlListModel(QObject* parent) : QObject(parent) {
}

UrlListModel::~UrlListModel() {
    if (m_kept)
        keep();
    // The writer finishes its last write before it goes.
}

void UrlListModel::setBlocks(const QStringList& blocks) {
    m_lines.setBlocks(blocks);
    m_cleanHead = m_cleanTail = 0;
    changed();
}

void UrlListModel::replaceBlocks(qsizetype first, qsizetype removed, const QStringList& blocks) {
    const qsizetype before = m_lines.blockCount();
    m_lines.replaceBlocks(first, removed, blocks);
    m_cleanHead = std::min(m_cleanHead, first);
    m_cleanTail = std::min(m_cleanTail, before - first - removed);
    changed();
}

std::optional<QString> UrlListModel::restore(const QString& path) {
    m_kept.emplace(path);
    m_writer = std::make_unique<ListFileWriter>(path, [this](const QString& message) {
        QMetaObject::invokeMethod(
            this, [this, message] { emit writeFailed(message); }, Qt::QueuedConnection);
    });
    std::optional<QString> text = m_kept->Restore(m_lines.blocks(0, m_lines.blockCount()));
    // The kept copy now holds the file's lines, not the editor's: compare all of them once.
    if (text)
        m_cleanHead = m_cleanTail = 0;
    return text;
}

void UrlListModel::flush() {
    if (!m_kept)
        return;
    keep();
    m_writer->waitUntilWritten();
}

void UrlListModel::changed() {
    if (m_kept && !m_keepPosted) {
        m_keepPosted = true;
        QMetaObject::invokeMethod(this, &UrlListModel::keep, Qt::QueuedConnection);
    }
}

// The kept copy catches up with every change since the last pass: the blocks between the unchanged
// ends are taken once, however many changes touched them.
void UrlListModel::keep() {
    m_keepPosted = false;
    if (!m_kept)
        return;
    const qsizetype kept = m_kept->blockCount();
    const qsizetype now = m_lines.blockCount();
    const qsizetype head = std::min({m_cleanHead, kept, now});
    const qsizetype tail = std::min({m_cleanTail, kept - head, now - head});
    if (kept - head - tail > 0 || now - head - tail > 0)
        m_kept->Replace(head, kept - head - tail, m_lines.blocks(head, now - head - tail));
    m_cleanHead = m_cleanTail = LLONG_MAX;
    if (m_kept->unwritten())
        m_writer->submit(m_kept->TakeContents());
}

} // namespace ornivex::app
