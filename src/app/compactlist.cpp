#include "app/compactlist.h"

#include "app/listtext.h"
#include "text/linebreaks.h"
#include "text/marks.h"

#include <QUtf8StringView>

namespace ornivex::app {

using text::kUtf8Mark;

void CompactList::assign(QByteArray bytes, QStringConverter::Encoding ansi) {
    m_starts.clear();
    m_ends.clear();
    const bool marked = bytes.startsWith(kUtf8Mark);
    const QByteArrayView body = QByteArrayView(bytes).sliced(marked ? kUtf8Mark.size() : 0);
    if ((marked || (AnsiIsUtf8(ansi) && !bytes.startsWith(text::kUtf16LEMark) &&
                    !bytes.startsWith(text::kUtf16BEMark))) &&
        QUtf8StringView(body).isValidUtf8()) {
        // The common case keeps the file's own bytes: no second copy of a large list.
        if (marked)
            bytes.remove(0, kUtf8Mark.size());
        m_utf8 = std::move(bytes);
    } else {
        m_utf8 = DecodeDetectingMark(bytes, ansi).text.toUtf8();
        bytes = QByteArray();
    }

    // The editor's blocks: CR LF, LF or a lone CR ends a line; a last block that is empty is no line.
    const qsizetype size = m_utf8.size();
    text::SplitAtBreaks(QByteArrayView(m_utf8), '\r', '\n', [&](qsizetype begin, qsizetype length) {
        if (begin == size)
            return;
        m_starts.push_back(begin);
        m_ends.push_back(begin + length);
    });
}

QByteArrayView CompactList::bytesOf(qsizetype index) const {
    return QByteArrayView(m_utf8).sliced(m_starts[size_t(index)],
                                         m_ends[size_t(index)] - m_starts[size_t(index)]);
}

std::optional<QString> CompactList::line(qsizetype index) const {
    if (index < 0 || index >= count())
        return std::nullopt;
    return QString::fromUtf8(bytesOf(index));
}

bool CompactList::blank(qsizetype index) const {
    if (index < 0 || index >= count())
        return true;
    // In UTF-8 every byte of a character above U+0020 is above 0x20.
    for (const char c : bytesOf(index))
        if (uchar(c) > 32)
            return false;
    return true;
}

} // namespace ornivex::app
