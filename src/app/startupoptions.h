#pragma once

#include <QString>

namespace ornivex::app {

class SettingsStore;

// The keys of settings.ini, section "Settings".
namespace SettingKey {
inline constexpr char SaveLocation[] = "SaveLocation";
inline constexpr char DisplayErrors[] = "DisplayErrors";
inline constexpr char FullURL[] = "FullURL";
inline constexpr char IncludeParameters[] = "IncludeParameters";
inline constexpr char MultiThreaded[] = "MultiThreaded";
inline constexpr char Overwrite[] = "Overwrite";
inline constexpr char ShowSettings[] = "ShowSettings";
inline constexpr char RetryFailed[] = "RetryFailed";
inline constexpr char KeepConnections[] = "KeepConnections";
} // namespace SettingKey

// The texts stored under the keys, or each key's default when it is missing.
struct StoredOptionTexts {
    QString saveLocation;
    QString displayErrors = QStringLiteral("ON");
    QString fullUrl = QStringLiteral("OFF");
    QString includeParameters = QStringLiteral("OFF");
    QString multiThreaded = QStringLiteral("ON");
    QString overwrite = QStringLiteral("ON");
    QString showSettings;
    QString retryFailed = QStringLiteral("OFF");
    QString keepConnections = QStringLiteral("OFF");
};

// What the main window's controls start with; the member defaults are the form's own.
struct StartupOptions {
    QString saveLocation;
    bool displayErrors = true;
    bool fullUrl = false;
    bool includeParameters = false;
    bool multiThreaded = true;
    bool overwrite = true;
    bool showSettings = false;
    bool retryFailed = false;
    bool keepConnections = false;

    bool operator==(const StartupOptions&) const = default;
};

// Reads the keys in their loading order: SaveLocation, DisplayErrors, FullURL, IncludeParameters,
// MultiThreaded, Overwrite, ShowSettings, then RetryFailed and KeepConnections.
StoredOptionTexts ReadStoredOptions(const SettingsStore& store);

// The load rules: only the exact texts "OFF" clear the options that default to ticked, only "ON" ticks
// the others (RetryFailed and KeepConnections among them), only "1" shows the optional rows; an empty save
// location becomes desktopFolder with a trailing "/".
StartupOptions ApplyLoadRules(const StoredOptionTexts& stored, const QString& desktopFolder);

// ReadStoredOptions and ApplyLoadRules with the user's desktop folder (DesktopFolder).
StartupOptions LoadStartupOptions(const SettingsStore& store);

// The text a check box writes: "ON" when ticked, "OFF" when clear.
QString OnOff(bool checked);

} // namespace ornivex::app
