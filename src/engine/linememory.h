#pragma once

#include "engine/downloadrecord.h"
#include "engine/runreport.h"

#include <QString>
#include <chrono>
#include <optional>

namespace ornivex::engine {

struct BodyStart;

// What the record of downloads tells one line of a run, and what the line tells it back. Without a
// record (both options off, or none could be opened) it knows nothing and keeps nothing, and the line is
// fetched exactly as if there were no record; but with "Skip Unchanged Files" and a record that could
// not be used, the file under the line's own name is asked about by its date, as if it were the saved one.
class LineMemory {
public:
    LineMemory(std::shared_ptr<DownloadRecord> record, bool skipUnchanged, bool resume, const QString& folder,
               const QString& url, const QString& targetName);

    bool active() const { return m_record != nullptr; }
    // Whether the record answers: a ".part" the line leaves will be found again by its next attempt.
    bool remembers() const { return m_record && m_record->usable(); }

    // Looks the line up again; done before each attempt.
    void recall();
    // The saved file to ask about, with "Skip Unchanged Files": it still exists with its recorded size.
    // Without what earlier runs kept, the file under the line's name, with its date as Last-Modified.
    const FileEntry* saved() const { return m_saved ? &*m_saved : nullptr; }
    QString savedPath() const { return m_saved ? pathOf(m_saved->file) : QString(); }
    // The file that the line's address saved last in the folder, while it is still there as a regular
    // file of the recorded size; empty otherwise. The only file that a server's name may replace.
    QString earlierPath() const;
    // The ".part" that an earlier transfer of the line left and that is still as it was left (or, when
    // the transfer never ended, as it may have been left), with no other name, as a path.
    std::optional<QString> partPath() const;
    // With "Resume": whether that ".part", of partSize bytes, can be continued: the entry that tells as
    // which version and of which length.
    const PartEntry* continuable(qint64 partSize) const;

    // A body without validators is hashed, so that the next run can tell whether it changed.
    bool wantsHash(const BodyStart& start) const;
    // Whether a body that came in full is the saved file again (same hash and size).
    bool sameAsSaved(const Validators& validators, const QByteArray& hash, qint64 size) const;
    LineRecord::Change changeOf(const Validators& validators, const QByteArray& hash, qint64 size) const;

    // A body began in this ".part". The record hears of it only once the transfer has gone on for a
    // moment or received a megabyte (goingOn, with the bytes of the reply so far), or when it ends with
    // the ".part" left (partLeft): a transfer that ends at once never needed it, and most files of a
    // run are such.
    void partBegun(const QString& transferPath, const BodyStart& start);
    // The body goes into the ".part" in pieces, these ranges still to come: the record keeps them
    // instead of the size, which says nothing of what arrived.
    void piecesLeft(const std::vector<PieceRange>& missing);
    // While the pieces go on (every few seconds): how far they came, so that after a crash they go on
    // about from there rather than from where each began.
    void piecesGoingOn(const std::vector<PieceRange>& missing);
    void goingOn(qint64 received = 0);
    // The ".part" stays, closed: the record keeps its size and time, so that a changed one is never
    // continued.
    void partLeft();
    // A ".part" left by a pause or a stop, told to the record whatever the options (the line's memory may
    // know nothing), so that Resume finds it again.
    static void KeepPart(DownloadRecord& record, const QString& folder, const QString& url,
                         const QString& partPath, const BodyStart& start,
                         const std::vector<PieceRange>& pieces = {});
    static void ForgetPart(DownloadRecord& record, const QString& folder, const QString& url);
    void forgetPart();
    // The saved file was current. One that was asked about by its date is kept by a record that works
    // again (a new one, after a damaged one was set aside), so the next run asks as usual.
    void noteKept();
    void noteFile(const QString& finalPath, const Validators& validators, qint64 size,
                  const QByteArray& hash);

private:
    QString pathOf(const QString& name) const;

    std::shared_ptr<DownloadRecord> m_record;
    bool m_skip;
    bool m_resume;
    QString m_folder; // as the line saves into it
    QString m_key;    // as the record keys it
    QString m_url;
    QString m_target;
    std::optional<FileEntry> m_earlier; // the last file of the URL in the folder, if any
    std::optional<FileEntry> m_saved;
    std::optional<PartEntry> m_part;
    bool m_byDate = false;            // m_saved is the file under the line's name, asked about by its date
    bool m_notedPart = false;         // this line told the record of a ".part" since it looked it up
    std::optional<PartEntry> m_begun; // the ".part" a body began in, until it is left or forgotten
    bool m_told = false;              // the record heard of m_begun while it was written
    std::chrono::steady_clock::time_point m_noteAt;
};

} // namespace ornivex::engine
