/*
 * A background thread samples the run's state and redraws one status line, while print() writes
 * finished lines to the same stream. One mutex guards the line's text, the stop flag and the
 * writing, so the two never interleave.
 */
#include "app/terminalprogress.h"

#include "engine/downloader.h"
#include "engine/runstate.h"

#include <chrono>
#include <unistd.h>

namespace ornivex::app {

namespace {
constexpr auto kRedraw = std::chrono::milliseconds(250);
constexpr char kClearLine[] = "\r\x1b[K";
} // namespace

bool TerminalProgress::IsTerminal(std::FILE* stream) {
    return stream && ::isatty(::fileno(stream)) == 1;
}

// The thread starts here and uses the other members at once, so m_thread has to stay the last one
// declared.
TerminalProgress::TerminalProgress(std::FILE* to, const engine::RunState& state)
    : m_to(to), m_state(state), m_thread([this] { loop(); }) {
}

TerminalProgress::~TerminalProgress() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
    // The line is empty until the first update, so a run that ends within 250 ms leaves no escape
    // sequence in the output.
    if (!m_line.isEmpty()) {
        std::fputs(kClearLine, m_to);
        std::fflush(m_to);
    }
}

void TerminalProgress::loop() {
    std::unique_lock lock(m_mutex);
    // The wait releases the mutex, which lets print() in, and ends early once m_stopping is set.
    while (!m_wake.wait_for(lock, kRedraw, [this] { return m_stopping; })) {
        update();
        draw();
    }
}

void TerminalProgress::update() {
    try {
        m_progress.sample(m_state, qint64(engine::TickCount()));
        m_line = QStringLiteral("[%1/%2 files] %3")
                     .arg(m_progress.done())
                     .arg(m_progress.total())
                     .arg(m_progress.text())
                     .toLocal8Bit();
    } catch (...) {
        // Short of memory: the line stays as it was.
    }
}

void TerminalProgress::draw() {
    std::fputs(kClearLine, m_to);
    std::fwrite(m_line.constData(), 1, size_t(m_line.size()), m_to);
    std::fflush(m_to);
}

void TerminalProgress::print(const QByteArray& bytes) {
    std::lock_guard lock(m_mutex);
    if (!m_line.isEmpty())
        std::fputs(kClearLine, m_to);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), m_to);
    if (!m_line.isEmpty()) {
        update(); // counts the line just written
        draw();
    } else
        std::fflush(m_to);
}

} // namespace ornivex::app
