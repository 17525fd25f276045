#pragma once

#include <QString>

namespace ornivex::engine {
struct RunCounters;
}
namespace ornivex::app {
struct RunTally;
}

namespace ornivex::ui {

// The status bar texts of a run.

// A sequential run starts fetching a line.
QString StartStatusText(const QString& line);
// A redirect arrived (shown only while "Multi-Threaded" is off).
QString RedirectStatusText(const QString& newAddress);
// The counters of a multi-threaded run, shown every 100 ms; with unchanged, the lines whose saved file
// was still current too.
QString CounterStatusText(const engine::RunCounters& counters, bool unchanged = false);
// "N downloaded, M unchanged, K failed", after the completion text of a run that kept the record: the
// lines as "Show Changes..." counts them (downloaded: new, changed or downloaded).
QString RunTallyText(const app::RunTally& tally);
// After STOP: "Stopped: N downloaded, K failed, S not fetched", with "M unchanged" after the downloaded
// ones when unchanged is true.
QString StoppedStatusText(const app::RunTally& tally, bool unchanged);
// How long a finished run took: "12.345 sec", the number as the user's locale writes it.
QString ElapsedStatusText(quint32 elapsedMs);

} // namespace ornivex::ui
