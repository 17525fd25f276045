// The main window as a user meets it: start-up, the options and the keys they write, the menus and the
// list commands.

#include "app/desktopfolder.h"
#include "formfixture.h"
#include "ui/checksumsdialog.h"
#include "ui/cookiesdialog.h"
#include "ui/headersdialog.h"
#include "ui/visiblecaption.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <algorithm>

namespace ornivex::test {
namespace {

// Asked for at run time because the desktop folder differs between accounts. The start-up tests
// compare the folder field and the stored SaveLocation with this value.
QString desktopFolder() {
    return app::DesktopFolder();
}

using AppFormTest = FormFixture;

// The value the run reads for a number option.
int RunValue(const ornivex::engine::DownloadOptions& run, ornivex::app::Option id) {
    // Only the part that Options inherits from DownloadOptions is copied in; the rest keeps its
    // defaults. The option's row then gives the pointer to the member to read, so one helper
    // serves every number option. The id must belong to a row that has such a number member, and
    // that member must lie in the inherited part, or the value returned is not the run's.
    ornivex::app::Options options;
    static_cast<ornivex::engine::DownloadOptions&>(options) = run;
    return options.*ornivex::app::RowOf(id).number;
}

// Nothing is stored beforehand, so each value checked here is a built-in default. The files are
// looked at before any control is touched, because a later change to an option or to the list
// would write more.
TEST_F(AppFormTest, FirstStartShowsTheFormDefaultsAndWritesOnlyTheSaveLocation) {
    ui::TAppForm& f = startForm();

    EXPECT_EQ(f.windowTitle(), QStringLiteral("KESTRAL - Ornivex"));
    EXPECT_EQ(f.identity().AppVersion, QStringLiteral("3.3"));
    EXPECT_EQ(f.session().dataFolder(), program.path() + u'/');
    EXPECT_EQ(folderField()->text(), desktopFolder());
    // The whole file is compared, not just one key, so a default that start-up wrote needlessly
    // would show up here.
    EXPECT_EQ(program.read(QStringLiteral("settings.ini")),
              ("[Settings]\nSaveLocation=" + desktopFolder() + "\n").toUtf8());

    // Empty parts are skipped so that a final line break does not count as a fourth line. The
    // three lines are on screen only: list.txt does not exist until the list changes.
    EXPECT_EQ(urlList()->toPlainText().split(u'\n', Qt::SkipEmptyParts).size(), 3);
    EXPECT_FALSE(program.exists(QStringLiteral("list.txt")));
    EXPECT_TRUE(desktop.messages().empty());

    EXPECT_TRUE(checkBox("CheckBox1")->isChecked());  // Display Errors
    EXPECT_FALSE(checkBox("CheckBox2")->isChecked()); // Full URL
    EXPECT_FALSE(checkBox("CheckBox3")->isChecked()); // Include Parameters
    EXPECT_TRUE(checkBox("CheckBox4")->isChecked());  // Multi-Threaded
    EXPECT_TRUE(checkBox("CheckBox5")->isChecked());  // Overwrite
    EXPECT_FALSE(widget<QWidget>("Panel4")->isVisible());
    EXPECT_FALSE(widget<QWidget>("Panel5")->isVisible());
    EXPECT_FALSE(action("DisplaySettings1")->isChecked());
    EXPECT_TRUE(action("UpdateNotifications1")->isChecked());
    EXPECT_FALSE(action("UpdateNotifications1")->isEnabled());

    EXPECT_EQ(startButton()->text(), QStringLiteral("DOWNLOAD ALL"));
    EXPECT_FALSE(progressBar()->isVisible());
    EXPECT_EQ(widget<QTabWidget>("PageControl1")->currentWidget(), urlList());
    auto* agents = widget<QComboBox>("ComboBox1");
    EXPECT_EQ(agents->count(), 4);
    EXPECT_EQ(agents->currentIndex(), 0);
    EXPECT_TRUE(agents->currentText().startsWith(QStringLiteral("Mozilla/5.0 (Windows NT 6.1)")));
    // Intervals are in milliseconds: the checker ticks once a second from the start, while the
    // schedule timer is set to a minute but stays stopped.
    EXPECT_TRUE(widget<QTimer>("TimerChecker")->isActive());
    EXPECT_EQ(widget<QTimer>("TimerChecker")->interval(), 1000);
    EXPECT_FALSE(widget<QTimer>("TimerMultiThreadStatus")->isActive());
    EXPECT_FALSE(widget<QTimer>("TimerSchedule")->isActive());
    EXPECT_EQ(widget<QTimer>("TimerSchedule")->interval(), 60000);
}

// Every menu item but three has an icon, from the desktop theme or the program's own where the theme
// has none (this test runs without a theme).
TEST_F(AppFormTest, MenuItemsShowIconsWhereverTheThemeHasNone) {
    startForm();
    // A switch shows its check mark instead.
    const QStringList withoutIcon = {"SelectAll1",
                                     "ResettoDefaults1",
                                     "UpdateNotifications1",
                                     "DisplaySettings1",
                                     "RetryFailedDownloads1",
                                     "KeepConnectionsOpen1",
                                     "SkipUnchangedFiles1",
                                     "ResumeDownloads1",
                                     "UseServerFileNames1",
                                     "KeepNonASCIILetters1",
                                     "TrayIcon1",
                                     "WatchClipboard1"};
    // Separators, actions without an object name and the titles of submenus are left out, since
    // findChildren returns them along with the real items.
    int items = 0;
    for (QAction* item : form().findChildren<QAction*>()) {
        if (item->objectName().isEmpty() || item->isSeparator() || item->menu())
            continue;
        SCOPED_TRACE(item->objectName().toStdString());
        ++items;
        // The comparison works both ways: an item on the list must have no icon, and an item off
        // the list must have one. A new item without an icon therefore has to be added to the
        // list.
        EXPECT_EQ(item->icon().isNull(), withoutIcon.contains(item->objectName()));
        // An icon object can exist and still have nothing to draw, so a 16-pixel picture is
        // actually asked for.
        if (!item->icon().isNull()) {
            EXPECT_FALSE(item->icon().pixmap(16).isNull());
        }
    }
    // The exact count shows that the loop met the items at all, and it has to be changed whenever
    // a menu item is added or removed.
    EXPECT_EQ(items, 51);
}

// Each switch of the Options menu shows whether it is on by its check mark alone, as in any menu: no icon
// stands in its place, and the mark follows the option whichever way it changes.
TEST_F(AppFormTest, TheOptionsMenuSwitchesShowTheirStateByACheckMark) {
    ui::TAppForm& f = startForm();
    // The menu is found by its title, mnemonic sign included. If that title changes, the pointer
    // stays null and the test stops here instead of dereferencing it.
    QMenu* options = nullptr;
    for (QAction* title : f.menuBar()->actions())
        if (title->text() == QStringLiteral("&Options"))
            options = title->menu();
    ASSERT_NE(options, nullptr);
    int switches = 0;
    for (QAction* item : options->actions()) {
        if (!item->isCheckable())
            continue;
        SCOPED_TRACE(item->objectName().toStdString());
        ++switches;
        EXPECT_TRUE(item->icon().isNull());
        // The option behind a menu item is the row whose control name equals the item's object
        // name. A row may have no control, so the pointer is tested before it is compared.
        const auto row = std::find_if(app::OptionRows().begin(), app::OptionRows().end(), [&](const auto& r) {
            return r.control && item->objectName() == QLatin1StringView(r.control);
        });
        ASSERT_NE(row, app::OptionRows().end());
        // Three states are compared: as started, after the user's click, and after the option is
        // set from code. A switch that starts off goes on with the trigger and off again with
        // setFlag, so both directions are covered and the option ends as it began.
        app::SessionOptions& values = f.session().options();
        EXPECT_EQ(item->isChecked(), values.flag(row->id));
        item->trigger();
        EXPECT_EQ(item->isChecked(), values.flag(row->id));
        values.setFlag(row->id, !values.flag(row->id));
        EXPECT_EQ(item->isChecked(), values.flag(row->id));
    }
    EXPECT_EQ(switches, 9);
}

// The program file is replaced by plain text before the form starts, because the name and version
// shown are taken from it during start-up. The failure costs one error box and the texts, not the
// window.
TEST_F(AppFormTest, AnExecutableWithoutAVersionRecordIsReportedAndTheWindowStillOpens) {
    QFile::remove(executable());
    program.write(QStringLiteral("ornivex"), "not a program");
    ui::TAppForm& f = startForm();
    ASSERT_EQ(desktop.messages().size(), 1u);
    EXPECT_EQ(desktop.messages()[0].caption, QStringLiteral("Ornivex"));
    EXPECT_EQ(desktop.messages()[0].icon, ui::Desktop::Icon::Error);
    // The title is two texts joined by " - ". With both of them empty only the separator is left.
    EXPECT_EQ(f.windowTitle(), QStringLiteral(" - "));
    EXPECT_EQ(f.identity().AppVersion, QStringLiteral("65535.65535"));
    // The rest of the start-up still ran.
    EXPECT_EQ(f.session().dataFolder(), program.path() + u'/');
    EXPECT_EQ(setting("SaveLocation"), desktopFolder());
}

// A stored text counts only when it matches exactly. In the first case "off" is not "OFF", so
// errors stay displayed, and "On" is not "ON", so the full URL stays off. In the second case all
// the texts match and each control leaves its default. In the third "no" and the empty values
// match nothing, so the defaults hold.
TEST_F(AppFormTest, StoredValuesAreAppliedByTheExactRulesAndWrittenBackWhenTheyChangeAControl) {
    struct Case {
        const char* stored;
        bool displayErrors, fullUrl, includeParameters, multiThreaded, overwrite, rows;
    };
    const Case cases[] = {
        {"DisplayErrors=off\nFullURL=On\nShowSettings=0\n", true, false, false, true, true, false},
        {"DisplayErrors=OFF\nFullURL=ON\nIncludeParameters=ON\nMultiThreaded=OFF\nOverwrite="
         "OFF\nShowSettings=1\n",
         false, true, true, false, false, true},
        {"MultiThreaded=no\nOverwrite=\nShowSettings=\n", true, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each round writes the whole file anew before its form starts, so no key of an earlier
        // case is left over. SaveLocation is given too, which keeps the desktop folder out of the
        // result.
        program.write(QStringLiteral("settings.ini"),
                      QByteArray("[Settings]\nSaveLocation=/srv/files\n") + c.stored);
        startForm();
        EXPECT_EQ(folderField()->text(), QStringLiteral("/srv/files"));
        EXPECT_EQ(checkBox("CheckBox1")->isChecked(), c.displayErrors);
        EXPECT_EQ(checkBox("CheckBox2")->isChecked(), c.fullUrl);
        EXPECT_EQ(checkBox("CheckBox3")->isChecked(), c.includeParameters);
        EXPECT_EQ(checkBox("CheckBox4")->isChecked(), c.multiThreaded);
        EXPECT_EQ(checkBox("CheckBox5")->isChecked(), c.overwrite);
        // One stored value drives both rows and the check mark of the menu item, so the three must
        // agree.
        EXPECT_EQ(widget<QWidget>("Panel4")->isVisible(), c.rows);
        EXPECT_EQ(widget<QWidget>("Panel5")->isVisible(), c.rows);
        EXPECT_EQ(action("DisplaySettings1")->isChecked(), c.rows);
        // The form is closed before the next round replaces settings.ini, so that each form works
        // with its own case only.
        closeForm();
    }
    // The last case left the odd texts alone: no control changed, so nothing was written back.
    EXPECT_EQ(setting("MultiThreaded"), QStringLiteral("no"));
    EXPECT_EQ(setting("ShowSettings"), QString());
}

// The file is read again straight after each action, without closing the form, so a write put off
// until exit would fail here.
TEST_F(AppFormTest, EveryOptionControlWritesItsOwnKeyAtOnce) {
    startForm();
    const std::pair<const char*, const char*> boxes[] = {{"CheckBox1", "DisplayErrors"},
                                                         {"CheckBox2", "FullURL"},
                                                         {"CheckBox3", "IncludeParameters"},
                                                         {"CheckBox4", "MultiThreaded"},
                                                         {"CheckBox5", "Overwrite"}};
    action("DisplaySettings1")->trigger(); // the two optional rows can be clicked
    for (const auto& [name, key] : boxes) {
        SCOPED_TRACE(name);
        QCheckBox* box = checkBox(name);
        // Two clicks cover both texts whatever the default is: CheckBox1 starts on, so it writes
        // OFF and then ON, while CheckBox2 starts off and writes ON and then OFF. The expected
        // text comes from the box itself, which also shows that the file and the screen agree.
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(setting(key), box->isChecked() ? QStringLiteral("ON") : QStringLiteral("OFF"));
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(setting(key), box->isChecked() ? QStringLiteral("ON") : QStringLiteral("OFF"));
    }

    // A typed folder is kept exactly as typed, one write per keystroke.
    folderField()->clear();
    // Clearing the field is a change like any other: the key is kept with an empty value, not
    // removed and not put back to the default folder.
    EXPECT_EQ(setting("SaveLocation"), QString());
    QTest::keyClicks(folderField(), QStringLiteral("/data/in"));
    EXPECT_EQ(setting("SaveLocation"), QStringLiteral("/data/in"));

    // The user agent is not stored.
    QTest::keyClicks(widget<QComboBox>("ComboBox1"), QStringLiteral("x"));
    EXPECT_EQ(setting("UserAgent"), QStringLiteral("<none>"));
}

// The setting is checked in the file and then on a second form, so both the writing and the
// reading back are covered.
TEST_F(AppFormTest, DisplaySettingsSurvivesARestart) {
    startForm();
    action("DisplaySettings1")->trigger();
    EXPECT_TRUE(widget<QWidget>("Panel4")->isVisible());
    EXPECT_EQ(setting("ShowSettings"), QStringLiteral("1"));

    // This is the restart: a new form that knows the switch only from the settings.ini the first
    // one left.
    startForm();
    EXPECT_TRUE(action("DisplaySettings1")->isChecked());
    EXPECT_TRUE(widget<QWidget>("Panel4")->isVisible());
    EXPECT_TRUE(widget<QWidget>("Panel5")->isVisible());
    // "User Agent:" sits above "Output Filename Format:", both above "Save to Folder:".
    EXPECT_LT(widget<QWidget>("Panel4")->y(), widget<QWidget>("Panel5")->y());
    // y() is measured from the parent widget, so these comparisons mean something only while the
    // three panels share one parent.
    EXPECT_LT(widget<QWidget>("Panel5")->y(), widget<QWidget>("Panel2")->y());

    action("DisplaySettings1")->trigger();
    EXPECT_FALSE(widget<QWidget>("Panel4")->isVisible());
    EXPECT_FALSE(widget<QWidget>("Panel5")->isVisible());
    // Switching off stores "0"; the key is not removed.
    EXPECT_EQ(setting("ShowSettings"), QStringLiteral("0"));
}

// The file uses CR LF and the text widget LF, so the list is converted on the way in and back
// again on the way out.
TEST_F(AppFormTest, TheListIsRestoredWithTheCaretAtItsEndAndKeptOnEveryChange) {
    program.write(QStringLiteral("list.txt"), "http://a.test/1\r\nhttp://a.test/2\r\n");
    startForm();
    QPlainTextEdit* memo = urlList();
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("http://a.test/1\nhttp://a.test/2\n"));
    EXPECT_TRUE(memo->hasFocus());
    // characterCount() includes the closing paragraph mark that a Qt document always has, so the
    // last caret position is one less. Here two lines of 15 characters and a break each make 32
    // characters, the count is 33 and the caret stands at 32.
    EXPECT_EQ(memo->textCursor().position(), memo->document()->characterCount() - 1);

    QTest::keyClicks(memo, QStringLiteral("x"));
    // The caret was after the final break, so the typed letter forms a third line. In the kept
    // file that line is ended with CR LF as well, although the text on screen has no break after
    // it.
    EXPECT_EQ(keptListFile(), "http://a.test/1\r\nhttp://a.test/2\r\nx\r\n");

    QTest::mouseClick(widget<QPushButton>("Button4"), Qt::LeftButton); // "Clear List"
    EXPECT_EQ(memo->toPlainText(), QString());
    EXPECT_EQ(keptListFile(), QByteArray());
}

// The focus is put in the folder field before Select All and again before Copy, so a command that
// acted on the focused widget would take the wrong text. The steps build on each other: the
// selection made by Select All is the one copied and then deleted.
TEST_F(AppFormTest, TheEditMenuWorksOnTheUrlListWhereverTheFocusIs) {
    startForm();
    urlList()->setPlainText(QStringLiteral("one\ntwo"));
    folderField()->setFocus();
    action("SelectAll1")->trigger();
    EXPECT_TRUE(urlList()->hasFocus());
    // Qt gives a line break inside a selection as U+2029, not as a newline; the clipboard text
    // further on has the plain newline.
    EXPECT_EQ(urlList()->textCursor().selectedText(), QStringLiteral("one\u2029two"));
    EXPECT_FALSE(folderField()->hasSelectedText());

    folderField()->setFocus();
    action("Copy1")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("one\ntwo"));
    action("Delete1")->trigger();
    EXPECT_EQ(urlList()->toPlainText(), QString());
    // Delete leaves the clipboard alone, unlike Cut. The paste below depends on the copied text
    // still being there.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("one\ntwo"));
    action("Undo1")->trigger();
    EXPECT_EQ(urlList()->toPlainText(), QStringLiteral("one\ntwo"));
    // The caret is moved to the end without a selection, so the paste appends instead of landing
    // wherever the undo left the caret. "one\ntwo" followed by itself gives the text expected
    // below.
    QTextCursor cursor = urlList()->textCursor();
    cursor.movePosition(QTextCursor::End);
    urlList()->setTextCursor(cursor);
    action("Paste1")->trigger();
    EXPECT_EQ(urlList()->toPlainText(), QStringLiteral("one\ntwoone\ntwo"));
    action("SelectAll1")->trigger();
    action("Cut1")->trigger();
    EXPECT_EQ(urlList()->toPlainText(), QString());
    EXPECT_EQ(keptListFile(), QByteArray());
    // Emptying the list leaves an empty file behind; the file is not deleted.
    EXPECT_TRUE(program.exists(QStringLiteral("list.txt")));
}

// The dialog's answer is set beforehand as a file and an encoding, and the desktop of the fixture
// hands it to the form when a dialog would open.
TEST_F(AppFormTest, LoadAndSaveUseTheFileAndEncodingChosenInTheDialog) {
    startForm();
    // The file starts with the UTF-8 byte order mark, holds a letter of two bytes and has no final
    // line break, so all three can be followed through loading, keeping and saving.
    program.write(QStringLiteral("in.txt"), "\xEF\xBB\xBFhttp://b.test/\xC3\xA9\r\nhttp://b.test/2");
    desktop.openChoice = ui::ListFileChoice{program.file(QStringLiteral("in.txt")), app::ListEncoding::Utf8};
    QTest::mouseClick(widget<QPushButton>("Button2"), Qt::LeftButton); // "Load List"
    EXPECT_EQ(urlList()->toPlainText(), QStringLiteral("http://b.test/\u00e9\nhttp://b.test/2"));
    // The kept copy has no byte order mark and ends its last line, unlike the file that was
    // loaded. Loading counts as a change of the list, so the copy is written at once.
    EXPECT_EQ(keptListFile(), "http://b.test/\xC3\xA9\r\nhttp://b.test/2\r\n");

    desktop.saveChoice = ui::ListFileChoice{program.file(QStringLiteral("out.txt")), app::ListEncoding::Utf8};
    action("SaveURLList1")->trigger();
    // A saved list does get the byte order mark and CR LF between lines, but no break after the
    // last line, because the text on screen has none.
    EXPECT_EQ(program.read(QStringLiteral("out.txt")),
              "\xEF\xBB\xBFhttp://b.test/\xC3\xA9\r\nhttp://b.test/2");

    // A file that cannot be read reaches the standard error box and leaves the list alone.
    desktop.openChoice =
        ui::ListFileChoice{program.file(QStringLiteral("missing.txt")), app::ListEncoding::Ansi};
    action("LoadURLList1")->trigger();
    ASSERT_EQ(desktop.messages().size(), 1u);
    EXPECT_EQ(desktop.messages()[0].caption, QStringLiteral("Ornivex"));
    EXPECT_EQ(desktop.messages()[0].icon, ui::Desktop::Icon::Error);
    EXPECT_TRUE(desktop.messages()[0].text.endsWith(u'.'));
    EXPECT_EQ(urlList()->toPlainText(), QStringLiteral("http://b.test/\u00e9\nhttp://b.test/2"));

    // Cancelled dialogs change nothing.
    desktop.openChoice.reset();
    action("LoadURLList1")->trigger();
    EXPECT_EQ(urlList()->toPlainText(), QStringLiteral("http://b.test/\u00e9\nhttp://b.test/2"));
}

// The click has already changed the control when the write fails. The box stays ticked though the
// value was not stored, and the user learns of it from the message.
TEST_F(AppFormTest, ARefusedSettingsWriteShowsTheStandardErrorBoxAndTheControlKeepsItsState) {
    startForm();
    // A folder where the file should be: the replacement cannot be renamed over it.
    QFile::remove(settingsPath());
    ASSERT_TRUE(QDir().mkdir(settingsPath()));
    QTest::mouseClick(checkBox("CheckBox2"), Qt::LeftButton);
    EXPECT_TRUE(checkBox("CheckBox2")->isChecked());
    ASSERT_EQ(desktop.messages().size(), 1u);
    EXPECT_EQ(desktop.messages()[0].caption, QStringLiteral("Ornivex"));
    EXPECT_EQ(desktop.messages()[0].text, QStringLiteral("Unable to write to ") + settingsPath() + u'.');
}

// A settings.ini the user made read-only keeps its content: the write is refused as the file refuses it.
TEST_F(AppFormTest, AReadOnlySettingsFileIsNotReplaced) {
    startForm();
    const QByteArray before = program.read(QStringLiteral("settings.ini"));
    // Renaming a new file over an old one needs only a writable folder, so replacing the file
    // would succeed in spite of its mode. The refusal expected here must therefore come from
    // looking at the file itself.
    QFile::setPermissions(settingsPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    QTest::mouseClick(checkBox("CheckBox2"), Qt::LeftButton);
    EXPECT_TRUE(checkBox("CheckBox2")->isChecked());
    ASSERT_EQ(desktop.messages().size(), 1u);
    EXPECT_EQ(desktop.messages()[0].text, QStringLiteral("Unable to write to ") + settingsPath() + u'.');
    EXPECT_EQ(program.read(QStringLiteral("settings.ini")), before);
}

// The number options are chosen in a dialog that starts at the current value; a cancelled dialog changes
// nothing, an accepted one reaches the run and settings.ini.
TEST_F(AppFormTest, NumberOptionsAreChosenInADialogAndKept) {
    startForm();
    // For each option: the value shown at first, which is also its default, the smallest value the
    // dialog allows, and a choice that differs from the default so that a change can be told from
    // no change.
    const struct {
        const char* item;
        app::Option option;
        int shownFirst;
        int least;
        int chosen;
        const char* key;
    } cases[] = {
        {"SimultaneousDownloads1", app::Option::Connections, 0, 0, 16, "Connections"},
        {"ConnectionsPerHost1", app::Option::PerHost, 6, 1, 2, "PerHostConnections"},
        {"LimitDownloadSpeed1", app::Option::LimitRate, 0, 0, 256, "LimitRate"},
        {"PiecesPerFile1", app::Option::Pieces, 1, 1, 8, "Pieces"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        int shown = -1, least = -1;
        // The handler plays the user while the dialog is open. The -1 in both variables is no
        // value the cases expect, so a dialog that did not open fails the comparisons below.
        desktop.onModal = [&](QDialog& dialog) {
            auto& input = dynamic_cast<QInputDialog&>(dialog);
            shown = input.intValue();
            least = input.intMinimum();
            // The new value is entered before the dialog is cancelled; otherwise a cancel that
            // stored the value anyway would go unnoticed.
            input.setIntValue(c.chosen);
            input.reject();
        };
        action(c.item)->trigger();
        EXPECT_EQ(shown, c.shownFirst);
        EXPECT_EQ(least, c.least);
        EXPECT_EQ(form().session().options().number(c.option), c.shownFirst);
        // After a cancel not even the default is written: the key is still missing.
        EXPECT_EQ(setting(c.key), QStringLiteral("<none>"));

        desktop.onModal = [&](QDialog& dialog) {
            dynamic_cast<QInputDialog&>(dialog).setIntValue(c.chosen);
            dialog.accept();
        };
        action(c.item)->trigger();
        EXPECT_EQ(form().session().options().number(c.option), c.chosen);
        // The run works from a snapshot of the shared options, so the new value has to arrive
        // there as well as in the session and in the file.
        EXPECT_EQ(RunValue(form().session().options().shared().snapshot(), c.option), c.chosen);
        EXPECT_EQ(setting(c.key), QString::number(c.chosen));
    }
    // The handlers refer to variables of the loop that are gone by now, so the last one is taken
    // away before another dialog can call it.
    desktop.onModal = nullptr;
}

// Both dialogs are filled in by a handler while they are open, and the result is read from the
// snapshot a run would take.
TEST_F(AppFormTest, CookiesAndHeadersAreChosenInTheirDialogs) {
    startForm();
    saveDir.write(QStringLiteral("cookies.txt"), "# Netscape HTTP Cookie File\n");
    const QString cookiesFile = saveDir.file(QStringLiteral("cookies.txt"));
    desktop.onModal = [&](QDialog& dialog) {
        auto& cookies = dynamic_cast<ui::TCookiesForm&>(dialog);
        EXPECT_EQ(cookies.Edit1->text(), ""); // none by default
        // The spaces around the path are dropped on accepting: the snapshot and settings.ini below
        // hold the bare path. The file has to exist, or the dialog would refuse it.
        cookies.Edit1->setText(u' ' + cookiesFile + u' ');
        cookies.accept();
    };
    action("Cookies1")->trigger();
    EXPECT_EQ(form().session().options().shared().snapshot().cookiesFile, cookiesFile);
    EXPECT_EQ(setting("CookiesFile"), cookiesFile);

    // The cells must already exist, because QTableWidget::item() gives null for a cell without an
    // item. That is why the add button is clicked twice before two rows are filled.
    const auto setRow = [](QTableWidget* grid, int row, const char* host, const char* name,
                           const char* value) {
        grid->item(row, 0)->setText(host);
        grid->item(row, 1)->setText(name);
        grid->item(row, 2)->setText(value);
    };
    bool refusedKeptOpen = false;
    desktop.onModal = [&](QDialog& dialog) {
        auto& headers = dynamic_cast<ui::THeadersForm&>(dialog);
        auto* add = headers.findChild<QPushButton*>("Button1");
        add->click();
        add->click();
        setRow(headers.Grid1, 0, "example.com", "Authorization", "Bearer s3cret");
        // The value holds a line break, which in HTTP would end this header and begin another. The
        // dialog must refuse it, and only this row has such a value.
        setRow(headers.Grid1, 1, "*", "Referer", "https://a/\r\nX-Injected: 1");
        EXPECT_TRUE(headers.masked(0));
        EXPECT_FALSE(headers.masked(1));
        headers.accept();
        // The result is read between the two attempts, since the second one, with the value
        // corrected, is accepted and would hide the refusal.
        refusedKeptOpen = headers.result() != QDialog::Accepted;
        setRow(headers.Grid1, 1, "*", "Referer", "https://a/");
        headers.accept();
    };
    action("Headers1")->trigger();
    EXPECT_TRUE(refusedKeptOpen);
    ASSERT_FALSE(desktop.messages().empty());
    // The message counts rows from 1, so the grid's row 1 is "Row 2".
    EXPECT_TRUE(desktop.messages().back().text.startsWith("Row 2: "))
        << desktop.messages().back().text.toStdString();
    const auto rules = form().session().options().shared().snapshot().headers;
    ASSERT_TRUE(rules);
    // The rules keep the order of the grid's rows, and the refused value left no trace among them.
    EXPECT_EQ(rules->rules(),
              (std::vector<engine::HeaderRule>{{"example.com", "Authorization", "Bearer s3cret"},
                                               {"*", "Referer", "https://a/"}}));
    // The secret is kept in the owner-only headers file, never in settings.ini.
    constexpr QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_FALSE(QFile(program.file("headers.txt")).permissions() & others);
    EXPECT_TRUE(program.read("headers.txt").contains("Bearer s3cret"));
    EXPECT_FALSE(program.read("settings.ini").contains("s3cret"));
    desktop.onModal = nullptr;
}

// A cookies file that is not there is said at once, and the dialog stays open for another; an empty
// field is no cookies.
TEST_F(AppFormTest, TheCookiesDialogRefusesAFileThatCannotBeRead) {
    startForm();
    saveDir.write(QStringLiteral("cookies.txt"), "# Netscape HTTP Cookie File\n");
    const QString kept = saveDir.file(QStringLiteral("cookies.txt"));
    struct Case {
        QString typed;
        QString message; // empty: accepted
    };
    // A missing file and a folder are refused with different messages. A readable file is kept,
    // and a field of spaces counts as empty and is accepted.
    const Case cases[] = {
        {saveDir.file(QStringLiteral("no-cookies.txt")),
         QStringLiteral("The cookies file %1 does not exist.")
             .arg(saveDir.file(QStringLiteral("no-cookies.txt")))},
        {saveDir.path(),
         QStringLiteral("The cookies file %1 is not a file that can be read.").arg(saveDir.path())},
        {kept, QString()},
        {QStringLiteral("  "), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        desktop.clear();
        // The option is set directly, without the dialog's check, to a name none of the cases
        // uses. A refusal must leave this name in place, and the empty field must replace it with
        // an empty text.
        form().session().options().setText(app::Option::CookiesFile, QStringLiteral("before.txt"));
        bool accepted = false;
        desktop.onModal = [&](QDialog& dialog) {
            auto& cookies = dynamic_cast<ui::TCookiesForm&>(dialog);
            cookies.Edit1->setText(c.typed);
            cookies.accept();
            accepted = cookies.result() == QDialog::Accepted;
        };
        action("Cookies1")->trigger();
        EXPECT_EQ(accepted, c.message.isEmpty());
        EXPECT_EQ(form().session().options().text(app::Option::CookiesFile),
                  c.message.isEmpty() ? c.typed.trimmed() : QStringLiteral("before.txt"));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(desktop.messages().empty());
        } else {
            ASSERT_EQ(desktop.messages().size(), 1u);
            EXPECT_EQ(desktop.messages()[0].icon, ui::Desktop::Icon::Warning);
            EXPECT_EQ(desktop.messages()[0].text, c.message);
        }
    }
    desktop.onModal = nullptr;
}

// File > "Verify with Checksums..." keeps a file that can be read (empty turns verifying off), and a run
// whose file went away meanwhile does not start.
TEST_F(AppFormTest, TheChecksumsFileIsChosenInItsDialogAndARunNeedsItReadable) {
    startForm();
    QAction* item = action("VerifywithChecksums1");
    // The test relies on File being the first menu of the bar; the assertion below stops it if the
    // item is not in that menu.
    QMenu* file = form().menuBar()->actions().constFirst()->menu();
    ASSERT_TRUE(file->actions().contains(item));
    QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(file);
    // The item is looked up among the menu's accessible children by its object, and its name must
    // be the caption as it is seen, without the mnemonic sign. If no child matches, this stays
    // false and the test fails.
    bool named = false;
    for (int i = 0; i < menu->childCount(); ++i)
        if (menu->child(i)->object() == item)
            named = menu->child(i)->text(QAccessible::Name) == ui::VisibleCaption(item->text());
    EXPECT_TRUE(named);

    saveDir.write(QStringLiteral("SHA256SUMS"),
                  "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855  empty.bin\n");
    saveDir.write(QStringLiteral("notes.txt"), "no checksums here\n");
    const QString sums = saveDir.file(QStringLiteral("SHA256SUMS"));
    struct Case {
        QString typed;
        bool accepted;
        QString kept;
    };
    // The cases run in this order on one form: the first stores a file, the two refusals must
    // leave that file stored, and the last clears it. The file notes.txt can be read but has no
    // checksum line, so being readable is not enough.
    const Case cases[] = {
        {u' ' + sums + u' ', true, sums},
        {saveDir.file(QStringLiteral("none")), false, sums},
        {saveDir.file(QStringLiteral("notes.txt")), false, sums},
        {QString(), true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        desktop.clear();
        bool accepted = false;
        desktop.onModal = [&](QDialog& dialog) {
            auto& checksums = dynamic_cast<ui::TChecksumsForm&>(dialog);
            checksums.Edit1->setText(c.typed);
            checksums.accept();
            accepted = checksums.result() == QDialog::Accepted;
        };
        item->trigger();
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(desktop.messages().size(), c.accepted ? 0u : 1u);
        EXPECT_EQ(form().session().options().shared().snapshot().checksumsFile, c.kept);
        EXPECT_EQ(setting("ChecksumsFile"), c.kept);
    }
    desktop.onModal = nullptr;

    // Setting the option directly skips the dialog's check and gives the state of a file that was
    // chosen and then removed. The start must check again and end with one message, before a run
    // is going.
    form().session().options().setText(app::Option::ChecksumsFile, saveDir.file(QStringLiteral("gone")));
    desktop.clear();
    QTest::mouseClick(widget<QPushButton>("BitBtn1"), Qt::LeftButton);
    EXPECT_FALSE(form().session().run().going());
    ASSERT_EQ(desktop.messages().size(), 1u);
    EXPECT_TRUE(desktop.messages()[0].text.startsWith(QStringLiteral("Cannot read the checksums file ")));
}

// The field gets the folder with a final separator, while the next dialog starts from the folder
// as it was chosen, so the two texts differ.
TEST_F(AppFormTest, BrowseAddsAFinalSeparatorAndRemembersTheLastChosenFolder) {
    startForm();
    desktop.chosenFolder = QStringLiteral("/srv/downloads");
    QTest::mouseClick(widget<QPushButton>("BitBtn2"), Qt::LeftButton);
    EXPECT_EQ(folderField()->text(), QStringLiteral("/srv/downloads/"));
    EXPECT_EQ(setting("SaveLocation"), QStringLiteral("/srv/downloads/"));

    desktop.chosenFolder = QStringLiteral("/");
    QTest::mouseClick(widget<QPushButton>("BitBtn2"), Qt::LeftButton);
    // The root already ends with a separator, so none is added and it does not become "//".
    EXPECT_EQ(folderField()->text(), QStringLiteral("/"));

    desktop.chosenFolder.clear(); // cancelled
    QTest::mouseClick(widget<QPushButton>("BitBtn2"), Qt::LeftButton);
    EXPECT_EQ(folderField()->text(), QStringLiteral("/"));
    // Each entry is the dialog's title and its starting folder. The first has no folder, the
    // others start at the previous choice, and the cancelled dialog is recorded too.
    EXPECT_EQ(desktop.folderDialogs,
              QStringList({QStringLiteral("Select folder:|"), QStringLiteral("Select folder:|/srv/downloads"),
                           QStringLiteral("Select folder:|/")}));

    // A folder name of nothing but spaces is ignored like a cancelled dialog.
    form().AddMyFolder(QStringLiteral("   "));
    EXPECT_EQ(folderField()->text(), QStringLiteral("/"));
}

// The folder has a space in its name and is compared as a local file URL, so a path passed on as
// plain URL text would not match.
TEST_F(AppFormTest, ExploreAndOnlineHelpOpenTheFolderAndTheHelpPage) {
    startForm();
    folderField()->setText(QStringLiteral("/srv/my files/"));
    QTest::mouseClick(widget<QPushButton>("BitBtn4"), Qt::LeftButton);
    action("OnlineHelp1")->trigger();
    ASSERT_EQ(desktop.openedUrls.size(), 2u);
    EXPECT_EQ(desktop.openedUrls[0], QUrl::fromLocalFile(QStringLiteral("/srv/my files/")));
    EXPECT_EQ(desktop.openedUrls[1].toString(), QStringLiteral("https://www.kestral.example/help/ornivex/"));
}

// The same command is given twice: the first question is answered with no and must leave both
// files and the window alone, the second with yes. The order matters, because after the yes there
// is nothing left to keep.
TEST_F(AppFormTest, ResetToDefaultsAsksThenRemovesTheFilesAndRestarts) {
    program.write(QStringLiteral("list.txt"), "http://a.test/\r\n");
    startForm();
    bool closed = false;
    QObject::connect(&form(), &ui::TAppForm::closed, [&] { closed = true; });

    action("ResettoDefaults1")->trigger();
    EXPECT_EQ(desktop.questions(), QStringList(QStringLiteral("Ornivex|Restart Application?")));
    EXPECT_TRUE(program.exists(QStringLiteral("list.txt")));
    EXPECT_TRUE(program.exists(QStringLiteral("settings.ini")));
    EXPECT_FALSE(closed);

    desktop.answerYes = true;
    action("ResettoDefaults1")->trigger();
    EXPECT_FALSE(program.exists(QStringLiteral("list.txt")));
    EXPECT_FALSE(program.exists(QStringLiteral("settings.ini")));
    // The program is started once, without a second entry from the command that was declined.
    EXPECT_EQ(desktop.startedPrograms, QStringList(executable()));
    EXPECT_TRUE(closed);
}

// The beep marks the end of a run, so the beeps are counted to tell how many runs Enter has
// started.
TEST_F(AppFormTest, EnterStartsTheRunFromTheFolderFieldButMakesANewLineInTheList) {
    startForm();
    prepareRun({}, false);
    const QString list = urlList()->toPlainText();
    QTest::keyClick(urlList(), Qt::Key_Return);
    EXPECT_EQ(urlList()->toPlainText(), list + u'\n');
    EXPECT_EQ(desktop.beeps, 0);

    urlList()->clear();
    folderField()->setFocus();
    QTest::keyClick(folderField(), Qt::Key_Return);
    // A run with an empty list may be over before the key press returns, so either a run still
    // going or its beep is accepted. The wait below then settles which it was.
    EXPECT_TRUE(form().session().run().going() || desktop.beeps == 1);
    ASSERT_TRUE(waitForRunEnd());
    EXPECT_EQ(desktop.beeps, 1);

    // Enter in the user-agent box and on a check box is not theirs either.
    for (QWidget* focused : {static_cast<QWidget*>(widget<QComboBox>("ComboBox1")),
                             static_cast<QWidget*>(checkBox("CheckBox5"))}) {
        // Unchecking first and then triggering always ends with the rows shown, also in the second
        // round, when the switch is already on. The controls in those rows could not take the
        // focus while hidden.
        action("DisplaySettings1")->setChecked(false);
        action("DisplaySettings1")->trigger();
        const int beeps = desktop.beeps;
        focused->setFocus();
        // The key goes to the widget that really has the focus, as from a keyboard, and not simply
        // to the one that was asked to take it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(waitForRunEnd());
        EXPECT_EQ(desktop.beeps, beeps + 1) << focused->objectName().toStdString();
    }
    // An editable combo box can add its text to its list on Enter; the four agents of the start
    // show that it did not.
    EXPECT_EQ(widget<QComboBox>("ComboBox1")->count(), 4);

    // A focused push button takes Enter for itself.
    desktop.chosenFolder = saveDir.path();
    widget<QPushButton>("BitBtn2")->setFocus();
    QTest::keyClick(widget<QPushButton>("BitBtn2"), Qt::Key_Return);
    EXPECT_EQ(desktop.folderDialogs.size(), 1);
    EXPECT_FALSE(form().session().run().going());
    // One beep came from the folder field and two from the loop above; the browse button added
    // none.
    EXPECT_EQ(desktop.beeps, 3);
}

} // namespace
} // namespace ornivex::test
