/*
 * Keeps the blocks behind a shared mutex: readers copy out under a shared lock, changes are made
 * under an exclusive one. The setters turn their input into blocks and end in replaceAll, while
 * replaceBlocks edits a range in place. Both release the lock before they call the follower, which
 * can therefore read the list itself.
 */
#include "engine/urllist.h"

#include "text/replacerange.h"

#include <algorithm>
#include <utility>

namespace ornivex::engine {

void UrlList::setLines(QStringList lines) {
    // The extra empty block stands for the last entry's line break: {"a", ""} is kept as "a", "",
    // "" and counts as two lines.
    lines.append(QString());
    replaceAll(std::move(lines));
}

void UrlList::setBlocks(QStringList blocks) {
    if (blocks.isEmpty())
        blocks.append(QString());
    replaceAll(std::move(blocks));
}

void UrlList::setText(const QString& text) {
    QStringList blocks;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            // In "a\r\nb" the CR at 1 closes "a", its LF is skipped and start becomes 3, which
            // leaves "b" for the append after the loop.
            blocks.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    blocks.append(text.mid(start));
    replaceAll(std::move(blocks));
}

void UrlList::replaceAll(QStringList blocks) {
    std::unique_lock lock(m_mutex);
    QStringList old = std::exchange(m_blocks, std::move(blocks));
    const QStringList now = m_blocks;
    lock.unlock();
    if (m_follower)
        m_follower(old, now);
}

void UrlList::replaceBlocks(qsizetype first, qsizetype removed, const QStringList& blocks) {
    std::unique_lock lock(m_mutex);
    first = std::clamp<qsizetype>(first, 0, m_blocks.size());
    // Needs first already clamped: with 5 blocks, first 4 and removed 3, one block goes.
    removed = std::clamp<qsizetype>(removed, 0, m_blocks.size() - first);
    // Only the blocks the change touched are copied for the follower.
    const QStringList went = m_follower ? m_blocks.mid(first, removed) : QStringList();
    text::ReplaceRange(m_blocks, first, removed, blocks);
    // The list must keep one block, since lineCount() reads the last; the follower is told of the
    // added one too, so its count stays equal.
    const bool emptied = m_blocks.isEmpty();
    if (emptied)
        m_blocks.append(QString());
    lock.unlock();
    if (m_follower)
        m_follower(went, emptied ? blocks + QStringList{QString()} : blocks);
}

void UrlList::follow(BlocksChanged follower) {
    m_follower = std::move(follower);
    std::shared_lock lock(m_mutex);
    const QStringList now = m_blocks;
    lock.unlock();
    if (m_follower)
        m_follower({}, now);
}

QStringList UrlList::lines() const {
    std::shared_lock lock(m_mutex);
    // lineCount() takes no lock itself; count() here would lock the mutex a second time.
    return m_blocks.first(lineCount());
}

QStringList UrlList::blocks(qsizetype first, qsizetype count) const {
    std::shared_lock lock(m_mutex);
    first = std::clamp<qsizetype>(first, 0, m_blocks.size());
    return m_blocks.mid(first, std::clamp<qsizetype>(count, 0, m_blocks.size() - first));
}

} // namespace ornivex::engine
