/*
 * Checks how text in settings.ini becomes session options, and how changed options go back to it.
 * A settings file passes through a store into SessionOptions, which the tests query both directly
 * and through the snapshot a run receives. Option rows supply key, member and start value, so
 * loops can cover switches and numbers alike. Loading comes before any change, since the setters
 * write to the store that load was given.
 */
#include "app/sessionoptions.h"
#include "app/settingsstore.h"
#include "tempdir.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace ornivex::app;
using ornivex::test::TempDir;

namespace {

// Loads a settings.ini of these lines, with "/d" as the desktop; failed writes are counted.
struct Loaded {
    // The store is already built on the path when this body runs, so the file has to be written
    // before load reads it. A null array leaves the file out, as on a first start, while an empty
    // non-null one still writes the section header.
    explicit Loaded(const QByteArray& lines) {
        if (!lines.isNull())
            dir.write("settings.ini", "[Settings]\n" + lines);
        options.load(store, "/d", [this](std::exception_ptr) { ++failures; });
    }
    TempDir dir;
    SettingsStore store{dir.file("settings.ini")};
    SessionOptions options;
    int failures = 0;
};

// The value the run reads for a number option.
int RunValue(const ornivex::engine::DownloadOptions& run, ornivex::app::Option id) {
    ornivex::app::Options options;
    // The row's member pointer belongs to the app's Options, so the run's values are first copied
    // into the base part of one. An option held outside that base would show what a fresh Options
    // holds, not the run's value.
    static_cast<ornivex::engine::DownloadOptions&>(options) = run;
    return options.*ornivex::app::RowOf(id).number;
}

} // namespace

TEST(Options, LoadRulesCompareExactlyAndCaseSensitively) {
    const struct {
        Option option;
        QByteArray stored;
        bool expected;
    } cases[] = {
        {Option::DisplayErrors, "OFF", false},   {Option::DisplayErrors, "off", true},
        {Option::DisplayErrors, "Off", true},    {Option::DisplayErrors, "ON", true},
        {Option::DisplayErrors, "", true},       {Option::DisplayErrors, "OFF ", true},
        {Option::MultiThreaded, "OFF", false},   {Option::MultiThreaded, "no", true},
        {Option::Overwrite, "OFF", false},       {Option::Overwrite, "oFF", true},
        {Option::FullUrl, "ON", true},           {Option::FullUrl, "On", false},
        {Option::FullUrl, "on", false},          {Option::FullUrl, "yes", false},
        {Option::FullUrl, "OFF", false},         {Option::IncludeParameters, "ON", true},
        {Option::IncludeParameters, "1", false}, {Option::ShowSettings, "1", true},
        {Option::ShowSettings, "0", false},      {Option::ShowSettings, "", false},
        {Option::ShowSettings, "ON", false},     {Option::ShowSettings, "01", false},
        {Option::RetryFailed, "ON", true},       {Option::RetryFailed, "on", false},
        {Option::KeepConnections, "ON", true},   {Option::KeepConnections, "1", false},
    };
    // The rules differ by switch: DisplayErrors goes off just for "OFF", so "off" and an empty
    // value leave it on, while FullUrl goes on just for "ON" and ShowSettings just for "1".
    for (const auto& c : cases) {
        const QByteArray key = RowOf(c.option).key;
        // The rule is tried on its own first, because a value such as "OFF " can't reach it
        // through the file: trimmed there, it would load as "OFF" and turn the switch off.
        EXPECT_EQ(LoadSwitch(RowOf(c.option), QString::fromLatin1(c.stored)), c.expected)
            << key.data() << "=\"" << c.stored.data() << '"';
        // settings.ini itself drops the spaces around a value.
        if (c.stored.trimmed() != c.stored)
            continue;
        Loaded loaded(key + '=' + c.stored + '\n');
        EXPECT_EQ(loaded.options.flag(c.option), c.expected) << key.data() << '=' << c.stored.data();
        // Nothing else moves.
        for (const OptionRow& row : OptionRows())
            if (row.flag && row.id != c.option) {
                EXPECT_EQ(loaded.options.flag(row.id), row.startsOn) << key.data() << " moved " << row.key;
            }
    }
}

TEST(Options, SaveLocation) {
    const struct {
        QString stored;
        QString desktop;
        QString expected;
    } cases[] = {
        {"", "/home/u/Desktop", "/home/u/Desktop/"},
        {"", "/home/u/Desktop/", "/home/u/Desktop/"},
        {"/srv/files", "/home/u/Desktop", "/srv/files"},
        {" typed by hand ", "/home/u/Desktop", " typed by hand "},
    };
    // An empty value becomes the desktop folder with one closing slash, whether or not the desktop
    // already had it. Other text passes unchanged: "/srv/files" gains no slash and " typed by hand
    // " keeps its spaces.
    for (const auto& c : cases)
        EXPECT_EQ(LoadText(RowOf(Option::SaveLocation), c.stored, c.desktop), c.expected);
}

TEST(Options, AFirstStartWritesOnlyTheSaveLocation) {
    Loaded loaded({});
    Options expected = StartOptions();
    expected.saveFolder = "/d/";
    EXPECT_EQ(loaded.options.values().saveFolder, expected.saveFolder);
    for (const OptionRow& row : OptionRows()) {
        if (row.flag) {
            EXPECT_EQ(loaded.options.flag(row.id), expected.*row.flag) << row.key;
        }
        if (row.key) {
            EXPECT_EQ(loaded.store.ReadSetting(row.key, "<none>"),
                      row.id == Option::SaveLocation ? "/d/" : "<none>")
                << row.key;
        }
    }
    EXPECT_EQ(loaded.failures, 0);
}

TEST(Options, LoadedValuesAreWrittenBackAsTheirControlsWouldExceptTheMenuSwitches) {
    Loaded loaded("SaveLocation=/x/\nDisplayErrors=off\nFullURL=ON\nIncludeParameters=ON\nMultiThreaded=OFF\n"
                  "Overwrite=OFF\nShowSettings=1\nRetryFailed=ON\nKeepConnections=ON\n");
    const Options& o = loaded.options.values();
    EXPECT_EQ(o.saveFolder, "/x/");
    EXPECT_TRUE(o.displayErrors);
    EXPECT_TRUE(o.fullUrl && o.includeParameters && o.showSettings && o.retryFailed && o.keepConnections);
    EXPECT_FALSE(o.multiThreaded || o.overwrite);
    // The run reads the same values.
    const ornivex::engine::DownloadOptions run = loaded.options.shared().snapshot();
    EXPECT_EQ(run.saveFolder, "/x/");
    EXPECT_TRUE(run.fullUrl && run.retryFailed && run.keepConnections);
    EXPECT_FALSE(run.multiThreaded);

    // What was loaded unchanged stays as it was stored; a later change is written in its own words.
    loaded.dir.write("settings.ini", "[Settings]\nDisplayErrors=off\nRetryFailed=ON\n");
    QSignalSpy changed(&loaded.options, &SessionOptions::changed);
    loaded.options.setFlag(Option::FullUrl, true); // no change: nothing written or announced
    EXPECT_EQ(changed.count(), 0);
    loaded.options.setFlag(Option::RetryFailed, false);
    loaded.options.setFlag(Option::ShowSettings, false);
    loaded.options.setText(Option::UserAgent, "agent"); // never kept
    // The user agent counts like the two switches: an option that isn't kept in the file still
    // announces its change and reaches the run's snapshot.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(loaded.store.ReadSetting("DisplayErrors", {}), "off");
    // Both switches went off, yet each is stored in the form its own load rule reads: "OFF" here,
    // "0" for ShowSettings.
    EXPECT_EQ(loaded.store.ReadSetting("RetryFailed", {}), "OFF");
    EXPECT_EQ(loaded.store.ReadSetting("ShowSettings", {}), "0");
    EXPECT_EQ(loaded.store.ReadSetting("FullURL", "<none>"), "<none>");
    EXPECT_EQ(loaded.options.shared().snapshot().userAgent, "agent");
}

TEST(Options, AWriteThatFailsIsReportedAndLoadingGoesOn) {
    SettingsStore store("/nonexistent/folder/settings.ini");
    SessionOptions options;
    int failures = 0;
    options.load(store, "/d", [&](std::exception_ptr) { ++failures; });
    EXPECT_EQ(failures, 1); // the save location, the only value that differs from the start
    EXPECT_EQ(options.text(Option::SaveLocation), "/d/");
    // During load a failed write goes to the callback, but a setter throws to its caller, who must
    // not take the exception to mean that the old value is back.
    EXPECT_THROW(options.setFlag(Option::FullUrl, true), std::exception);
    EXPECT_TRUE(options.flag(Option::FullUrl)); // the value stays changed
}

// A number is read when it is a whole number in its range, else it keeps its start value (which may
// stand outside the range: 0 for "chosen by the program"); a choice is written as a number.
TEST(Options, NumbersAreReadInTheirRangeAndWrittenWhenChosen) {
    const struct {
        Option option;
        QByteArray stored;
        int expected;
    } cases[] = {
        {Option::Connections, "16", 16}, {Option::Connections, "64", 64}, {Option::Connections, "65", 0},
        {Option::Connections, "0", 0},   {Option::Connections, "-3", 0},  {Option::Connections, "8x", 0},
        {Option::PerHost, "1", 1},       {Option::PerHost, "0", 6},       {Option::PerHost, "", 6},
        {Option::LimitRate, "512", 512}, {Option::LimitRate, "-1", 0},    {Option::LimitRate, "1e3", 0},
    };
    // PerHost shows the fallback most clearly: "0" gives its start value 6, so it was refused and
    // not read as zero. Connections takes 64 but refuses 65, and "8x" isn't cut down to 8.
    for (const auto& c : cases) {
        const QByteArray key = RowOf(c.option).key;
        Loaded loaded(key + '=' + c.stored + '\n');
        EXPECT_EQ(loaded.options.number(c.option), c.expected) << key.data() << '=' << c.stored.data();
        EXPECT_EQ(RunValue(loaded.options.shared().snapshot(), c.option), c.expected) << key.data();
    }
    Loaded loaded({});
    EXPECT_EQ(loaded.store.ReadSetting("Connections", "<none>"), "<none>");
    loaded.options.setNumber(Option::Connections, 32);
    loaded.options.setNumber(Option::LimitRate, 100);
    EXPECT_EQ(loaded.store.ReadSetting("Connections", {}), "32");
    EXPECT_EQ(loaded.store.ReadSetting("LimitRate", {}), "100");
    EXPECT_EQ(loaded.options.shared().snapshot().connections, 32);
}
