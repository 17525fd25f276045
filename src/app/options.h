#pragma once

#include "engine/downloadoptions.h"

#include <QString>
#include <span>

namespace ornivex::app {

// Every option of the program: what a run reads, plus what only the window uses.
struct Options : engine::DownloadOptions {
    bool showSettings = false; // the "User Agent:" and "Output Filename Format:" rows
    // The proxy of every fetch (see ProxyOf); its password is never an option.
    QString proxyMode; // "none" (also when empty), "system" or "manual"
    QString proxyType; // "http", "https" or "socks5"
    QString proxyHost;
    int proxyPort = 0;
    QString proxyUser;
    // The desktop: the icon in the tray, and addresses copied anywhere going to the list.
    bool trayIcon = false;
    bool watchClipboard = false;
};

enum class Option {
    SaveLocation,
    DisplayErrors,
    FullUrl,
    IncludeParameters,
    MultiThreaded,
    Overwrite,
    ShowSettings,
    RetryFailed,
    KeepConnections,
    UserAgent,
    Connections,
    PerHost,
    LimitRate,
    Pieces,
    SkipUnchanged,
    Resume,
    ServerNames,
    KeepUnicode,
    ProxyMode,
    ProxyType,
    ProxyHost,
    ProxyPort,
    ProxyUser,
    CookiesFile,
    ChecksumsFile,
    TrayIcon,
    WatchClipboard,
};

// One option: where it is kept, how a stored text is read, where the run reads it, its command-line flag
// and the window's control for it. Loading, saving, the window's bindings and the command line are all
// made from these rows, so a new option is one row (and its control, if it has one).
struct OptionRow {
    Option id;
    const char* key; // in settings.ini, section "Settings"; null: never kept
    // A switch has `flag`, a text has `text`.
    bool Options::*flag;
    QString Options::*text;
    // A switch is written as onText or offText. Loading compares exactly: a switch that starts on is
    // cleared only by offText, one that starts off is set only by onText.
    bool startsOn;
    const char* onText;
    const char* offText;
    // Whether a loaded value that differs from the start value is written back, as a control set from it
    // would write it; the menu's switches are written only when the user clicks them.
    bool writtenAtLoad;
    const char* commandLine; // the flag's name without "--"; null: not on the command line
    const char* valueName;   // for a text on the command line
    const char* help;        // the command line's help
    const char* control;     // the object name of the window's control or menu item; null: none
    // A number has `number`, chosen from least to most (a stored value outside is read as the start
    // value, which may lie outside: 0 for "chosen by the program").
    int Options::*number = nullptr;
    int least = 0;
    int most = 0;
};

// In the order the options are loaded at start-up.
std::span<const OptionRow> OptionRows();
const OptionRow& RowOf(Option id);

// The value a stored text gives; a missing key reads as its default text (the start value's).
bool LoadSwitch(const OptionRow& row, const QString& stored);
// An empty stored save location becomes desktopFolder with a trailing "/".
QString LoadText(const OptionRow& row, const QString& stored, const QString& desktopFolder);
// The text a switch is written as.
QString SwitchText(const OptionRow& row, bool on);
// The value a stored or typed number gives: start when it is not a whole number from least to most.
int LoadNumber(const OptionRow& row, const QString& stored, int start);
bool NumberInRange(const OptionRow& row, qint64 value);
// The text an option is written as.
QString StoredText(const OptionRow& row, const Options& values);

// What the window's controls start with before anything is loaded.
Options StartOptions();

} // namespace ornivex::app
