#include "ui/runstatus.h"

#include "app/runtally.h"
#include "engine/runstate.h"

namespace ornivex::ui {

QString StartStatusText(const QString& line) {
    return QStringLiteral("Downloading ") + line + QStringLiteral("...");
}

QString RedirectStatusText(const QString& newAddress) {
    return QStringLiteral("Downloading ") + newAddress + QStringLiteral("... (Redirected)");
}

QString CounterStatusText(const engine::RunCounters& counters, bool unchanged) {
    return QStringLiteral("Downloading: ") + QString::number(counters.Downloading.load()) +
           QStringLiteral(" Error: ") + QString::number(counters.Errors.load()) +
           QStringLiteral(" Downloaded: ") + QString::number(counters.Downloaded.load()) +
           (unchanged ? QStringLiteral(" Unchanged: ") + QString::number(counters.Unchanged.load())
                      : QString()) +
           QStringLiteral(" Total: ") + QString::number(counters.Total.load());
}

QString RunTallyText(const app::RunTally& tally) {
    return QStringLiteral("%1 downloaded, %2 unchanged, %3 failed")
               .arg(tally.written())
               .arg(tally.unchanged)
               .arg(tally.failed) +
           (tally.cancelled ? QStringLiteral(", %1 cancelled").arg(tally.cancelled) : QString());
}

QString StoppedStatusText(const app::RunTally& tally, bool unchanged) {
    return QStringLiteral("Stopped: %1 downloaded, ").arg(tally.written()) +
           (unchanged ? QStringLiteral("%1 unchanged, ").arg(tally.unchanged) : QString()) +
           QStringLiteral("%1 failed, %2 not fetched").arg(tally.failed).arg(tally.stopped) +
           (tally.cancelled ? QStringLiteral(", %1 cancelled").arg(tally.cancelled) : QString());
}

} // namespace ornivex::ui
