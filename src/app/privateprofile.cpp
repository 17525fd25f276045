/*
 * Reads and rewrites single values in the bytes of an INI file held in memory; nothing here
 * touches the disk or keeps state between calls. Both public functions walk the text with
 * ForEachLine, while SectionName and KeyEntry tell what a trimmed line is. The reader stops at the
 * first match and decodes it. The writer only notes byte offsets during its walk, then joins
 * untouched slices of the input around one new line.
 */
#include "app/privateprofile.h"

#include "text/marks.h"

namespace ornivex::app {

namespace {

// Byte offsets into the whole file, so that the writer can cut around a line. In "a=1\r\nb=2" the
// first line has begin 0, end 3 and next 5.
struct Line {
    qsizetype begin;
    qsizetype end;  // before the line break
    qsizetype next; // after the line break
};

// Calls visit(line, text) for every line until visit returns false.
template <typename Visit> void ForEachLine(QByteArrayView file, Visit visit) {
    qsizetype begin = 0;
    while (begin < file.size()) {
        qsizetype next = file.indexOf('\n', begin);
        next = next < 0 ? file.size() : next + 1;
        qsizetype end = next;
        if (end > begin && file[end - 1] == '\n')
            --end;
        if (end > begin && file[end - 1] == '\r')
            --end;
        QByteArrayView text = file.sliced(begin, end - begin);
        // Only the visited text loses the mark; the offsets still cover it, so a rewritten file
        // keeps it.
        if (begin == 0)
            text = text::WithoutUtf8Mark(text);
        if (!visit(Line{begin, end, next}, text.trimmed()))
            return;
        begin = next;
    }
}

bool SameName(QByteArrayView a, QByteArrayView b) {
    return qstrnicmp(a.data(), a.size(), b.data(), b.size()) == 0;
}

// The name of a "[section]" line, or nothing for any other line.
std::optional<QByteArrayView> SectionName(QByteArrayView trimmed) {
    // Text after the closing bracket is ignored and a missing bracket is tolerated: "[ Settings ]
    // x" and "[Settings" both give "Settings".
    if (!trimmed.startsWith('['))
        return std::nullopt;
    QByteArrayView name = trimmed.sliced(1);
    const qsizetype close = name.indexOf(']');
    if (close >= 0)
        name = name.first(close);
    return name.trimmed();
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

struct Entry {
    QByteArrayView key;
    QByteArrayView value;
};

std::optional<Entry> KeyEntry(QByteArrayView trimmed) {
    // The first equals sign splits the line, so "a=b=c" has the key "a" and the value "b=c".
    const qsizetype equals = trimmed.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    QByteArrayView value = trimmed.sliced(equals + 1).trimmed();
    // One pair is taken off at most, and the length check keeps a lone quote from counting as both
    // ends.
    if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return Entry{trimmed.first(equals).trimmed(), value};
}

// What the key's line would read back with: line breaks cannot be stored in one line, and blanks at
// either end or a quoted value need quotes of their own to survive reading.
QByteArray StoredValue(const QString& value) {
    QByteArray bytes = value.toUtf8();
    bytes.replace('\r', ' ').replace('\n', ' ');
    const bool blankEnds = bytes.trimmed().size() != bytes.size();
    const bool quoted = bytes.size() >= 2 && IsQuote(bytes.front()) && bytes.back() == bytes.front();
    // The added pair is the one KeyEntry takes off again: the value "a", quotes included, is
    // stored with doubled quotes and reads back with its own.
    if (blankEnds || quoted)
        bytes = '"' + bytes + '"';
    return bytes;
}

} // namespace

std::optional<QString> ProfileValue(QByteArrayView file, QByteArrayView section, QByteArrayView key) {
    std::optional<QString> found;
    bool inSection = false;
    bool sectionSeen = false;
    ForEachLine(file, [&](const Line&, QByteArrayView text) {
        if (auto name = SectionName(text)) {
            // A header after the matching section ends the search, so a later section of the same
            // name is not consulted.
            if (sectionSeen)
                return false;
            inSection = SameName(*name, section);
            sectionSeen = inSection;
            return true;
        }
        if (inSection) {
            if (auto entry = KeyEntry(text); entry && SameName(entry->key, key)) {
                found = QString::fromUtf8(entry->value);
                return false;
            }
        }
        return true;
    });
    return found;
}

QByteArray WithProfileValue(QByteArrayView file, QByteArrayView section, QByteArrayView key,
                            const QString& value) {
    const qsizetype firstBreak = file.indexOf('\n');
    // The check for a break above 0 also covers a file without any line feed, where the index is
    // -1.
    const QByteArrayView eol = firstBreak > 0 && file[firstBreak - 1] == '\r' ? "\r\n" : "\n";
    const QByteArray keyLine = key.toByteArray() + '=' + StoredValue(value);

    std::optional<Line> keyAt;
    std::optional<Line> sectionEnd; // the section's last line that is not blank
    bool inSection = false;
    ForEachLine(file, [&](const Line& line, QByteArrayView text) {
        if (auto name = SectionName(text)) {
            // A set sectionEnd also means that the section was found, so the next header ends the
            // walk.
            if (sectionEnd)
                return false;
            inSection = SameName(*name, section);
            // Starting at the header itself gives a section without entries a place for its first
            // key.
            if (inSection)
                sectionEnd = line;
            return true;
        }
        if (!inSection)
            return true;
        if (auto entry = KeyEntry(text); entry && SameName(entry->key, key)) {
            keyAt = line;
            return false;
        }
        // Blank lines do not move the end, so a new key goes above the gap before the next
        // section: adding y to "[A]\nx=1\n\n[B]" puts it right below x=1.
        if (!text.isEmpty())
            sectionEnd = line;
        return true;
    });

    QByteArray result;
    result.reserve(file.size() + keyLine.size() + 16 + section.size());
    if (keyAt) {
        // The copy resumes at end, not next, so the replaced line keeps the line break it had.
        result.append(file.first(keyAt->begin)).append(keyLine).append(file.sliced(keyAt->end));
    } else if (sectionEnd) {
        // Only a line feed ends a line; a lone CR at the end of the file does not.
        const bool terminated = file[sectionEnd->next - 1] == '\n';
        result.append(file.first(sectionEnd->next));
        if (!terminated)
            result.append(eol);
        result.append(keyLine).append(eol).append(file.sliced(sectionEnd->next));
    } else {
        result.append(file);
        if (!file.isEmpty() && !file.endsWith('\n'))
            result.append(eol);
        result.append('[').append(section).append(']').append(eol).append(keyLine).append(eol);
    }
    return result;
}

} // namespace ornivex::app
