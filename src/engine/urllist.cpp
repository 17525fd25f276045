#include "engine/urllist.h"

#include "text/replacerange.h"

namespace ornivex::engine {

void UrlList::setLines(QStringList lines) {
    lines.append(QString());
    std::unique_lock lock(m_mutex);
    m_blocks = std::move(lines);
}

void UrlList::setBlocks(QStringList blocks) {
    if (blocks.isEmpty())
        blocks.append(QString());
    std::unique_lock lock(m_mutex);
    m_blocks = std::move(blocks);
}

void UrlList::setText(const QString& text) {
    QStringList blocks;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            blocks.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    blocks.append(text.mid(start));
    std::unique_lock lock(m_mutex);
    m_blocks = std::move(blocks);
}

void UrlList::replaceBlocks(qsizetype first, qsizetype removed, const QStringList& blocks) {
    std::unique_lock lock(m_mutex);
    text::ReplaceRange(m_blocks, first, removed, blocks);
    if (m_blocks.isEmpty())
        m_blocks.append(QString());
}

QStringList UrlList::lines() const {
    std::shared_lock lock(m_mutex);
    return m_blocks.first(lineCount());
}

} // namespace ornivex::engine
