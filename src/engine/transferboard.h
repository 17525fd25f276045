#pragma once

#include "engine/jobstate.h"
#include "engine/runcontrol.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace ornivex::engine {

// One line's transfer as a window or a terminal shows it.
struct TransferView {
    qsizetype lineNumber = 0;
    QString name;            // the file name the line saves to
    QString address;         // the line as the list has it
    qint64 size = -1;        // of the whole file, when announced
    qint64 received = 0;     // of the file so far (a continued one counts from where it went on)
    double seconds = 0;      // since the transfer began
    bool ended = false;      // it ended a moment ago (the view fades it out)
    double endedSeconds = 0; // how long ago it ended
    QString outcome;         // of an ended one: "downloaded", "failed", ...
    JobState state = JobState::Queued;
    int pieces = 0; // of a file fetched in pieces: how many are being fetched now
};

// What a run shows while it goes: the transfers in flight, those that ended a moment ago, and the bytes
// the run fetched. Fetches write it many times a second without a lock (atomics of their own slot); a
// viewer takes a snapshot a few times a second.
class TransferBoard {
public:
    using Clock = std::chrono::steady_clock;

    // A line's place on the board for as long as it is fetched.
    class Slot {
    public:
        Slot(TransferBoard& board, qsizetype lineNumber, const QString& name, const QString& address = {});
        ~Slot();
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

        // Bytes of the current reply so far and its announced length (<= 0: none), the reply's body
        // going on at offset.
        void progress(qint64 received, qint64 announced, qint64 offset);
        // The file name, once a server named the file.
        void rename(const QString& name);
        // What became of the line, shown while its row fades.
        void finish(const char* outcome);
        // Where the line's job stands. A line that leaves the board paused stays on it (parked) until it
        // starts again or the run ends.
        void setState(JobState state);
        // How many pieces of the file are being fetched at once (0: it is not fetched in pieces).
        void setPieces(int pieces);
        // What the user asked of the line while it goes (see RunControl).
        const std::atomic<LineCommand>& command() const;
        void setCommand(LineCommand command);
        bool interrupted() const {
            const LineCommand c = command().load(std::memory_order_relaxed);
            return c == LineCommand::Pause || c == LineCommand::Cancel;
        }

    private:
        TransferBoard& m_board;
        std::shared_ptr<struct BoardEntry> m_entry;
        qint64 m_counted = 0; // of the current reply, already added to the run's bytes
    };

    // Forgets everything; the start of a run.
    void clear();
    // Hands a command to the line in flight with that number (0: every line in flight); false when
    // none was there.
    bool command(qsizetype lineNumber, LineCommand command);
    // The paused lines leave the board; the end of a run.
    void dropParked();
    // How long the board keeps a transfer that ended.
    static constexpr std::chrono::milliseconds kEndedKept{3000};
    // The transfers in flight by line number, then those that ended within `linger` (at most kEndedKept).
    std::vector<TransferView> snapshot(std::chrono::milliseconds linger = kEndedKept) const;
    // Bytes the run fetched so far.
    qint64 bytes() const { return m_bytes.load(std::memory_order_relaxed); }
    // Of the lines in flight: the bytes still to come, or -1 when any of them has no announced size.
    qint64 bytesLeft() const;

private:
    mutable std::mutex m_mutex;
    std::list<std::shared_ptr<BoardEntry>> m_live;
    std::list<std::shared_ptr<BoardEntry>> m_parked; // paused lines, shown until they start again
    mutable std::list<std::shared_ptr<BoardEntry>> m_ended;
    std::atomic<qint64> m_bytes{0};
};

} // namespace ornivex::engine
