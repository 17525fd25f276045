/*
 * Turns the records of a run into output lines, counts and report rows. A record takes one path,
 * lineFinished(), and finishMissing() sends made-up records down the same path for lines that left
 * none, so it has to run after the last real record or a line could be counted twice.
 * runFinished() and waitFinished() hand the end of the run from one thread to another under
 * m_mutex.
 */
#include "app/commandlinehost.h"

#include "app/terminaltext.h"

namespace ornivex::app {

using Outcome = engine::LineRecord::Outcome;

void WriteOut(std::FILE* to, const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

// The flags are sized once from list.count(), so the list must be filled before the host is made
// and must not grow later.
CommandLineHost::CommandLineHost(const CompactList& list, std::FILE* err, ReportStream* report)
    : m_list(list), m_err(err), m_report(report), m_seen(new std::atomic<bool>[size_t(list.count())]) {
    for (qsizetype i = 0; i < list.count(); ++i)
        m_seen[size_t(i)] = false;
}

void CommandLineHost::print(const engine::LineRecord& r) noexcept {
    try {
        // arg() with several arguments fills all places in one pass, so a "%2" inside a URL or
        // file name is not taken for a place.
        QString text;
        if (engine::Succeeded(r.outcome))
            text = QStringLiteral("%1 %2 -> %3\n")
                       .arg(QLatin1StringView(engine::OutcomeText(r.outcome)), EscapeForTerminal(r.line),
                            r.finalFile.isEmpty() ? QStringLiteral("(kept as .part)")
                                                  : EscapeForTerminal(r.finalFile));
        else
            text =
                QStringLiteral("%1 %2: %3\n")
                    .arg(r.outcome == Outcome::Stopped ? QStringLiteral("stopped") : QStringLiteral("failed"),
                         EscapeForTerminal(r.line), EscapeForTerminal(r.error));
        // The text ends with its newline, so the note goes in one character before the end.
        if (!r.note.isEmpty())
            text.insert(text.size() - 1, QStringLiteral(" (%1)").arg(r.note));
        if (m_progress)
            m_progress->print(text.toLocal8Bit());
        else
            WriteOut(m_err, text.toLocal8Bit());
    } catch (...) {
        // Plain fprintf needs no QString, so this still works when building the text threw.
        std::fprintf(m_err, "%s line %lld (out of memory while printing it)\n",
                     engine::OutcomeText(r.outcome), static_cast<long long>(r.lineNumber));
        std::fflush(m_err);
    }
}

void CommandLineHost::runNotice(const QString& text) {
    try {
        const QByteArray bytes =
            (QStringLiteral("ornivex: ") + EscapeForTerminal(text) + u'\n').toLocal8Bit();
        if (m_progress)
            m_progress->print(bytes);
        else
            WriteOut(m_err, bytes);
    } catch (...) {
    }
}

void CommandLineHost::lineFinished(const engine::LineRecord& r) {
    // Line numbers start at 1 and flags at 0; a record with a number outside the list is still
    // counted and printed.
    if (r.lineNumber >= 1 && r.lineNumber <= m_list.count())
        m_seen[size_t(r.lineNumber - 1)] = true;
    switch (r.outcome) {
    case Outcome::Downloaded:
    case Outcome::Resumed:
        ++m_downloaded;
        break;
    case Outcome::Unchanged:
        ++m_unchanged;
        break;
    case Outcome::Failed:
        ++m_failed;
        break;
    case Outcome::Stopped:
    case Outcome::Cancelled: // not on the command line; counted with what a stop left
        ++m_stopped;
        break;
    }
    if (!m_quiet || r.outcome == Outcome::Failed)
        print(r);
    if (m_report)
        m_report->add(r);
}

void CommandLineHost::finishMissing(bool stopRequested) {
    for (qsizetype i = 0; i < m_list.count(); ++i) {
        if (m_seen[size_t(i)] || m_list.blank(i))
            continue;
        engine::LineRecord r;
        r.lineNumber = i + 1;
        r.outcome = stopRequested ? Outcome::Stopped : Outcome::Failed;
        // If either string throws, the record still goes out with its number and outcome.
        try {
            r.line = m_list.line(i).value_or(QString());
            r.error = QStringLiteral("Ended without a result (out of memory)");
        } catch (...) {
        }
        lineFinished(r);
    }
}

void CommandLineHost::runFinished(quint32 elapsedMs) {
    std::lock_guard lock(m_mutex);
    m_elapsedMs = elapsedMs;
    m_finished = true;
    m_done.notify_all();
}

quint32 CommandLineHost::waitFinished() {
    std::unique_lock lock(m_mutex);
    // The flag makes this return at once when the run ended before the wait began.
    m_done.wait(lock, [this] { return m_finished; });
    return m_elapsedMs;
}

} // namespace ornivex::app
