/*
 * Turns a run's reports into events queued to the thread this object lives in, where they are
 * counted, and ends that thread's event loop once the run finishes.
 */
#include "queuedhost.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

namespace ornivex::bench {

void QueuedHost::post() {
    QMetaObject::invokeMethod(
        this, [this] { ++m_reports; }, Qt::QueuedConnection);
}

void QueuedHost::runStarted() {
    post();
}

void QueuedHost::startStatusTimer() {
    post();
}

void QueuedHost::startReport(const QString&) {
    post();
}

void QueuedHost::redirectReport(const QString&) {
    post();
}

void QueuedHost::progressReport(int) {
    post();
}

void QueuedHost::appendErrorLog(const QString& line) {
    // Counted on the calling thread, before the wait; that caller must not be this object's own
    // thread, or the blocking call deadlocks.
    ++m_errors;
    QMetaObject::invokeMethod(
        this, [line] { std::fprintf(stderr, "%s\n", qUtf8Printable(line)); }, Qt::BlockingQueuedConnection);
}

void QueuedHost::showErrorBox(const QString&) {
    // The benchmark runs with "Display Errors" off; nothing waits for a user.
}

void QueuedHost::runFinished(quint32 elapsedMs) {
    QMetaObject::invokeMethod(
        this,
        [this, elapsedMs] {
            // Stored before quit(), so it is set once exec() returns.
            m_elapsedMs = elapsedMs;
            QCoreApplication::quit();
        },
        Qt::QueuedConnection);
}

} // namespace ornivex::bench
