/*
 * Keeps the rows that show a run's transfers. A Slot puts its entry into the live list when it is
 * made and, when destroyed, moves it to the parked list if paused or else to the ended list, so
 * the board must outlive its slots. The mutex guards the lists and the text of the entries, while
 * counters and states are atomics that a fetch updates without waiting for a viewer. Viewers
 * receive copies and never hold an entry.
 */
#include "engine/transferboard.h"

#include <algorithm>

namespace ornivex::engine {

// Shared by a slot and the board's lists, so a row can outlast its slot. The plain fields need
// care: lineNumber, address and started stay fixed once the entry is listed, name changes only
// under the board's mutex, and ended is set once by the slot's destructor.
struct BoardEntry {
    qsizetype lineNumber = 0;
    QString name;
    QString address;
    TransferBoard::Clock::time_point started = TransferBoard::Clock::now();
    TransferBoard::Clock::time_point ended;
    // -1 means that no size is known, which bytesLeft depends on; 0 would count as a known size.
    std::atomic<qint64> size{-1};
    std::atomic<qint64> received{0};
    std::atomic<const char*> outcome{""};
    std::atomic<JobState> state{JobState::Queued};
    std::atomic<int> pieces{0};
    std::atomic<LineCommand> command{LineCommand::None};
};

TransferBoard::Slot::Slot(TransferBoard& board, qsizetype lineNumber, const QString& name,
                          const QString& address)
    : m_board(board), m_entry(std::make_shared<BoardEntry>()) {
    m_entry->lineNumber = lineNumber;
    m_entry->name = name;
    m_entry->address = address;
    // The entry is filled in before the lock is taken, as no other thread can reach it until it is
    // listed.
    std::lock_guard lock(board.m_mutex);
    // A paused line that starts again takes its row back.
    board.m_parked.remove_if([lineNumber](const auto& e) { return e->lineNumber == lineNumber; });
    board.m_live.push_back(m_entry);
}

TransferBoard::Slot::~Slot() {
    // Written without the lock because viewers read ended only from rows in m_ended, which this
    // entry has not joined yet.
    m_entry->ended = Clock::now();
    std::lock_guard lock(m_board.m_mutex);
    m_board.m_live.remove(m_entry);
    try {
        if (m_entry->state.load() == JobState::Paused) {
            m_board.m_parked.push_back(m_entry);
            return;
        }
        m_board.m_ended.push_back(m_entry);
    } catch (...) {
        // Short of memory: the line leaves the board without fading out.
    }
    // Nobody may be looking: the board keeps only the last few that ended.
    constexpr size_t kMostEnded = 128;
    while (m_board.m_ended.size() > kMostEnded)
        m_board.m_ended.pop_front();
}

void TransferBoard::Slot::progress(qint64 received, qint64 announced, qint64 offset) {
    if (received < m_counted) // a new reply (a redirect, a retry): its bytes count from nothing
        m_counted = 0;
    // Only the growth since the last report is added: reports of 100 and 250 add 100 and 150, and
    // a new reply starting at 40 adds 40, for 290 in all. The offset stays out of this total,
    // since those bytes were not fetched by this reply.
    m_board.m_bytes.fetch_add(received - m_counted, std::memory_order_relaxed);
    m_counted = received;
    m_entry->received.store(offset + received, std::memory_order_relaxed);
    // With offset 1000, received 250 and announced 500, the row shows 1250 of 1500.
    m_entry->size.store(announced > 0 ? offset + announced : -1, std::memory_order_relaxed);
}

void TransferBoard::Slot::rename(const QString& name) {
    std::lock_guard lock(m_board.m_mutex); // a viewer copies the name under it
    m_entry->name = name;
}

void TransferBoard::Slot::finish(const char* outcome) {
    // The pointer is stored, not the text, so it must stay valid as long as the row, which
    // outlives this slot; a string literal does.
    m_entry->outcome.store(outcome, std::memory_order_relaxed);
}

void TransferBoard::Slot::setPieces(int pieces) {
    m_entry->pieces.store(pieces, std::memory_order_relaxed);
}

void TransferBoard::Slot::setState(JobState state) {
    m_entry->state.store(state, std::memory_order_relaxed);
}

const std::atomic<LineCommand>& TransferBoard::Slot::command() const {
    // The reference points into the entry, so it may be used only while something keeps that entry
    // alive, as this slot does.
    return m_entry->command;
}

void TransferBoard::Slot::setCommand(LineCommand command) {
    m_entry->command.store(command);
}

void TransferBoard::clear() {
    std::lock_guard lock(m_mutex);
    // Live rows are left alone, because each is removed by its own slot's destructor.
    m_ended.clear();
    m_parked.clear();
    m_bytes = 0;
}

bool TransferBoard::command(qsizetype lineNumber, LineCommand command) {
    std::lock_guard lock(m_mutex);
    bool found = false;
    // The loop goes on after a match, since 0 addresses every live row. Parked rows are not
    // reached, so a command for a paused line returns false.
    for (const auto& e : m_live)
        if (lineNumber == 0 || e->lineNumber == lineNumber) {
            e->command.store(command);
            found = true;
        }
    return found;
}

void TransferBoard::dropParked() {
    std::lock_guard lock(m_mutex);
    m_parked.clear();
}

std::vector<TransferView> TransferBoard::snapshot(std::chrono::milliseconds linger) const {
    const auto now = Clock::now();
    const auto view = [now](const BoardEntry& e, bool ended) {
        TransferView v;
        v.lineNumber = e.lineNumber;
        v.name = e.name;
        v.address = e.address;
        v.size = e.size.load(std::memory_order_relaxed);
        v.received = e.received.load(std::memory_order_relaxed);
        v.seconds = std::chrono::duration<double>((ended ? e.ended : now) - e.started).count();
        v.ended = ended;
        v.endedSeconds = ended ? std::chrono::duration<double>(now - e.ended).count() : 0;
        v.outcome = QString::fromLatin1(e.outcome.load(std::memory_order_relaxed));
        v.state = e.state.load(std::memory_order_relaxed);
        v.pieces = e.pieces.load(std::memory_order_relaxed);
        return v;
    };
    std::vector<TransferView> views;
    std::lock_guard lock(m_mutex);
    // Kept for the longest look any viewer takes, whatever this one asks: a viewer that wants only the
    // transfers in flight must not take the ended ones from another that fades them out.
    m_ended.remove_if([&](const auto& e) { return now - e->ended > kEndedKept; });
    views.reserve(m_live.size() + m_parked.size() + m_ended.size());
    for (const auto& e : m_live)
        views.push_back(view(*e, false));
    for (const auto& e : m_parked)
        views.push_back(view(*e, false));
    // Sorting comes before the ended rows are added, so those stay below the others in the order
    // they ended.
    std::sort(views.begin(), views.end(),
              [](const TransferView& a, const TransferView& b) { return a.lineNumber < b.lineNumber; });
    for (const auto& e : m_ended)
        if (now - e->ended <= linger)
            views.push_back(view(*e, true));
    return views;
}

// Gives 0 when nothing is in flight; parked lines are not counted.
qint64 TransferBoard::bytesLeft() const {
    std::lock_guard lock(m_mutex);
    qint64 left = 0;
    for (const auto& e : m_live) {
        const qint64 size = e->size.load(std::memory_order_relaxed);
        // One unknown size makes the whole sum unknown, so the other lines no longer matter.
        if (size < 0)
            return -1;
        // Size and received are separate atomics and may come from different reports, so the
        // difference can briefly be negative; the floor of 0 stops it from reducing what other
        // lines still need.
        left += std::max<qint64>(0, size - e->received.load(std::memory_order_relaxed));
    }
    return left;
}

} // namespace ornivex::engine
