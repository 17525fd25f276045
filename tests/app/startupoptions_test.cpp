/*
 * Checks how the texts kept in settings.ini become the options the program starts with.
 * ReadStoredOptions takes the texts from a store, ApplyLoadRules turns them into flags and a save
 * folder, and LoadStartupOptions has to agree with those two run in turn. The rules are first
 * tried on texts set by hand, then on a real file.
 */
#include "app/settingsstore.h"
#include "app/startupoptions.h"
#include "tempdir.h"

#include <gtest/gtest.h>

using namespace ornivex::app;
using ornivex::test::TempDir;

TEST(StartupOptions, LoadRulesCompareExactlyAndCaseSensitively) {
    struct Case {
        // Pointers to members, so that one loop can set any text and check the flag that belongs
        // to it.
        QString StoredOptionTexts::*text;
        QString stored;
        bool StartupOptions::*option;
        bool expected;
    };
    using S = StoredOptionTexts;
    using O = StartupOptions;
    // Three flags turn false on exactly "OFF", so a misspelt text leaves them on. fullUrl and
    // includeParameters need exactly "ON", and showSettings needs exactly "1"; other texts leave
    // these off.
    const Case cases[] = {
        {&S::displayErrors, "OFF", &O::displayErrors, false},
        {&S::displayErrors, "off", &O::displayErrors, true},
        {&S::displayErrors, "Off", &O::displayErrors, true},
        {&S::displayErrors, "ON", &O::displayErrors, true},
        {&S::displayErrors, "", &O::displayErrors, true},
        {&S::displayErrors, "OFF ", &O::displayErrors, true},
        {&S::multiThreaded, "OFF", &O::multiThreaded, false},
        {&S::multiThreaded, "no", &O::multiThreaded, true},
        {&S::overwrite, "OFF", &O::overwrite, false},
        {&S::overwrite, "oFF", &O::overwrite, true},
        {&S::fullUrl, "ON", &O::fullUrl, true},
        {&S::fullUrl, "On", &O::fullUrl, false},
        {&S::fullUrl, "on", &O::fullUrl, false},
        {&S::fullUrl, "yes", &O::fullUrl, false},
        {&S::fullUrl, "OFF", &O::fullUrl, false},
        {&S::includeParameters, "ON", &O::includeParameters, true},
        {&S::includeParameters, "1", &O::includeParameters, false},
        {&S::showSettings, "1", &O::showSettings, true},
        {&S::showSettings, "0", &O::showSettings, false},
        {&S::showSettings, "", &O::showSettings, false},
        {&S::showSettings, "ON", &O::showSettings, false},
        {&S::showSettings, "01", &O::showSettings, false},
    };
    for (const Case& c : cases) {
        StoredOptionTexts stored;
        stored.*c.text = c.stored;
        const StartupOptions options = ApplyLoadRules(stored, "/home/u/Desktop");
        EXPECT_EQ(options.*c.option, c.expected) << '"' << c.stored.toStdString() << '"';
        // Nothing else moves.
        StartupOptions expected = options;
        expected.*c.option = StartupOptions{}.*c.option;
        // The rules fill this in from the desktop folder, so it has to be emptied before the
        // comparison with untouched options.
        expected.saveLocation.clear();
        EXPECT_EQ(expected, StartupOptions{});
    }
}

TEST(StartupOptions, SaveLocation) {
    struct Case {
        QString stored;
        QString desktop;
        QString expected;
    };
    // An empty text gives the desktop folder with one slash at its end, added if it is not there.
    // A stored text is used as it stands, with no slash added and no blanks trimmed.
    const Case cases[] = {
        {"", "/home/u/Desktop", "/home/u/Desktop/"},
        {"", "/home/u/Desktop/", "/home/u/Desktop/"},
        {"/srv/files", "/home/u/Desktop", "/srv/files"},
        {" typed by hand ", "/home/u/Desktop", " typed by hand "},
    };
    for (const Case& c : cases) {
        StoredOptionTexts stored;
        stored.saveLocation = c.stored;
        EXPECT_EQ(ApplyLoadRules(stored, c.desktop).saveLocation, c.expected);
    }
}

TEST(StartupOptions, MissingFileGivesFormDefaultsAndStoredTextsAreRead) {
    TempDir dir;
    SettingsStore store(dir.file("settings.ini"));
    StartupOptions defaults;
    defaults.saveLocation = "/d/";
    EXPECT_EQ(ApplyLoadRules(ReadStoredOptions(store), "/d"), defaults);
    EXPECT_FALSE(dir.exists("settings.ini"));

    dir.write("settings.ini", "[Settings]\nSaveLocation=/x/\nDisplayErrors=off\nFullURL=ON\n"
                              "IncludeParameters=ON\nMultiThreaded=OFF\nOverwrite=OFF\nShowSettings=1\n");
    const StartupOptions loaded = ApplyLoadRules(ReadStoredOptions(store), "/d");
    // DisplayErrors=off still gives true because its case is wrong. The outer parentheses keep the
    // macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(loaded, (StartupOptions{"/x/", true, true, true, false, false, true}));
    // No desktop folder is passed here; the stored /x/ keeps the result from depending on it.
    EXPECT_EQ(LoadStartupOptions(store), loaded);
}

TEST(StartupOptions, CheckBoxTexts) {
    // The capitals matter, since the load rules compare case: a stored "on" would read back as
    // false for fullUrl.
    EXPECT_EQ(OnOff(true), "ON");
    EXPECT_EQ(OnOff(false), "OFF");
}
