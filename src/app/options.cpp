/*
 * Holds one table that describes each option, and the functions that turn stored text into values
 * and back by its rows. A row points at the member of Options that it governs, so loading, storing
 * and setting the start values need no code per option. StartOptions gives the values before
 * anything is read; LoadSwitch, LoadText and LoadNumber interpret a stored string, falling back
 * where it is unusable; StoredText makes the string to keep. The table is constant and shared by
 * all of them, and its order must follow the Option enumeration.
 */
#include "app/options.h"

#include "app/useragents.h"
#include "text/slash.h"

#include <array>

namespace ornivex::app {

namespace {

using O = Options;
using D = engine::DownloadOptions;

// Each row sets exactly one of three member pointers: a switch, a text or a number. The number's
// pointer and its two inclusive bounds come last, so the other rows leave them out. Rows are
// filled by position, and neighbouring columns often share a type, so two swapped entries can
// still compile. On and off texts belong to switches alone; ShowSettings uses "1" and "0" where
// the other switches use "ON" and "OFF".
constexpr OptionRow kRows[] = {
    {Option::SaveLocation, "SaveLocation", nullptr, &D::saveFolder, false, nullptr, nullptr, true, "folder",
     "DIR", "the folder the files go to (the current folder when not given)", "Edit1"},
    {Option::DisplayErrors, "DisplayErrors", &D::displayErrors, nullptr, true, "ON", "OFF", true, nullptr,
     nullptr, nullptr, "CheckBox1"},
    {Option::FullUrl, "FullURL", &D::fullUrl, nullptr, false, "ON", "OFF", true, "full-url", nullptr,
     "name files after the whole URL (\"Full URL\")", "CheckBox2"},
    {Option::IncludeParameters, "IncludeParameters", &D::includeParameters, nullptr, false, "ON", "OFF", true,
     "include-parameters", nullptr, "keep the query in file names (\"Include Parameters\")", "CheckBox3"},
    {Option::MultiThreaded, "MultiThreaded", &D::multiThreaded, nullptr, true, "ON", "OFF", true, "parallel",
     nullptr, "several lines at once (\"Multi-Threaded\")", "CheckBox4"},
    {Option::Overwrite, "Overwrite", &D::overwrite, nullptr, true, "ON", "OFF", true, "overwrite", nullptr,
     "replace files of the same name instead of numbering new ones", "CheckBox5"},
    {Option::ShowSettings, "ShowSettings", &O::showSettings, nullptr, false, "1", "0", true, nullptr, nullptr,
     nullptr, "DisplaySettings1"},
    {Option::RetryFailed, "RetryFailed", &D::retryFailed, nullptr, false, "ON", "OFF", false, "retry",
     nullptr, "try a line that failed in a way that may pass up to 3 more times", "RetryFailedDownloads1"},
    {Option::KeepConnections, "KeepConnections", &D::keepConnections, nullptr, false, "ON", "OFF", false,
     "keep-connections", nullptr, "reuse open connections between the lines", "KeepConnectionsOpen1"},
    {Option::UserAgent, nullptr, nullptr, &D::userAgent, false, nullptr, nullptr, false, "user-agent", "TEXT",
     "the User-Agent sent with every request", "ComboBox1"},
    {Option::Connections, "Connections", nullptr, nullptr, false, nullptr, nullptr, false, "connections", "N",
     "lines of a multi-threaded run in flight at once, 1 to 64 (default: twice the processors)",
     "SimultaneousDownloads1", &D::connections, 1, 64},
    {Option::PerHost, "PerHostConnections", nullptr, nullptr, false, nullptr, nullptr, false, "per-host", "M",
     "transfers to one host at once, 1 to 64 (default 6)", "ConnectionsPerHost1", &D::perHost, 1, 64},
    {Option::LimitRate, "LimitRate", nullptr, nullptr, false, nullptr, nullptr, false, "limit-rate", "RATE",
     "the whole run's download speed in KiB/s, or with a suffix: K (KiB/s), M (MiB/s) or G (GiB/s), as in "
     "512K or 2M (default 0: no limit)",
     "LimitDownloadSpeed1", &D::limitRateKiB, 0, 10000000},
    {Option::Pieces, "Pieces", nullptr, nullptr, false, nullptr, nullptr, false, "split", "N",
     "fetch a file of at least N MiB whose server takes ranges as N pieces at once, 1 to 16 (default 1: "
     "one connection per file)",
     "PiecesPerFile1", &D::pieces, 1, 16},
    {Option::SkipUnchanged, "SkipUnchanged", &D::skipUnchanged, nullptr, false, "ON", "OFF", false,
     "skip-unchanged", nullptr, "ask whether a file saved by an earlier run changed; keep it when it did not",
     "SkipUnchangedFiles1"},
    {Option::Resume, "Resume", &D::resume, nullptr, false, "ON", "OFF", false, "continue", nullptr,
     "continue a transfer that an earlier run or attempt left cut (its .part)", "ResumeDownloads1"},
    {Option::ServerNames, "ServerFileNames", &D::serverNames, nullptr, false, "ON", "OFF", false,
     "server-names", nullptr,
     "name files as the server does (Content-Disposition, else the address after redirects)",
     "UseServerFileNames1"},
    {Option::KeepUnicode, "KeepUnicode", &D::keepUnicode, nullptr, false, "ON", "OFF", false, "keep-unicode",
     nullptr, "keep the letters and digits of every script in file names", "KeepNonASCIILetters1"},
    // The proxy's rows are set together by the "Proxy..." dialog; --proxy takes them all in one address.
    {Option::ProxyMode, "ProxyMode", nullptr, &O::proxyMode, false, nullptr, nullptr, false, nullptr, nullptr,
     nullptr, nullptr},
    {Option::ProxyType, "ProxyType", nullptr, &O::proxyType, false, nullptr, nullptr, false, nullptr, nullptr,
     nullptr, nullptr},
    {Option::ProxyHost, "ProxyHost", nullptr, &O::proxyHost, false, nullptr, nullptr, false, nullptr, nullptr,
     nullptr, nullptr},
    {Option::ProxyPort, "ProxyPort", nullptr, nullptr, false, nullptr, nullptr, false, nullptr, nullptr,
     nullptr, nullptr, &O::proxyPort, 1, 65535},
    {Option::ProxyUser, "ProxyUser", nullptr, &O::proxyUser, false, nullptr, nullptr, false, nullptr, nullptr,
     nullptr, nullptr},
    // The window's "Cookies..." chooses the file in a dialog of its own.
    {Option::CookiesFile, "CookiesFile", nullptr, &D::cookiesFile, false, nullptr, nullptr, false, "cookies",
     "FILE", "a cookies.txt file as browsers export it; its cookies go only to the hosts it names", nullptr},
    // File > "Verify with Checksums..." chooses the file.
    {Option::ChecksumsFile, "ChecksumsFile", nullptr, &D::checksumsFile, false, nullptr, nullptr, false,
     "checksums", "FILE",
     "verify each file against the checksums of FILE (as sha256sum, sha512sum, sha1sum or md5sum write "
     "them), by its name; a file that does not match fails",
     nullptr},
    {Option::TrayIcon, "TrayIcon", &O::trayIcon, nullptr, false, "ON", "OFF", false, nullptr, nullptr,
     nullptr, "TrayIcon1"},
    {Option::WatchClipboard, "WatchClipboard", &O::watchClipboard, nullptr, false, "ON", "OFF", false,
     nullptr, nullptr, nullptr, "WatchClipboard1"},
};

// Each row sits at its option's place, so RowOf is an index.
constexpr bool RowsInOrder() {
    for (std::size_t i = 0; i < std::size(kRows); ++i)
        if (std::size_t(kRows[i].id) != i)
            return false;
    return true;
}
// A row out of place stops the build instead of making RowOf return another option's row. The
// check covers the rows that are present, so a new Option value needs its row added here too.
static_assert(RowsInOrder());

} // namespace

// The span refers to a static array and stays valid for the life of the program.
std::span<const OptionRow> OptionRows() {
    return kRows;
}

// The index is not checked: id must be an option that has a row.
const OptionRow& RowOf(Option id) {
    return kRows[std::size_t(id)];
}

// A missing or unknown text gives the start value, because only the exact opposite text changes
// it. Overwrite starts on, so "" and "off" leave it on and only "OFF" turns it off; FullUrl starts
// off and only "ON" turns it on. The row must be a switch.
bool LoadSwitch(const OptionRow& row, const QString& stored) {
    return row.startsOn ? stored != QLatin1StringView(row.offText) : stored == QLatin1StringView(row.onText);
}

// Only an empty SaveLocation is replaced, by the desktop folder; other texts, empty ones included,
// come back as stored.
QString LoadText(const OptionRow& row, const QString& stored, const QString& desktopFolder) {
    if (row.id != Option::SaveLocation || !stored.isEmpty())
        return stored;
    return text::WithTrailingSlash(desktopFolder);
}

// Writes the exact spelling that LoadSwitch compares with, so a switch survives being stored and
// loaded.
QString SwitchText(const OptionRow& row, bool on) {
    return QString::fromLatin1(on ? row.onText : row.offText);
}

// Yields a number within the row's bounds or else start. For Connections, 1 to 64, " 8 " gives 8,
// while "65", "abc" and an empty text give start. Suffixes are not understood here: "2M" for
// LimitRate gives start as well, since StoredText writes plain digits.
int LoadNumber(const OptionRow& row, const QString& stored, int start) {
    bool number = false;
    const int value = stored.trimmed().toInt(&number);
    return number && (NumberInRange(row, value) || value == start) ? value : start;
}

// Both bounds count as inside. The wide parameter lets a caller test a value before narrowing it
// to int.
bool NumberInRange(const OptionRow& row, qint64 value) {
    return value >= row.least && value <= row.most;
}

// The text member is what remains when a row has neither switch nor number, so it must be set
// there. Pieces at 4 gives "4", TrayIcon off gives "OFF".
QString StoredText(const OptionRow& row, const Options& values) {
    if (row.flag)
        return SwitchText(row, values.*row.flag);
    if (row.number)
        return QString::number(values.*row.number);
    return values.*row.text;
}

Options StartOptions() {
    Options options;
    // Only switches take their start from the table; numbers and the other texts keep what Options
    // itself begins with.
    for (const OptionRow& row : kRows)
        if (row.flag)
            options.*row.flag = row.startsOn;
    // The list of user agents must not be empty, as constFirst needs an element.
    options.userAgent = UserAgents().constFirst();
    return options;
}

} // namespace ornivex::app
