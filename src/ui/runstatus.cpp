/*
 * Builds the translated texts for a run's start, redirects, progress and end from the values
 * passed in, keeping no state between calls. The progress text reads the live counters, the
 * closing texts a finished tally.
 */
#include "ui/runstatus.h"

#include "app/runtally.h"
#include "engine/downloader.h"
#include "engine/runstate.h"

#include <QCoreApplication>
#include <QLocale>

namespace ornivex::ui {

QString StartStatusText(const QString& line) {
    // A single arg call leaves the line's own percent signs alone: a %20 in an address is not
    // taken for a place to fill.
    return QCoreApplication::translate("RunStatus", "Downloading %1...").arg(line);
}

QString RedirectStatusText(const QString& newAddress) {
    return QCoreApplication::translate("RunStatus", "Downloading %1... (Redirected)").arg(newAddress);
}

QString CounterStatusText(const engine::RunCounters& counters, bool unchanged) {
    // The counters are loaded one after the other, so during a run the numbers may belong to
    // slightly different moments.
    const QString downloading = QString::number(counters.Downloading.load());
    const QString errors = QString::number(counters.Errors.load());
    const QString downloaded = QString::number(counters.Downloaded.load());
    const QString total = QString::number(counters.Total.load());
    if (!unchanged)
        return QCoreApplication::translate("RunStatus", "Downloading: %1 Error: %2 Downloaded: %3 Total: %4")
            .arg(downloading, errors, downloaded, total);
    return QCoreApplication::translate("RunStatus",
                                       "Downloading: %1 Error: %2 Downloaded: %3 Unchanged: %4 Total: %5")
        .arg(downloading, errors, downloaded, QString::number(counters.Unchanged.load()), total);
}

QString RunTallyText(const app::RunTally& tally) {
    const QString text = QCoreApplication::translate("RunStatus", "%1 downloaded, %2 unchanged, %3 failed")
                             .arg(tally.written())
                             .arg(tally.unchanged)
                             .arg(tally.failed);
    // The cancelled lines are named only when there are some: 3 written, 1 unchanged, 0 failed and
    // 2 cancelled give "3 downloaded, 1 unchanged, 0 failed, 2 cancelled".
    if (!tally.cancelled)
        return text;
    return QCoreApplication::translate("RunStatus", "%1, %2 cancelled")
        .arg(text, QString::number(tally.cancelled));
}

// Two whole sentences rather than one put together, so each can be translated by itself. The place
// numbers differ: failed is %3 with the unchanged count and %2 without it.
QString StoppedStatusText(const app::RunTally& tally, bool unchanged) {
    const QString text =
        unchanged
            ? QCoreApplication::translate("RunStatus",
                                          "Stopped: %1 downloaded, %2 unchanged, %3 failed, %4 not fetched")
                  .arg(tally.written())
                  .arg(tally.unchanged)
                  .arg(tally.failed)
                  .arg(tally.stopped)
            : QCoreApplication::translate("RunStatus", "Stopped: %1 downloaded, %2 failed, %3 not fetched")
                  .arg(tally.written())
                  .arg(tally.failed)
                  .arg(tally.stopped);
    if (!tally.cancelled)
        return text;
    // Both values go in with one call, so nothing inside text is filled a second time.
    return QCoreApplication::translate("RunStatus", "%1, %2 cancelled")
        .arg(text, QString::number(tally.cancelled));
}

QString ElapsedStatusText(quint32 elapsedMs) {
    // In the user's number format, unlike the command line's.
    return QCoreApplication::translate("RunStatus", "%1 sec")
        .arg(engine::ElapsedSeconds(elapsedMs, QLocale()));
}

} // namespace ornivex::ui
