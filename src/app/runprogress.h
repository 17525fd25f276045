#pragma once

#include <QString>
#include <deque>
#include <optional>
#include <utility>

namespace ornivex::engine {
struct RunState;
}

namespace ornivex::app {

// "512 B", "12.3 KiB", "4.5 MiB", "1.2 GiB".
QString FormatBytes(qint64 bytes);
// "0:42", "12:05", "1:02:03".
QString FormatDuration(qint64 seconds);

// Where a run stands, read from its state a few times a second by the window and the command line.
class RunProgress {
public:
    // Reads the run's counters and board; nowMs is a monotonic clock in milliseconds.
    void sample(const engine::RunState& state, qint64 nowMs);
    void reset();

    qint64 done() const { return m_done; }   // lines that ended, whatever became of them
    qint64 total() const { return m_total; } // lines of the run (0 before it knows)
    qint64 bytes() const { return m_bytes; } // fetched by the run
    // Bytes a second over the last few seconds; nothing before two samples.
    std::optional<double> speed() const;
    // Seconds left, when every line still to come is in flight with an announced size (none once no line
    // is in flight).
    std::optional<qint64> secondsLeft() const;
    // The share of the run done, 0 to 100: by bytes when the lines in flight announced their sizes (a line
    // still to come weighs as much as the average one so far), else by lines that ended and the share of
    // each in flight.
    int percent() const;

    // "12.3 MiB, 4.5 MiB/s, 0:42 left" (the speed and the time as far as known).
    QString text() const;

private:
    qint64 m_done = 0, m_total = 0, m_bytes = 0, m_bytesLeft = -1, m_waiting = 0, m_inFlight = 0;
    double m_inFlightShare = 0; // the sum over the lines in flight of their share received
    std::deque<std::pair<qint64, qint64>> m_samples; // (ms, bytes) of the last few seconds
};

} // namespace ornivex::app
