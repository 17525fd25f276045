#include "ui/listmirror.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace ornivex::app {

ListMirror::ListMirror(QTextDocument* document, engine::UrlList& list, QObject* parent)
    : QObject(parent), m_document(document), m_list(list), m_blockCount(document->blockCount()) {
    m_list.setBlocks(blockTexts(0, m_blockCount));
    connect(document, &QTextDocument::contentsChange, this, &ListMirror::contentsChange);
}

ListMirror::~ListMirror() {
    if (m_kept)
        keep();
    // The writer finishes its last write before it goes.
}

void ListMirror::restore(const QString& path) {
    m_kept.emplace(path);
    m_writer = std::make_unique<ListFileWriter>(path, [this](const QString& message) {
        QMetaObject::invokeMethod(
            this, [this, message] { emit writeFailed(message); }, Qt::QueuedConnection);
    });
    const std::optional<QString> text = m_kept->Restore(blockTexts(0, m_blockCount));
    // Without a readable list.txt the sample lines stay, and nothing is written until the first change.
    if (!text)
        return;
    // The kept copy now holds the file's lines, not the editor's: compare all of them once.
    m_cleanHead = m_cleanTail = 0;
    m_document->setPlainText(*text);
    keep();
}

void ListMirror::flush() {
    if (!m_kept)
        return;
    keep();
    m_writer->waitUntilWritten();
}

std::optional<ListEncoding> ListMirror::encoding() const {
    if (!m_kept)
        return std::nullopt;
    return m_kept->encoding();
}

QStringList ListMirror::blockTexts(int first, int count) const {
    QStringList texts;
    texts.reserve(count);
    for (QTextBlock block = m_document->findBlockByNumber(first); block.isValid() && texts.size() < count;
         block = block.next())
        texts.append(block.text());
    return texts;
}

void ListMirror::contentsChange(int position, int removed, int added) {
    Q_UNUSED(removed);
    // Everything before position is unchanged, so the block that holds it has the same number before and
    // after the change; the added text ends in the last block the change touched, and every block after
    // that one is unchanged too.
    const int before = m_blockCount;
    const int after = m_document->blockCount();
    const int first = m_document->findBlock(position).blockNumber();
    const int end = std::clamp(position + added, 0, m_document->characterCount() - 1);
    const int last = std::max(first, m_document->findBlock(end).blockNumber());
    const int newBlocks = last - first + 1;
    const int oldBlocks = newBlocks + before - after;
    m_blockCount = after;
    if (first < 0 || oldBlocks < 1 || first + oldBlocks > before) {
        // A change that its report does not cover: take the whole text again.
        resync();
        return;
    }
    m_list.replaceBlocks(first, oldBlocks, blockTexts(first, newBlocks));

    m_cleanHead = std::min(m_cleanHead, first);
    m_cleanTail = std::min(m_cleanTail, after - last - 1);
    if (m_kept && !m_keepPosted) {
        m_keepPosted = true;
        QMetaObject::invokeMethod(this, &ListMirror::keep, Qt::QueuedConnection);
    }
}

void ListMirror::resync() {
    m_blockCount = m_document->blockCount();
    m_list.setBlocks(blockTexts(0, m_blockCount));
    m_cleanHead = m_cleanTail = 0;
    if (m_kept && !m_keepPosted) {
        m_keepPosted = true;
        QMetaObject::invokeMethod(this, &ListMirror::keep, Qt::QueuedConnection);
    }
}

// The kept copy catches up with every change since the last pass: the blocks between the unchanged
// ends are taken from the editor once, however many changes touched them.
void ListMirror::keep() {
    m_keepPosted = false;
    if (!m_kept)
        return;
    const int kept = int(m_kept->blockCount());
    const int now = m_document->blockCount();
    const int head = std::min({m_cleanHead, kept, now});
    const int tail = std::min({m_cleanTail, kept - head, now - head});
    if (kept - head - tail > 0 || now - head - tail > 0)
        m_kept->Replace(head, kept - head - tail, blockTexts(head, now - head - tail));
    m_cleanHead = m_cleanTail = INT_MAX;
    if (m_kept->unwritten())
        m_writer->submit(m_kept->TakeContents());
}

} // namespace ornivex::app
