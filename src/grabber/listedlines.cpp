/*
 * Counts how many blocks of the URL list hold each text, from the changes the list reports, so a
 * duplicate test is a hash lookup. Values accepted by take() sit in a waiting set until arrived()
 * or dropWaiting() releases them; until then they are refused as duplicates.
 */
#include "grabber/listedlines.h"

namespace ornivex::grabber {

ListedLines::ListedLines(engine::UrlList& list) : m_list(list), m_counts(std::make_shared<Counts>()) {
    list.follow(
        [weak = std::weak_ptr<Counts>(m_counts)](const QStringList& removed, const QStringList& added) {
            const std::shared_ptr<Counts> counts = weak.lock();
            if (!counts)
                return;
            // A text held by three blocks that loses one stays listed with 2; its entry goes only
            // at 0.
            for (const QString& block : removed)
                if (auto it = counts->blocks.find(block); it != counts->blocks.end() && --*it == 0)
                    counts->blocks.erase(it);
            for (const QString& block : added)
                ++counts->blocks[block];
            counts->total += added.size() - removed.size();
        });
}

QStringList ListedLines::take(const QStringList& values) {
    QStringList fresh;
    for (const QString& value : values) {
        if (listed(value) || m_waiting.contains(value))
            continue;
        // Entered at once, so a repeat in the same batch is refused: a, b, a yields a, b.
        m_waiting.insert(value);
        fresh.append(value);
    }
    return fresh;
}

void ListedLines::arrived(const QStringList& values) {
    for (const QString& value : values)
        m_waiting.remove(value);
}

void ListedLines::dropWaiting() {
    m_waiting.clear();
}

bool ListedLines::listed(const QString& value) const {
    qsizetype blocks = m_counts->blocks.value(value);
    // An empty last block is no line: the text ended with a line break.
    if (value.isEmpty() && blocks > 0 && m_list.count() < m_counts->total)
        --blocks;
    return blocks > 0;
}

} // namespace ornivex::grabber
