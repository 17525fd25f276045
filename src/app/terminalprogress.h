#pragma once

#include "app/runprogress.h"

#include <QByteArray>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace ornivex::engine {
struct RunState;
}

namespace ornivex::app {

// One live line at the bottom of a terminal while a command-line run goes: files done, bytes, speed and
// time left, redrawn a few times a second. The lines of finished transfers are written through print(),
// which puts them above it.
class TerminalProgress {
public:
    TerminalProgress(std::FILE* to, const engine::RunState& state);
    ~TerminalProgress(); // clears the line
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    void print(const QByteArray& bytes);

    // Whether a stream is a terminal, where the line is shown.
    static bool IsTerminal(std::FILE* stream);

private:
    void loop();
    void update(); // with m_mutex held
    void draw();   // with m_mutex held

    std::FILE* m_to;
    const engine::RunState& m_state;
    RunProgress m_progress;
    QByteArray m_line; // as last drawn
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace ornivex::app
