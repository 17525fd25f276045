/*
 * Turns the texts of the settings file into typed start values in two steps. ReadStoredOptions()
 * only fetches texts, and ApplyLoadRules() only interprets them, without touching the file;
 * LoadStartupOptions() joins the two and supplies the desktop folder.
 */
#include "app/startupoptions.h"

#include "app/desktopfolder.h"
#include "app/settingsstore.h"
#include "text/slash.h"

namespace ornivex::app {

StoredOptionTexts ReadStoredOptions(const SettingsStore& store) {
    // A missing key takes its text from here and then passes through the same rules as a stored
    // one.
    const StoredOptionTexts defaults;
    StoredOptionTexts stored;
    stored.saveLocation = store.ReadSetting(SettingKey::SaveLocation, defaults.saveLocation);
    stored.displayErrors = store.ReadSetting(SettingKey::DisplayErrors, defaults.displayErrors);
    stored.fullUrl = store.ReadSetting(SettingKey::FullURL, defaults.fullUrl);
    stored.includeParameters = store.ReadSetting(SettingKey::IncludeParameters, defaults.includeParameters);
    stored.multiThreaded = store.ReadSetting(SettingKey::MultiThreaded, defaults.multiThreaded);
    stored.overwrite = store.ReadSetting(SettingKey::Overwrite, defaults.overwrite);
    stored.showSettings = store.ReadSetting(SettingKey::ShowSettings, defaults.showSettings);
    stored.retryFailed = store.ReadSetting(SettingKey::RetryFailed, defaults.retryFailed);
    stored.keepConnections = store.ReadSetting(SettingKey::KeepConnections, defaults.keepConnections);
    return stored;
}

StartupOptions ApplyLoadRules(const StoredOptionTexts& stored, const QString& desktopFolder) {
    StartupOptions options;
    options.saveLocation = stored.saveLocation;
    // Only the desktop folder gets a trailing slash here; a stored folder is taken as it is.
    if (options.saveLocation.isEmpty())
        options.saveLocation = text::WithTrailingSlash(desktopFolder);
    // The comparisons are exact, and the word tested for decides where other texts fall: "off" in
    // lower case leaves displayErrors on, while "on" leaves fullUrl off.
    options.displayErrors = stored.displayErrors != u"OFF";
    options.fullUrl = stored.fullUrl == u"ON";
    options.includeParameters = stored.includeParameters == u"ON";
    options.multiThreaded = stored.multiThreaded != u"OFF";
    options.overwrite = stored.overwrite != u"OFF";
    options.showSettings = stored.showSettings == u"1";
    options.retryFailed = stored.retryFailed == u"ON";
    options.keepConnections = stored.keepConnections == u"ON";
    return options;
}

StartupOptions LoadStartupOptions(const SettingsStore& store) {
    return ApplyLoadRules(ReadStoredOptions(store), DesktopFolder());
}

// Gives the spellings that the rules above test for, except for showSettings, which is on only
// with "1".
QString OnOff(bool checked) {
    return checked ? QStringLiteral("ON") : QStringLiteral("OFF");
}

} // namespace ornivex::app
