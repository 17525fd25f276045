/*
 * Cuts a file's length into half-open byte ranges and turns such ranges into text and back, where
 * reading accepts only ordered, non-empty ranges within the total.
 */
#include "engine/piecerange.h"

#include <QList>

namespace ornivex::engine {

std::vector<PieceRange> SplitEvenly(qint64 total, int n) {
    std::vector<PieceRange> ranges;
    if (total <= 0 || n <= 0)
        return ranges;
    // Each end uses the formula of the next start, so no byte is skipped or shared: 10 in 3 gives
    // 0-3, 3-6, 6-10.
    for (int i = 0; i < n; ++i)
        ranges.push_back({total * i / n, total * (i + 1) / n});
    return ranges;
}

QByteArray PiecesText(const std::vector<PieceRange>& pieces) {
    QByteArray text;
    for (const PieceRange& p : pieces) {
        if (!text.isEmpty())
            text += ',';
        text += QByteArray::number(p.from) + '-' + QByteArray::number(p.to);
    }
    return text;
}

std::vector<PieceRange> ParsePieces(const QByteArray& text, qint64 total) {
    std::vector<PieceRange> pieces;
    if (text.isEmpty() || total <= 0)
        return pieces;
    qint64 last = 0;
    for (const QByteArray& item : text.split(',')) {
        const qsizetype dash = item.indexOf('-');
        bool fromOk = false, toOk = false;
        const qint64 from = item.left(dash).toLongLong(&fromOk);
        const qint64 to = item.mid(dash + 1).toLongLong(&toOk);
        // A dash at 0 means an empty or negative start; touching ranges pass, since from may equal
        // last.
        if (dash <= 0 || !fromOk || !toOk || from < last || from >= to || to > total)
            return {};
        pieces.push_back({from, to});
        last = to;
    }
    return pieces;
}

} // namespace ornivex::engine
