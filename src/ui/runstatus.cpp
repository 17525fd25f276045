#include "ui/runstatus.h"

#include "engine/runstate.h"

namespace ornivex::ui {

QString StartStatusText(const QString& line) {
    return QStringLiteral("Downloading ") + line + QStringLiteral("...");
}

QString RedirectStatusText(const QString& newAddress) {
    return QStringLiteral("Downloading ") + newAddress + QStringLiteral("... (Redirected)");
}

QString CounterStatusText(const engine::RunCounters& counters) {
    return QStringLiteral("Downloading: ") + QString::number(counters.Downloading.load()) +
           QStringLiteral(" Error: ") + QString::number(counters.Errors.load()) +
           QStringLiteral(" Downloaded: ") + QString::number(counters.Downloaded.load()) +
           QStringLiteral(" Total: ") + QString::number(counters.Total.load());
}

} // namespace ornivex::ui
