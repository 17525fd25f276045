#pragma once

#include <QtGlobal>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ornivex::engine {

// What the user asked of one line while it is fetched. A job looks at it between the bytes of its
// transfer and while it waits, and ends the transfer at once when it is not None.
enum class LineCommand : int {
    None,
    Pause,    // keep the ".part" and let the next line start; Resume continues it by range
    Cancel,   // end it and remove its ".part"
    RetryNow, // a line waiting to try again tries at once
};

// The order in which the lines of a run start, and the user's say over each one: pause, resume, cancel,
// retry now, move to the top or the bottom of what is still to start. The run's lanes take their lines
// from it; the window changes it from its own thread. Lines are counted from 0 here (the list's index);
// the window's rows carry line numbers (index + 1), and the functions that take numbers say so.
class RunControl {
public:
    // A line for a lane: its index, and whether the user cancelled it before it started.
    struct Taken {
        qsizetype index = 0;
        bool cancelled = false;
        // The line was paused (or fetched by a run that continues what others left): its ".part" is
        // continued whatever the options say.
        bool continues = false;
    };

    // Forgets everything; the start of a run. continueAll: every line continues a ".part" it finds.
    void beginRun(bool continueAll = false);

    // The next line to start among `lines`, or nothing when none is left to start now (paused ones may
    // still come back: see waitsForResume). stopping: the run was asked to stop, and every line not
    // started is handed out to be reported, Pause All or not.
    std::optional<Taken> take(qsizetype lines, bool stopping = false);
    // Whether a paused line may still be resumed, so a lane with nothing to start waits for it.
    bool waitsForResume() const;
    // The indexes that would start next, in order, at most `most` of them.
    std::vector<qsizetype> upcoming(qsizetype lines, size_t most) const;

    // By line number (index + 1). Lines that started already do not move.
    void moveToTop(const std::vector<qsizetype>& lineNumbers);
    void moveToBottom(const std::vector<qsizetype>& lineNumbers);

    // By line number. The command is kept for a line that has not started, and handed to one in flight
    // through `deliver`, which the run sets to reach the transfers on its board.
    void command(const std::vector<qsizetype>& lineNumbers, LineCommand command);
    void pauseAll();
    void resumeAll();

    // A job in flight ended by a pause: it waits for Resume without holding a slot (or starts again at
    // once, when Resume came meanwhile).
    void notePaused(qsizetype index);
    // A job in flight ended: a command for it that came too late is dropped.
    void noteEnded(qsizetype index);
    // What a line's job finds when it starts: a command that came before it did.
    LineCommand pending(qsizetype index) const;
    qsizetype pausedCount() const;
    // Pause All holds the lines not started yet.
    bool allPaused() const;
    // The paused lines' indexes, in order.
    std::vector<qsizetype> pausedIndexes() const;

    // How a command reaches a transfer in flight: true when one with that line number took it.
    void setDeliver(std::function<bool(qsizetype lineNumber, LineCommand)> deliver);

private:
    enum class Mark { Top, Bottom, Paused, PausedStarted, Cancelled, Started, Resumed };

    bool startable(qsizetype index) const;

    mutable std::mutex m_mutex;
    std::unordered_map<qsizetype, Mark> m_marks; // lines that left the plain order
    std::deque<qsizetype> m_top;                 // moved to the top or resumed, first one first
    std::deque<qsizetype> m_bottom;              // moved to the bottom, first one first
    qsizetype m_next = 0;                        // the plain order's next index
    bool m_pauseAll = false;                     // lines not started yet start paused
    bool m_continueAll = false;
    std::unordered_map<qsizetype, bool> m_continues;       // paused once: continues its ".part"
    std::unordered_map<qsizetype, LineCommand> m_commands; // for lines that started
    std::function<bool(qsizetype, LineCommand)> m_deliver;
};

} // namespace ornivex::engine
