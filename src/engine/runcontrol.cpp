/*
 * Decides which line a lane starts next and keeps what the user asked of single lines. Unmarked
 * lines start in list order through the cursor m_next; a mark takes a line out of that order, and
 * an entry in m_top or m_bottom brings it back. The mark decides: changing it leaves older queue
 * entries in place, so take() compares the two and drops stale ones. A pause of a running line
 * goes through command() to its job, which answers with notePaused(). One mutex guards all of
 * this.
 */
#include "engine/runcontrol.h"

#include <algorithm>

namespace ornivex::engine {

// The deliver function is kept, so it may be set before or after this call.
void RunControl::beginRun(bool continueAll) {
    std::lock_guard lock(m_mutex);
    m_marks.clear();
    m_top.clear();
    m_bottom.clear();
    m_next = 0;
    m_pauseAll = false;
    m_continueAll = continueAll;
    m_continues.clear();
    m_commands.clear();
}

// The caller holds m_mutex, which cannot be locked twice. A mark of any kind, Started included,
// keeps a line from starting by its place in the list.
bool RunControl::startable(qsizetype index) const {
    const auto it = m_marks.find(index);
    return it == m_marks.end();
}

std::optional<RunControl::Taken> RunControl::take(qsizetype lines, bool stopping) {
    std::lock_guard lock(m_mutex);
    // Runs under take()'s lock, so the line is marked before another lane can look. The mark stays
    // Started after the job ends, which keeps leftover queue entries from starting the line again.
    const auto taken = [this](qsizetype index, bool cancelled) {
        m_marks[index] = Mark::Started;
        return Taken{index, cancelled, m_continueAll || m_continues.count(index) > 0};
    };
    // A line moved to the top twice has two entries: the first starts it, the second finds Started
    // and is dropped. This loop comes before the Pause All check, so a line resumed on its own
    // starts while the others are held.
    while (!m_top.empty()) {
        const qsizetype i = m_top.front();
        m_top.pop_front();
        const auto it = m_marks.find(i);
        if (it == m_marks.end() || i >= lines)
            continue;
        if (it->second == Mark::Top || it->second == Mark::Resumed)
            return taken(i, false);
        if (it->second == Mark::Cancelled)
            return taken(i, true);
    }
    // Under Pause All the lines not started stay where they are, unmarked: a list of a million lines
    // costs nothing more.
    if (m_pauseAll && !stopping)
        return std::nullopt;
    // The cursor passes a marked line for good; from then on its mark and queue entry decide. With
    // four lines and index 2 moved to the top, the calls return 2, 0, 1, 3.
    while (m_next < lines) {
        const qsizetype i = m_next++;
        if (startable(i))
            return taken(i, false);
    }
    // Reached once the cursor is at the end. A line paused or moved to the top since then has
    // another mark, so its old entry here is dropped.
    while (!m_bottom.empty()) {
        const qsizetype i = m_bottom.front();
        m_bottom.pop_front();
        const auto it = m_marks.find(i);
        if (it != m_marks.end() && it->second == Mark::Bottom && i < lines)
            return taken(i, false);
    }
    return std::nullopt;
}

bool RunControl::allPaused() const {
    std::lock_guard lock(m_mutex);
    return m_pauseAll;
}

bool RunControl::waitsForResume() const {
    std::lock_guard lock(m_mutex);
    // Lines held only by Pause All carry no mark, so the flag has to answer for them.
    if (m_pauseAll)
        return true;
    for (const auto& [index, mark] : m_marks)
        if (mark == Mark::Paused || mark == Mark::PausedStarted)
            return true;
    return false;
}

qsizetype RunControl::pausedCount() const {
    std::lock_guard lock(m_mutex);
    qsizetype count = 0;
    // The comparison adds 1 or 0. Lines that Pause All holds without a mark are not counted.
    for (const auto& [index, mark] : m_marks)
        count += mark == Mark::Paused || mark == Mark::PausedStarted;
    return count;
}

std::vector<qsizetype> RunControl::pausedIndexes() const {
    std::vector<qsizetype> paused;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [index, mark] : m_marks)
            if (mark == Mark::Paused || mark == Mark::PausedStarted)
                paused.push_back(index);
    }
    // The map has no order of its own; the copy is sorted after the lock is released, so no lane
    // waits for it.
    std::sort(paused.begin(), paused.end());
    return paused;
}

// Walks the queues and the cursor as take() does, but changes nothing. Cancelled lines in m_top
// are listed too, since take() hands them out.
std::vector<qsizetype> RunControl::upcoming(qsizetype lines, size_t most) const {
    std::lock_guard lock(m_mutex);
    std::vector<qsizetype> next;
    // m_top can hold the same line twice, and it must be listed once.
    std::unordered_map<qsizetype, bool> seen;
    const auto add = [&](qsizetype i) {
        if (i < lines && next.size() < most && !seen[i]) {
            seen[i] = true;
            next.push_back(i);
        }
    };
    for (const qsizetype i : m_top)
        if (const auto it = m_marks.find(i); it != m_marks.end() && it->second != Mark::Started &&
                                             it->second != Mark::Bottom && it->second != Mark::Paused &&
                                             it->second != Mark::PausedStarted)
            add(i);
    for (qsizetype i = m_next; i < lines && next.size() < most; ++i)
        if (startable(i))
            add(i);
    for (const qsizetype i : m_bottom)
        if (const auto it = m_marks.find(i); it != m_marks.end() && it->second == Mark::Bottom)
            add(i);
    return next;
}

void RunControl::moveToTop(const std::vector<qsizetype>& lineNumbers) {
    std::lock_guard lock(m_mutex);
    // Pushed to the front in reverse, so the chosen lines keep their order among themselves.
    for (auto it = lineNumbers.rbegin(); it != lineNumbers.rend(); ++it) {
        const qsizetype i = *it - 1;
        const auto mark = m_marks.find(i);
        // Line number 0 becomes -1 and is refused. Paused, resumed, cancelled and started lines
        // keep their state.
        if (i < 0 || (mark != m_marks.end() && mark->second != Mark::Top && mark->second != Mark::Bottom))
            continue;
        m_marks[i] = Mark::Top;
        m_top.push_front(i);
    }
}

void RunControl::moveToBottom(const std::vector<qsizetype>& lineNumbers) {
    std::lock_guard lock(m_mutex);
    for (const qsizetype number : lineNumbers) {
        const qsizetype i = number - 1;
        const auto mark = m_marks.find(i);
        if (i < 0 || (mark != m_marks.end() && mark->second != Mark::Top && mark->second != Mark::Bottom))
            continue;
        m_marks[i] = Mark::Bottom;
        m_bottom.push_back(i);
    }
}

void RunControl::command(const std::vector<qsizetype>& lineNumbers, LineCommand command) {
    std::vector<qsizetype> live;
    std::function<bool(qsizetype, LineCommand)> deliver;
    {
        std::lock_guard lock(m_mutex);
        // Copied under the lock, because setDeliver() may replace the function while the calls at
        // the end run without it.
        deliver = m_deliver;
        for (const qsizetype number : lineNumbers) {
            const qsizetype i = number - 1;
            if (i < 0)
                continue;
            const auto it = m_marks.find(i);
            const std::optional<Mark> mark =
                it == m_marks.end() ? std::nullopt : std::optional<Mark>(it->second);
            const bool started = mark == Mark::Started;
            switch (command) {
            case LineCommand::Pause:
                if (started) {
                    // Kept as well as delivered, so that a job the delivery does not reach yet can
                    // find it through pending().
                    m_commands[i] = command;
                    live.push_back(number);
                } else if (!mark || mark == Mark::Top || mark == Mark::Bottom) {
                    m_marks[i] = Mark::Paused;
                } else if (mark == Mark::Resumed) {
                    // PausedStarted remembers that the line was fetched before, so that resuming
                    // it continues its ".part"; plain Paused goes back to Top.
                    m_marks[i] = Mark::PausedStarted;
                }
                break;
            case LineCommand::None: // resume
                if (started) {
                    // Resume takes back only a pause; a kept Cancel stands.
                    if (const auto c = m_commands.find(i);
                        c != m_commands.end() && c->second == LineCommand::Pause) {
                        c->second = LineCommand::None;
                        live.push_back(number);
                    }
                } else if (mark == Mark::Paused) {
                    m_marks[i] = Mark::Top;
                    m_top.push_back(i);
                } else if (mark == Mark::PausedStarted) {
                    m_marks[i] = Mark::Resumed;
                    m_continues[i] = true;
                    m_top.push_back(i);
                }
                break;
            case LineCommand::Cancel:
                if (started) {
                    m_commands[i] = command;
                    live.push_back(number);
                } else if (mark != Mark::Cancelled) {
                    // Reported at once by the next lane that looks, so the run's counts stay whole.
                    m_marks[i] = Mark::Cancelled;
                    // At the front, and in the queue that Pause All does not hold back.
                    m_top.push_front(i);
                }
                break;
            case LineCommand::RetryNow:
                if (started)
                    live.push_back(number);
                break;
            }
        }
    }
    // Outside the lock: the board takes its own.
    for (const qsizetype number : live)
        if (deliver)
            deliver(number, command);
}

void RunControl::pauseAll() {
    std::vector<qsizetype> started;
    {
        std::lock_guard lock(m_mutex);
        m_pauseAll = true;
        // Unmarked lines are left to the flag. Only values change here, no keys, so the loop over
        // the map stays valid.
        for (auto& [index, mark] : m_marks) {
            if (mark == Mark::Top || mark == Mark::Bottom)
                mark = Mark::Paused;
            else if (mark == Mark::Resumed)
                mark = Mark::PausedStarted;
            else if (mark == Mark::Started)
                started.push_back(index + 1);
        }
    }
    // command() locks the mutex itself, so it must come after the block above has released it.
    command(started, LineCommand::Pause);
}

void RunControl::resumeAll() {
    std::vector<qsizetype> paused;
    {
        std::lock_guard lock(m_mutex);
        m_pauseAll = false;
        // Also picks up running lines whose pause is still pending because their job has not
        // reported it yet.
        for (const auto& [index, mark] : m_marks)
            if (mark == Mark::Paused || mark == Mark::PausedStarted ||
                (mark == Mark::Started && m_commands.count(index) &&
                 m_commands.at(index) == LineCommand::Pause))
                paused.push_back(index + 1);
    }
    // Resumed lines join m_top in this order, so sorting makes them start in list order.
    std::sort(paused.begin(), paused.end());
    command(paused, LineCommand::None);
}

void RunControl::notePaused(qsizetype index) {
    std::lock_guard lock(m_mutex);
    const auto c = m_commands.find(index);
    // Read before the entry is erased. If Resume came while the job was ending, the pause no
    // longer stands and the line goes straight back to the front of the queue.
    const bool stillPaused = c != m_commands.end() && c->second == LineCommand::Pause;
    if (c != m_commands.end())
        m_commands.erase(c);
    m_continues[index] = true;
    if (stillPaused) {
        m_marks[index] = Mark::PausedStarted;
    } else {
        m_marks[index] = Mark::Resumed;
        m_top.push_front(index);
    }
}

void RunControl::noteEnded(qsizetype index) {
    std::lock_guard lock(m_mutex);
    m_commands.erase(index);
}

LineCommand RunControl::pending(qsizetype index) const {
    std::lock_guard lock(m_mutex);
    const auto c = m_commands.find(index);
    return c == m_commands.end() ? LineCommand::None : c->second;
}

void RunControl::setDeliver(std::function<bool(qsizetype, LineCommand)> deliver) {
    // A command() that has already copied the earlier function may still call it after this
    // returns.
    std::lock_guard lock(m_mutex);
    m_deliver = std::move(deliver);
}

} // namespace ornivex::engine
