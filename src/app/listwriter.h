#pragma once

#include "app/keptlist.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace ornivex::app {

// Writes list.txt on a thread of its own, so that a keystroke in a long list never waits for the disk.
// It always writes the latest contents handed to it: contents handed over while a write is going on
// wait for it, and contents replaced before their turn are never written. Every write replaces the
// file atomically.
class ListFileWriter {
public:
    // onFailure gets the text for the standard error box; it is called on the writer's thread.
    ListFileWriter(QString path, std::function<void(const QString& message)> onFailure);
    // Writes what is still pending first.
    ~ListFileWriter();

    ListFileWriter(const ListFileWriter&) = delete;
    ListFileWriter& operator=(const ListFileWriter&) = delete;

    void submit(ListFileContents contents);
    // Returns once everything submitted so far is written (or has failed).
    void waitUntilWritten();

private:
    void run();

    QString m_path;
    std::function<void(const QString&)> m_onFailure;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::optional<ListFileContents> m_pending;
    bool m_writing = false;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace ornivex::app
