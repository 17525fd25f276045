#include "app/keptlist.h"

#include "app/atomicfile.h"
#include "text/replacerange.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace ornivex::app {

namespace {

// Renames the file to the first free "<name>.unreadable[.N]".
void MoveAside(const QString& path) {
    QString aside = path + QStringLiteral(".unreadable");
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = path + QStringLiteral(".unreadable.%1").arg(n);
    QFile::rename(path, aside);
}

} // namespace

void ListFileContents::build(QByteArray& out) const {
    qsizetype size = mark.size();
    for (const QByteArray& block : blocks)
        size += block.size() + lineBreak.size();
    out.resize(size);
    char* p = std::copy(mark.cbegin(), mark.cend(), out.data());
    const qsizetype lines = blocks.size() - (blocks.isEmpty() || !blocks.constLast().isEmpty() ? 0 : 1);
    for (qsizetype i = 0; i < lines; ++i) {
        p = std::copy(blocks[i].cbegin(), blocks[i].cend(), p);
        p = std::copy(lineBreak.cbegin(), lineBreak.cend(), p);
    }
    out.truncate(p - out.constData());
}

QString CannotCreateFile(const QString& path, const QString& reason) {
    return QCoreApplication::translate("FileError", "Cannot create file \"%1\". %2").arg(path, reason);
}

KeptList::KeptList(QString path, QStringConverter::Encoding ansi)
    : m_path(std::move(path)), m_ansi(ansi), m_codec(ListEncoding::Ansi, ansi) {
}

std::optional<QString> KeptList::Restore(const QStringList& editorBlocks) {
    RemoveLeftoverTempFiles(m_path);
    QFile file(m_path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        file.close();
        // The user's list must not be replaced by the sample at the first change: it moves aside.
        if (QFileInfo(m_path).isFile())
            MoveAside(m_path);
        m_blocks.clear();
        for (const QString& block : editorBlocks)
            m_blocks.append(encode(block));
        if (m_blocks.isEmpty())
            m_blocks.append(QByteArray());
        m_unwritten = false;
        return std::nullopt;
    }

    ListFile read = SplitListFile(bytes, ListEncoding::Ansi, m_ansi, true);
    m_codec = LineCodec(read.encoding, m_ansi);
    m_blocks = std::move(read.lines);
    // Each line followed by "\n": a file that ends with a break already has the empty last block.
    QString text = JoinDecoded(m_codec, m_blocks);
    if (!m_blocks.constLast().isEmpty()) {
        text += u'\n';
        m_blocks.append(QByteArray());
    }
    // Written back only when the editor's copy would differ from the file (other breaks than CR LF, no
    // break after the last line).
    QByteArray kept;
    ListFileContents{m_codec.mark().toByteArray(), m_codec.lineBreak(), m_blocks}.build(kept);
    m_unwritten = kept != bytes;
    return text;
}

QByteArray KeptList::encode(QStringView text) {
    if (std::optional<QByteArray> bytes = m_codec.encode(text))
        return *std::move(bytes);
    // ANSI cannot hold a character: everything to UTF-8 with its mark, which holds them all.
    switchToUtf8();
    return *m_codec.encode(text);
}

void KeptList::switchToUtf8() {
    LineCodec utf8(ListEncoding::Utf8, m_ansi);
    for (QByteArray& block : m_blocks)
        block = *utf8.encode(m_codec.decode(block));
    m_codec = std::move(utf8);
    m_unwritten = true;
}

void KeptList::Replace(qsizetype first, qsizetype removed, const QStringList& blocks) {
    first = std::clamp<qsizetype>(first, 0, m_blocks.size());
    removed = std::clamp<qsizetype>(removed, 0, m_blocks.size() - first);
    const qsizetype added = blocks.size();

    // The bytes of the new blocks: kept where the text is the old one's.
    QList<QByteArray> bytes(added);
    QList<bool> kept(added, false);
    const qsizetype matchable = std::min(removed, added);
    qsizetype head = 0;
    for (; head < matchable && m_codec.decode(m_blocks.at(first + head)) == blocks[head]; ++head) {
        bytes[head] = m_blocks.at(first + head);
        kept[head] = true;
    }
    for (qsizetype tail = 1; tail <= matchable - head; ++tail) {
        const QByteArray& old = m_blocks.at(first + removed - tail);
        if (m_codec.decode(old) != blocks[added - tail])
            break;
        bytes[added - tail] = old;
        kept[added - tail] = true;
    }
    bool changed = added != removed;
    const ListEncoding before = m_codec.encoding();
    for (qsizetype i = 0; i < added; ++i) {
        if (!kept[i]) {
            bytes[i] = encode(blocks[i]);
            changed = true;
        }
    }
    // A character that ANSI cannot hold turned the file to UTF-8: the new blocks follow it too.
    if (m_codec.encoding() != before)
        for (qsizetype i = 0; i < added; ++i)
            bytes[i] = *m_codec.encode(blocks[i]);

    text::ReplaceRange(m_blocks, first, removed, std::move(bytes));
    if (m_blocks.isEmpty())
        m_blocks.append(QByteArray());
    m_unwritten = m_unwritten || changed;
}

ListFileContents KeptList::TakeContents() {
    m_unwritten = false;
    return {m_codec.mark().toByteArray(), m_codec.lineBreak(), m_blocks};
}

} // namespace ornivex::app
