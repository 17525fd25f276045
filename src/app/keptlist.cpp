#include "app/keptlist.h"

#include "app/atomicfile.h"
#include "app/fileerror.h"

#include <QFile>

namespace ornivex::app {

KeptList::KeptList(QString path, QStringConverter::Encoding ansi) : m_path(std::move(path)), m_ansi(ansi) {
}

std::optional<QString> KeptList::Restore() {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    DetectedText detected = DecodeDetectingMark(bytes, m_ansi);
    m_encoding = detected.encoding;
    ToLfBreaks(detected.text, true);
    return std::move(detected.text);
}

void KeptList::Keep(QStringView editorText) {
    ListEncoding encoding = m_encoding;
    bool lossless = true;
    EncodeWithCrLf(editorText, encoding, m_ansi, true, m_bytes, &lossless);
    if (!lossless && encoding == ListEncoding::Ansi && !AnsiIsUtf8(m_ansi)) {
        // The locale's encoding cannot hold every character: keep them all, in UTF-8 with its mark.
        encoding = ListEncoding::Utf8;
        EncodeWithCrLf(editorText, encoding, m_ansi, true, m_bytes);
    }
    // No flush to disk: this runs on every keystroke, and a flush can stall the window for tens of
    // milliseconds on a busy disk. The rename alone already guarantees that a crash of the program leaves
    // the old or the new list, never a cut one; after a power loss, ext4 and the other common file
    // systems write the data of a file renamed over another before the rename itself.
    const QString error = ReplaceFile(m_path, m_bytes, SyncToDisk::No);
    if (!error.isEmpty())
        throw FileError(QStringLiteral("Cannot create file \"%1\". %2").arg(m_path, error));
    m_encoding = encoding;
    // Give back the memory of a list that has become much shorter.
    if (m_bytes.capacity() > 8 * m_bytes.size() + (1 << 20))
        m_bytes.squeeze();
}

void KeptList::Keep(const QStringList& lines) {
    if (lines.isEmpty())
        return Keep(QStringView());
    QString text = lines.join(u'\n');
    text += u'\n'; // so that an empty last line stays a line
    Keep(text);
}

} // namespace ornivex::app
