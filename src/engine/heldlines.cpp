/*
 * Keeps lines under one mutex until none of their tickets is pending, then moves them out to the
 * caller, who asks Confirmed which of them may be reported.
 */
#include "engine/heldlines.h"

#include <algorithm>

namespace ornivex::engine {

namespace {

constexpr std::chrono::milliseconds kLookEvery(100);

// One pending ticket keeps the whole line back; a line without tickets counts as decided.
bool decided(const HeldLines::Line& line) {
    return std::none_of(line.tickets.begin(), line.tickets.end(),
                        [](const auto& t) { return t->state.load() == ReplyTicket::Pending; });
}

} // namespace

void HeldLines::clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

void HeldLines::hold(Line&& line) {
    std::lock_guard lock(m_mutex);
    m_lines.push_back(std::move(line));
}

std::vector<HeldLines::Line> HeldLines::takeDecided(bool every) {
    std::lock_guard lock(m_mutex);
    const auto now = std::chrono::steady_clock::now();
    // Within 100 ms of the last look even a decided line stays held, unless every is set.
    if (m_lines.empty() || (!every && now - m_lastLook < kLookEvery))
        return {};
    m_lastLook = now;
    // Undecided lines move to the front in their old order: pending A, confirmed B, pending C
    // becomes A, C, then B, and split points at B.
    const auto split = every ? m_lines.begin()
                             : std::stable_partition(m_lines.begin(), m_lines.end(),
                                                     [](const Line& l) { return !decided(l); });
    std::vector<Line> taken(std::make_move_iterator(split), std::make_move_iterator(m_lines.end()));
    m_lines.erase(split, m_lines.end());
    return taken;
}

bool HeldLines::Confirmed(const Line& line) {
    // A ticket still pending fails this test just as a doubtful one does.
    return std::all_of(line.tickets.begin(), line.tickets.end(),
                       [](const auto& t) { return t->state.load() == ReplyTicket::Confirmed; });
}

} // namespace ornivex::engine
