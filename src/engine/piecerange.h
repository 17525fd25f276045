#pragma once

#include <QByteArray>
#include <vector>

namespace ornivex::engine {

// A stretch of a file still to fetch: [from, to).
struct PieceRange {
    qint64 from = 0;
    qint64 to = 0;
    friend bool operator==(const PieceRange&, const PieceRange&) = default;
};

// [0, total) cut into n ranges of nearly the same length.
std::vector<PieceRange> SplitEvenly(qint64 total, int n);

// The ranges as the record keeps them, "FROM-TO,FROM-TO"; empty for none. ParsePieces gives nothing for a
// text it cannot read whole, or whose ranges do not lie in order inside a file of total bytes.
QByteArray PiecesText(const std::vector<PieceRange>& pieces);
std::vector<PieceRange> ParsePieces(const QByteArray& text, qint64 total);

} // namespace ornivex::engine
