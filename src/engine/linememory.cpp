#include "engine/linememory.h"

#include "engine/httpget.h"
#include "engine/savepath.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <sys/stat.h>

namespace ornivex::engine {

namespace {

// A name the record gives must stay a name in the folder: the store is a file the user can edit.
bool plainName(const QString& name) {
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(QLatin1Char('/')) &&
           !name.contains(QChar(0));
}

struct FileState {
    qint64 size = 0;
    qint64 mtimeNs = 0;
    nlink_t links = 0;
};

// A regular file, without following a symbolic link; nothing for anything else.
std::optional<FileState> regularFile(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileState{st.st_size, qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec, st.st_nlink};
}

qint64 regularFileSize(const QString& path) {
    const std::optional<FileState> file = regularFile(path);
    return file ? file->size : -1;
}

// A ".part" is continued or replaced only while it is as its transfer left it, and has no other name: one
// that something else appended to, edited or linked elsewhere is left alone. Of one whose transfer never
// ended (a crash, a kill) the size is unknown; the reply's validator and length are all that vouch then.
bool leftAsItWas(const QString& path, const PartEntry& entry) {
    const std::optional<FileState> file = regularFile(path);
    return file && file->links == 1 &&
           (entry.size < 0 || (file->size == entry.size && file->mtimeNs == entry.mtimeNs));
}

// An HTTP date (If-Modified-Since) of a modification time.
QByteArray httpDate(qint64 mtimeNs) {
    const QDateTime at = QDateTime::fromSecsSinceEpoch(mtimeNs / 1'000'000'000).toUTC();
    return QLocale::c().toString(at, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

// The target of a line whose file the server names: its file is not known before the reply.
bool namedByServer(const QString& target) {
    return target.startsWith(QLatin1StringView("server:"));
}

// Whether two sets of validators name one version: an ETag on both sides decides; else a
// Last-Modified on both sides.
std::optional<bool> sameVersion(const Validators& a, const Validators& b) {
    if (!a.etag.isEmpty() && !b.etag.isEmpty())
        return a.etag == b.etag;
    if (!a.lastModified.isEmpty() && !b.lastModified.isEmpty())
        return a.lastModified == b.lastModified;
    return std::nullopt;
}

} // namespace

LineMemory::LineMemory(std::shared_ptr<DownloadRecord> record, bool skipUnchanged, bool resume,
                       const QString& folder, const QString& url, const QString& targetName)
    : m_record(std::move(record)), m_skip(skipUnchanged), m_resume(resume), m_folder(folder), m_url(url),
      m_target(targetName) {
    if (m_record && !m_skip && !m_resume)
        m_record.reset();
    if (m_record)
        m_key = DownloadRecord::FolderKey(folder);
}

QString LineMemory::pathOf(const QString& name) const {
    return JoinSavePath(m_folder, name);
}

void LineMemory::recall() {
    m_earlier.reset();
    m_saved.reset();
    m_part.reset();
    m_byDate = false;
    m_notedPart = false;
    m_begun.reset();
    m_told = false;
    if (!m_record)
        return;
    m_earlier = m_record->file(m_key, m_url);
    if (m_skip && m_earlier && m_earlier->target == m_target && plainName(m_earlier->file) &&
        regularFileSize(pathOf(m_earlier->file)) == m_earlier->size)
        m_saved = m_earlier;
    m_part = m_record->part(m_key, m_url);
    if (m_part && !(plainName(m_part->part) && m_part->part.endsWith(QLatin1StringView(".part")) &&
                    leftAsItWas(pathOf(m_part->part), *m_part)))
        m_part.reset();
    // Without what earlier runs kept, a file already there would be saved again as a numbered copy. It is
    // asked about by its own date instead, as timestamping downloaders do: a 304 keeps it.
    if (m_skip && !m_earlier && m_record->forgot() && plainName(m_target) && !namedByServer(m_target))
        if (const std::optional<FileState> file = regularFile(pathOf(m_target))) {
            m_saved = FileEntry{m_target, m_target, {QByteArray(), httpDate(file->mtimeNs)}, file->size, {}};
            m_byDate = true;
        }
}

QString LineMemory::earlierPath() const {
    if (!m_earlier || !plainName(m_earlier->file) ||
        regularFileSize(pathOf(m_earlier->file)) != m_earlier->size)
        return {};
    return pathOf(m_earlier->file);
}

std::optional<QString> LineMemory::partPath() const {
    if (!m_part)
        return std::nullopt;
    return pathOf(m_part->part);
}

const PartEntry* LineMemory::continuable(qint64 partSize) const {
    const bool named =
        m_part && (m_part->validators.strongEtag() || !m_part->validators.lastModified.isEmpty());
    if (!m_resume || !named || !m_part->asSent || partSize <= 0 ||
        (m_part->size >= 0 && partSize != m_part->size))
        return nullptr;
    return &*m_part;
}

bool LineMemory::wantsHash(const BodyStart& start) const {
    return m_record && m_skip && start.offset == 0 && start.validators.empty();
}

bool LineMemory::sameAsSaved(const Validators& validators, const QByteArray& hash, qint64 size) const {
    return m_saved && validators.empty() && !hash.isEmpty() && hash == m_saved->hash && size == m_saved->size;
}

LineRecord::Change LineMemory::changeOf(const Validators& validators, const QByteArray& hash,
                                        qint64 size) const {
    if (!remembers())
        return LineRecord::Change::Unknown;
    if (!m_earlier)
        return LineRecord::Change::New;
    std::optional<bool> same = sameVersion(m_earlier->validators, validators);
    if (!same && !hash.isEmpty() && !m_earlier->hash.isEmpty())
        same = hash == m_earlier->hash;
    return same.value_or(false) && size == m_earlier->size ? LineRecord::Change::Unchanged
                                                           : LineRecord::Change::Changed;
}

void LineMemory::partBegun(const QString& transferPath, const BodyStart& start) {
    if (!m_record)
        return;
    m_begun = PartEntry{transferPath.mid(transferPath.lastIndexOf(QLatin1Char('/')) + 1),
                        start.validators,
                        start.asSent,
                        start.total,
                        -1,
                        0,
                        {}};
    m_told = false;
    m_noteAt = std::chrono::steady_clock::now() + DownloadRecord::kFlushDelay;
}

void LineMemory::piecesLeft(const std::vector<PieceRange>& missing) {
    if (m_begun)
        m_begun->pieces = missing;
}

void LineMemory::piecesGoingOn(const std::vector<PieceRange>& missing) {
    if (!m_begun || !m_told)
        return;
    m_begun->pieces = missing;
    m_record->notePart(m_key, m_url, *m_begun);
}

// Committed at once: from now on a kill leaves a ".part" that the next run knows.
void LineMemory::goingOn(qint64 received) {
    // A large body on a fast link may be half done before the moment is over.
    constexpr qint64 kNoteAfterBytes = 1 << 20;
    if (m_begun && !m_told && (received >= kNoteAfterBytes || std::chrono::steady_clock::now() >= m_noteAt)) {
        m_record->notePart(m_key, m_url, *m_begun, true);
        m_told = true;
        m_notedPart = true;
    }
}

void LineMemory::partLeft() {
    if (!m_begun)
        return;
    PartEntry left = *m_begun;
    if (const std::optional<FileState> file = regularFile(pathOf(left.part))) {
        left.size = file->size;
        left.mtimeNs = file->mtimeNs;
    }
    m_record->notePart(m_key, m_url, left);
    m_begun.reset();
    m_notedPart = true;
}

void LineMemory::KeepPart(DownloadRecord& record, const QString& folder, const QString& url,
                          const QString& partPath, const BodyStart& start,
                          const std::vector<PieceRange>& pieces) {
    PartEntry left{partPath.mid(partPath.lastIndexOf(QLatin1Char('/')) + 1),
                   start.validators,
                   start.asSent,
                   start.total,
                   -1,
                   0,
                   {}};
    left.pieces = pieces;
    const std::optional<FileState> file = regularFile(partPath);
    if (!file)
        return;
    left.size = file->size;
    left.mtimeNs = file->mtimeNs;
    record.notePart(DownloadRecord::FolderKey(folder), url, left);
}

void LineMemory::ForgetPart(DownloadRecord& record, const QString& folder, const QString& url) {
    record.forgetPart(DownloadRecord::FolderKey(folder), url);
}

void LineMemory::forgetPart() {
    if (m_record && (m_part || m_notedPart))
        m_record->forgetPart(m_key, m_url);
    m_part.reset();
    m_notedPart = false;
    m_begun.reset();
}

void LineMemory::noteKept() {
    if (m_byDate && remembers())
        m_record->noteFile(m_key, m_url, *m_saved);
}

void LineMemory::noteFile(const QString& finalPath, const Validators& validators, qint64 size,
                          const QByteArray& hash) {
    if (m_record)
        m_record->noteFile(
            m_key, m_url,
            {m_target, finalPath.mid(finalPath.lastIndexOf(QLatin1Char('/')) + 1), validators, size, hash});
}

} // namespace ornivex::engine
