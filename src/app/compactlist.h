#pragma once

#include "engine/linesource.h"

#include <QByteArray>
#include <QStringConverter>
#include <vector>

namespace ornivex::app {

// A list file held as its UTF-8 bytes and the offsets of its lines, for a run of the command line: a
// million lines cost little more than the file, where a list of QStrings costs several times that. The
// lines and their breaks are those the window's URL list would show for the same file.
class CompactList final : public engine::LineSource {
public:
    // The bytes of a list file: a UTF-8 or UTF-16 mark chooses the encoding, otherwise ansi.
    void assign(QByteArray bytes, QStringConverter::Encoding ansi);

    qsizetype count() const override { return qsizetype(m_starts.size()); }
    std::optional<QString> line(qsizetype index) const override;
    // Whether a line holds nothing but spaces and control characters (a run skips it).
    bool blank(qsizetype index) const;

private:
    QByteArrayView bytesOf(qsizetype index) const;

    QByteArray m_utf8;
    std::vector<qsizetype> m_starts; // where each line begins; it ends at its break
    std::vector<qsizetype> m_ends;
};

} // namespace ornivex::app
