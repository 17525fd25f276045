#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>

namespace ornivex::engine {

// The download speed of a whole run, shared among its transfers: each counts the bytes it has just
// read and is told when it may read again. The bytes are spread in time as if they came at the rate,
// so a run that reads for ten seconds reads ten seconds' worth, however many transfers share it.
class RateLimit {
public:
    using Clock = std::chrono::steady_clock;

    // Bytes per second; 0 or less: no limit.
    void setRate(double bytesPerSecond);
    bool limited() const;
    // Counts bytes just read; returns the time before which the caller reads nothing more.
    Clock::time_point took(size_t bytes);

private:
    mutable std::mutex m_mutex;
    double m_rate = 0;
    Clock::time_point m_nextFree{};
};

} // namespace ornivex::engine
