#include "app/compactlist.h"

#include "app/listtext.h"

#include <QUtf8StringView>

namespace ornivex::app {

namespace {

constexpr QByteArrayView kUtf8Mark("\xEF\xBB\xBF");

} // namespace

void CompactList::assign(QByteArray bytes, QStringConverter::Encoding ansi) {
    m_starts.clear();
    m_ends.clear();
    const bool marked = bytes.startsWith(kUtf8Mark);
    const QByteArrayView body = QByteArrayView(bytes).sliced(marked ? kUtf8Mark.size() : 0);
    if ((marked || (AnsiIsUtf8(ansi) && !bytes.startsWith("\xFF\xFE") && !bytes.startsWith("\xFE\xFF"))) &&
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
    const char* data = m_utf8.constData();
    const qsizetype size = m_utf8.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] != '\n' && data[i] != '\r')
            continue;
        m_starts.push_back(start);
        m_ends.push_back(i);
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size) {
        m_starts.push_back(start);
        m_ends.push_back(size);
    }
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
