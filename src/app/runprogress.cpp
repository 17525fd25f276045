#include "app/runprogress.h"

#include "engine/freespace.h"
#include "engine/runstate.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace ornivex::app {

namespace {
// The speed is taken over this window, so that it follows the link without jumping with each piece.
constexpr qint64 kSpeedWindowMs = 3000;
} // namespace

QString FormatBytes(qint64 bytes) {
    return engine::ByteCountText(bytes);
}

QString FormatDuration(qint64 seconds) {
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const auto two = [](qint64 n) {
        return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    };
    return h > 0 ? QStringLiteral("%1:%2:%3").arg(h).arg(two(m), two(s))
                 : QStringLiteral("%1:%2").arg(m).arg(two(s));
}

void RunProgress::reset() {
    *this = RunProgress();
}

void RunProgress::sample(const engine::RunState& state, qint64 nowMs) {
    const engine::RunCounters& c = state.counters;
    m_done = c.Downloaded.load() + c.Unchanged.load() + c.Errors.load() + c.Cancelled.load();
    m_total = c.Total.load();
    m_bytes = state.board.bytes();
    m_inFlightShare = 0;
    m_inFlight = 0;
    for (const engine::TransferView& v : state.board.snapshot(std::chrono::milliseconds(0))) {
        if (v.ended || v.state == engine::JobState::Paused)
            continue;
        ++m_inFlight;
        if (v.size > 0)
            m_inFlightShare += std::min(1.0, double(v.received) / double(v.size));
    }
    m_bytesLeft = state.board.bytesLeft();
    m_waiting = std::max<qint64>(0, m_total - m_done - m_inFlight);
    m_samples.emplace_back(nowMs, m_bytes);
    while (m_samples.size() > 2 && nowMs - m_samples.front().first > kSpeedWindowMs)
        m_samples.pop_front();
}

std::optional<double> RunProgress::speed() const {
    if (m_samples.size() < 2 || m_samples.back().first <= m_samples.front().first)
        return std::nullopt;
    return double(m_samples.back().second - m_samples.front().second) * 1000.0 /
           double(m_samples.back().first - m_samples.front().first);
}

std::optional<qint64> RunProgress::secondsLeft() const {
    const std::optional<double> bytesPerSecond = speed();
    // With nothing in flight (a run that ended or was stopped) there is no time left to tell.
    if (m_inFlight == 0 || m_waiting > 0 || m_bytesLeft < 0 || !bytesPerSecond || *bytesPerSecond <= 0)
        return std::nullopt;
    return qint64(std::ceil(double(m_bytesLeft) / *bytesPerSecond));
}

int RunProgress::percent() const {
    if (m_total <= 0)
        return 0;
    // By bytes where the sizes are known: a few large files in flight weigh more than many small ones
    // that ended. A line still to come counts as large as the average line so far.
    const qint64 seen = m_done + m_inFlight;
    if (m_bytesLeft >= 0 && seen > 0 && m_bytes + m_bytesLeft > 0) {
        const double average = double(m_bytes + m_bytesLeft) / double(seen);
        const double whole = double(m_bytes + m_bytesLeft) + double(m_waiting) * average;
        return std::clamp(int(100.0 * double(m_bytes) / whole), 0, 100);
    }
    return std::clamp(int(100.0 * (double(m_done) + m_inFlightShare) / double(m_total)), 0, 100);
}

QString RunProgress::text() const {
    QString text = FormatBytes(m_bytes);
    // The window's translation, if one is loaded; the command line has none and stays English.
    if (const std::optional<double> s = speed())
        text += QStringLiteral(", ") +
                QCoreApplication::translate("RunProgress", "%1/s").arg(FormatBytes(qint64(*s)));
    if (const std::optional<qint64> left = secondsLeft())
        text += QStringLiteral(", ") +
                QCoreApplication::translate("RunProgress", "%1 left").arg(FormatDuration(*left));
    return text;
}

} // namespace ornivex::app
