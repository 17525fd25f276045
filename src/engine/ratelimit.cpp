#include "engine/ratelimit.h"

#include <algorithm>

namespace ornivex::engine {

namespace {
// Time left unused (nothing was read) that may still be made up for at once: a short burst after a
// pause, never a long one that would break the limit.
constexpr std::chrono::milliseconds kBurst(50);
} // namespace

void RateLimit::setRate(double bytesPerSecond) {
    std::lock_guard lock(m_mutex);
    m_rate = std::max(0.0, bytesPerSecond);
    m_nextFree = {};
}

bool RateLimit::limited() const {
    std::lock_guard lock(m_mutex);
    return m_rate > 0;
}

RateLimit::Clock::time_point RateLimit::took(size_t bytes) {
    const auto now = Clock::now();
    std::lock_guard lock(m_mutex);
    if (m_rate <= 0)
        return now;
    m_nextFree =
        std::max(m_nextFree, now - kBurst) +
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(bytes) / m_rate));
    return m_nextFree;
}

} // namespace ornivex::engine
