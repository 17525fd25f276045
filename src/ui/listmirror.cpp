#include "ui/listmirror.h"

#include "app/urllistmodel.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace ornivex::ui {

ListMirror::ListMirror(QTextDocument* document, app::UrlListModel& model, QObject* parent)
    : QObject(parent), m_document(document), m_model(model), m_blockCount(document->blockCount()) {
    m_model.setBlocks(blockTexts(0, m_blockCount));
    connect(document, &QTextDocument::contentsChange, this, &ListMirror::contentsChange);
}

void ListMirror::restore(const QString& path) {
    const std::optional<QString> text = m_model.restore(path);
    // Without a readable list.txt the sample lines stay, and nothing is written until the first change.
    if (!text)
        return;
    m_document->setPlainText(*text);
    m_model.keep();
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
        m_model.setBlocks(blockTexts(0, after));
        return;
    }
    m_model.replaceBlocks(first, oldBlocks, blockTexts(first, newBlocks));
}

} // namespace ornivex::ui
