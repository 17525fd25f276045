<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>ClipboardWatch</name>
    <message>
        <source>Added from the clipboard: %1</source>
        <translation>Aus der Zwischenablage hinzugefügt: %1</translation>
    </message>
    <message>
        <source>Added: %1</source>
        <translation>Hinzugefügt: %1</translation>
    </message>
    <message>
        <source>%1 addresses added from the clipboard</source>
        <translation>%1 Adressen aus der Zwischenablage hinzugefügt</translation>
    </message>
    <message>
        <source>%1 addresses added</source>
        <translation>%1 Adressen hinzugefügt</translation>
    </message>
</context>
<context>
    <name>FileError</name>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht erstellt werden. %2</translation>
    </message>
    <message>
        <source>Some lines of %1 are not headers and are left out:
%2</source>
        <translation>Einige Zeilen von %1 sind keine Header und werden ausgelassen:
%2</translation>
    </message>
    <message>
        <source>Unable to write to %1</source>
        <translation>In %1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht geöffnet werden. %2</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht gelesen werden. %2</translation>
    </message>
</context>
<context>
    <name>RunProgress</name>
    <message>
        <source>%1/s</source>
        <translation>%1/s</translation>
    </message>
    <message>
        <source>%1 left</source>
        <translation>noch %1</translation>
    </message>
</context>
<context>
    <name>RunStatus</name>
    <message>
        <source>Downloading %1...</source>
        <translation>%1 wird heruntergeladen...</translation>
    </message>
    <message>
        <source>Downloading %1... (Redirected)</source>
        <translation>%1 wird heruntergeladen... (umgeleitet)</translation>
    </message>
    <message>
        <source>Downloading: %1 Error: %2 Downloaded: %3 Total: %4</source>
        <translation>Aktiv: %1 Fehler: %2 Heruntergeladen: %3 Gesamt: %4</translation>
    </message>
    <message>
        <source>Downloading: %1 Error: %2 Downloaded: %3 Unchanged: %4 Total: %5</source>
        <translation>Aktiv: %1 Fehler: %2 Heruntergeladen: %3 Unverändert: %4 Gesamt: %5</translation>
    </message>
    <message>
        <source>%1 downloaded, %2 unchanged, %3 failed</source>
        <translation>%1 heruntergeladen, %2 unverändert, %3 fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1, %2 cancelled</source>
        <translation>%1, %2 abgebrochen</translation>
    </message>
    <message>
        <source>Stopped: %1 downloaded, %2 unchanged, %3 failed, %4 not fetched</source>
        <translation>Gestoppt: %1 heruntergeladen, %2 unverändert, %3 fehlgeschlagen, %4 nicht abgerufen</translation>
    </message>
    <message>
        <source>Stopped: %1 downloaded, %2 failed, %3 not fetched</source>
        <translation>Gestoppt: %1 heruntergeladen, %2 fehlgeschlagen, %3 nicht abgerufen</translation>
    </message>
    <message>
        <source>%1 sec</source>
        <translation>%1 Sek.</translation>
    </message>
</context>
<context>
    <name>SaveCsv</name>
    <message>
        <source>CSV files (*.csv)</source>
        <translation>CSV-Dateien (*.csv)</translation>
    </message>
    <message>
        <source>Confirm Save As</source>
        <translation>Speichern unter bestätigen</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existiert bereits.
Möchten Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>FEHLER</translation>
    </message>
</context>
<context>
    <name>StandardError</name>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>SystemDesktop</name>
    <message>
        <source>Text File (*.txt) (*.txt)</source>
        <translation>Textdatei (*.txt) (*.txt)</translation>
    </message>
    <message>
        <source>Any File (*.*) (*)</source>
        <translation>Alle Dateien (*.*) (*)</translation>
    </message>
    <message>
        <source>Encoding:</source>
        <translation>Kodierung:</translation>
    </message>
</context>
<context>
    <name>ornivex::grabber::GrabJob</name>
    <message>
        <source>%1 new links added</source>
        <translation>%1 neue Links hinzugefügt</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::ChangesView</name>
    <message>
        <source>%1 new</source>
        <translation>%1 neu</translation>
    </message>
    <message>
        <source>%1 changed</source>
        <translation>%1 geändert</translation>
    </message>
    <message>
        <source>%1 downloaded</source>
        <translation>%1 heruntergeladen</translation>
    </message>
    <message>
        <source>%1 unchanged</source>
        <translation>%1 unverändert</translation>
    </message>
    <message>
        <source>%1 failed</source>
        <translation>%1 fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 stopped</source>
        <translation>%1 angehalten</translation>
    </message>
    <message>
        <source>The last run had no lines.</source>
        <translation>Der letzte Lauf hatte keine Zeilen.</translation>
    </message>
    <message>
        <source>Changes of the Last Run</source>
        <translation>Änderungen des letzten Laufs</translation>
    </message>
    <message>
        <source>Turn on &quot;%1&quot; or &quot;%2&quot; to tell new files from changed ones.</source>
        <translation>Schalten Sie „%1“ oder „%2“ ein, um neue Dateien von geänderten zu unterscheiden.</translation>
    </message>
    <message>
        <source>Change</source>
        <translation>Änderung</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Zeile</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Changes of the last run</source>
        <translation>Änderungen des letzten Laufs</translation>
    </message>
    <message>
        <source>Save as CSV...</source>
        <translation>Als CSV speichern...</translation>
    </message>
    <message>
        <source>Save Changes</source>
        <translation>Änderungen speichern</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::CheckListDialog</name>
    <message>
        <source>&amp;Stop</source>
        <translation>&amp;Anhalten</translation>
    </message>
    <message>
        <source>Save &amp;CSV...</source>
        <translation>Als &amp;CSV speichern...</translation>
    </message>
    <message>
        <source>Check List</source>
        <translation>Liste prüfen</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Zeile</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Final address</source>
        <translation>Endgültige Adresse</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Resumable</source>
        <translation>Fortsetzbar</translation>
    </message>
    <message>
        <source>Server name</source>
        <translation>Servername</translation>
    </message>
    <message>
        <source>Flags</source>
        <translation>Hinweise</translation>
    </message>
    <message>
        <source>Checked lines</source>
        <translation>Geprüfte Zeilen</translation>
    </message>
    <message>
        <source>Check summary</source>
        <translation>Zusammenfassung der Prüfung</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>Sch&amp;ließen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Stop the check</source>
        <translation>Prüfung anhalten</translation>
    </message>
    <message>
        <source>Save the check as CSV</source>
        <translation>Prüfung als CSV speichern</translation>
    </message>
    <message>
        <source>Checking %1 lines...</source>
        <translation>%1 Zeilen werden geprüft...</translation>
    </message>
    <message>
        <source>Checked %1 of %2 lines...</source>
        <translation>%1 von %2 Zeilen geprüft...</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>no</source>
        <translation>nein</translation>
    </message>
    <message>
        <source>Line %1, flagged: %2</source>
        <translation>Zeile %1, auffällig: %2</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Wird angehalten...</translation>
    </message>
    <message>
        <source>Save Check as CSV</source>
        <translation>Prüfung als CSV speichern</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::DesktopNotifier</name>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::ExpandRangesView</name>
    <message>
        <source>1 line</source>
        <translation>1 Zeile</translation>
    </message>
    <message>
        <source>%1 lines</source>
        <translation>%1 Zeilen</translation>
    </message>
    <message>
        <source>No line of the URL list can be expanded: write a range such as [1-10], [001-120], [a-z] or [0-100:5], or alternatives such as {one,two}.</source>
        <translation>Keine Zeile der URL-Liste lässt sich erweitern: Schreiben Sie einen Bereich wie [1-10], [001-120], [a-z] oder [0-100:5] oder Alternativen wie {eins,zwei}.</translation>
    </message>
    <message>
        <source>%1 with ranges becomes %2: the URL list goes from %3 to %4.</source>
        <translation>%1 mit Bereichen wird zu %2: Die URL-Liste hat danach %4 statt %3.</translation>
    </message>
    <message>
        <source>%1 with ranges become %2: the URL list goes from %3 to %4.</source>
        <translation>%1 mit Bereichen werden zu %2: Die URL-Liste hat danach %4 statt %3.</translation>
    </message>
    <message>
        <source>Expand Ranges</source>
        <translation>Bereiche erweitern</translation>
    </message>
    <message>
        <source>First Line</source>
        <translation>Erste Zeile</translation>
    </message>
    <message>
        <source>Last Line</source>
        <translation>Letzte Zeile</translation>
    </message>
    <message>
        <source>&amp;First line:</source>
        <translation>&amp;Erste Zeile:</translation>
    </message>
    <message>
        <source>&amp;Last line:</source>
        <translation>&amp;Letzte Zeile:</translation>
    </message>
    <message>
        <source>... and %1 more</source>
        <translation>... und %1 weitere</translation>
    </message>
    <message>
        <source>Left as they a&amp;re (%1):</source>
        <translation>&amp;Unverändert gelassen (%1):</translation>
    </message>
    <message>
        <source>Lines Left as They Are</source>
        <translation>Unverändert gelassene Zeilen</translation>
    </message>
    <message>
        <source>Lines Left as They Are Horizontal Scroll Bar</source>
        <translation>Unverändert gelassene Zeilen, horizontale Bildlaufleiste</translation>
    </message>
    <message>
        <source>Lines Left as They Are Vertical Scroll Bar</source>
        <translation>Unverändert gelassene Zeilen, vertikale Bildlaufleiste</translation>
    </message>
    <message>
        <source>&amp;Expand</source>
        <translation>Er&amp;weitern</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abbre&amp;chen</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::HistoryDialog</name>
    <message>
        <source>History</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>&amp;Search:</source>
        <translation>&amp;Suchen:</translation>
    </message>
    <message>
        <source>Search the history</source>
        <translation>Verlauf durchsuchen</translation>
    </message>
    <message>
        <source>Address, file, folder, date or outcome</source>
        <translation>Adresse, Datei, Ordner, Datum oder Ergebnis</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adresse</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>Download history</source>
        <translation>Download-Verlauf</translation>
    </message>
    <message>
        <source>&amp;Open File</source>
        <translation>&amp;Datei öffnen</translation>
    </message>
    <message>
        <source>Open Containing &amp;Folder</source>
        <translation>Enthaltenden &amp;Ordner öffnen</translation>
    </message>
    <message>
        <source>Co&amp;py Address</source>
        <translation>Adresse &amp;kopieren</translation>
    </message>
    <message>
        <source>Download &amp;Again</source>
        <translation>&amp;Erneut herunterladen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Sch&amp;ließen</translation>
    </message>
    <message>
        <source>The record of downloads (%1) cannot be read.</source>
        <translation>Das Download-Protokoll (%1) kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>%1 lines</source>
        <translation>%1 Zeilen</translation>
    </message>
    <message>
        <source>%1 of %2 lines</source>
        <translation>%1 von %2 Zeilen</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::ProxyDialog</name>
    <message>
        <source>Proxy</source>
        <translation>Proxy</translation>
    </message>
    <message>
        <source>&amp;No proxy</source>
        <translation>&amp;Kein Proxy</translation>
    </message>
    <message>
        <source>Use the &amp;system&apos;s proxy settings</source>
        <translation>&amp;Proxy-Einstellungen des Systems verwenden</translation>
    </message>
    <message>
        <source>&amp;Manual proxy:</source>
        <translation>&amp;Manueller Proxy:</translation>
    </message>
    <message>
        <source>Proxy Type</source>
        <translation>Proxy-Typ</translation>
    </message>
    <message>
        <source>Proxy Host</source>
        <translation>Proxy-Host</translation>
    </message>
    <message>
        <source>Proxy Port</source>
        <translation>Proxy-Port</translation>
    </message>
    <message>
        <source>Proxy User</source>
        <translation>Proxy-Benutzer</translation>
    </message>
    <message>
        <source>Proxy Password</source>
        <translation>Proxy-Passwort</translation>
    </message>
    <message>
        <source>&amp;Keep the password in the desktop&apos;s key ring</source>
        <translation>Passwort im &amp;Schlüsselbund der Arbeitsumgebung speichern</translation>
    </message>
    <message>
        <source>&amp;Type:</source>
        <translation>&amp;Typ:</translation>
    </message>
    <message>
        <source>&amp;Host:</source>
        <translation>&amp;Host:</translation>
    </message>
    <message>
        <source>&amp;Port:</source>
        <translation>P&amp;ort:</translation>
    </message>
    <message>
        <source>&amp;User:</source>
        <translation>&amp;Benutzer:</translation>
    </message>
    <message>
        <source>Pass&amp;word:</source>
        <translation>Pass&amp;wort:</translation>
    </message>
    <message>
        <source>The proxy&apos;s host is not a host name or an address.</source>
        <translation>Der Host des Proxys ist weder ein Hostname noch eine Adresse.</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::RunView</name>
    <message>
        <source>Transfers</source>
        <translation>Übertragungen</translation>
    </message>
    <message>
        <source>%1 downloaded, %2 failed</source>
        <translation>%1 heruntergeladen, %2 fehlgeschlagen</translation>
    </message>
    <message>
        <source>%1 downloaded, %2 unchanged, %3 failed</source>
        <translation>%1 heruntergeladen, %2 unverändert, %3 fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TAboutBox</name>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Acknowledgements...</source>
        <translation>Danksagungen...</translation>
    </message>
    <message>
        <source>How to uninstall...</source>
        <translation>Deinstallationsanleitung...</translation>
    </message>
    <message>
        <source>License...</source>
        <translation>Lizenz...</translation>
    </message>
    <message>
        <source>License</source>
        <translation>Lizenz</translation>
    </message>
    <message>
        <source>File not found!</source>
        <translation>Datei nicht gefunden!</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TAppForm</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Clear URL List</source>
        <translation>URL-Liste &amp;leeren</translation>
    </message>
    <message>
        <source>&amp;Load URL List...</source>
        <translation>URL-Liste ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>&amp;Save URL List...</source>
        <translation>URL-Liste &amp;speichern...</translation>
    </message>
    <message>
        <source>&amp;Verify with Checksums...</source>
        <translation>Mit Prüfsummen &amp;prüfen...</translation>
    </message>
    <message>
        <source>&amp;Retry Failed Lines</source>
        <translation>Fehlgeschlagene Zeilen &amp;wiederholen</translation>
    </message>
    <message>
        <source>Save Run Re&amp;port...</source>
        <translation>Laufbericht speic&amp;hern...</translation>
    </message>
    <message>
        <source>Show C&amp;hanges...</source>
        <translation>Än&amp;derungen anzeigen...</translation>
    </message>
    <message>
        <source>H&amp;istory...</source>
        <translation>&amp;Verlauf...</translation>
    </message>
    <message>
        <source>Chec&amp;k List...</source>
        <translation>Liste p&amp;rüfen...</translation>
    </message>
    <message>
        <source>URL &amp;Grabber...</source>
        <translation>&amp;URL-Sammler...</translation>
    </message>
    <message>
        <source>Sche&amp;duler...</source>
        <translation>&amp;Zeitplan...</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>Aus&amp;schneiden</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Alles auswählen</translation>
    </message>
    <message>
        <source>&amp;Expand Ranges...</source>
        <translation>Bereiche er&amp;weitern...</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;Display Settings</source>
        <translation>&amp;Einstellungen anzeigen</translation>
    </message>
    <message>
        <source>&amp;Retry Failed Downloads</source>
        <translation>Fehlgeschlagene Downloads &amp;wiederholen</translation>
    </message>
    <message>
        <source>&amp;Keep Connections Open</source>
        <translation>Verbindungen offen &amp;halten</translation>
    </message>
    <message>
        <source>&amp;Simultaneous Downloads...</source>
        <translation>&amp;Gleichzeitige Downloads...</translation>
    </message>
    <message>
        <source>&amp;Connections per Host...</source>
        <translation>Verbindungen pro H&amp;ost...</translation>
    </message>
    <message>
        <source>&amp;Limit Download Speed...</source>
        <translation>Download-Geschwindigkeit &amp;begrenzen...</translation>
    </message>
    <message>
        <source>Pi&amp;eces per File...</source>
        <translation>&amp;Teile pro Datei...</translation>
    </message>
    <message>
        <source>Skip &amp;Unchanged Files</source>
        <translation>&amp;Unveränderte Dateien überspringen</translation>
    </message>
    <message>
        <source>Resume &amp;Interrupted Downloads</source>
        <translation>Abgebrochene Downloads &amp;fortsetzen</translation>
    </message>
    <message>
        <source>Use Server File &amp;Names</source>
        <translation>Datei&amp;namen des Servers verwenden</translation>
    </message>
    <message>
        <source>Keep Non-&amp;ASCII Letters</source>
        <translation>Nicht-&amp;ASCII-Zeichen behalten</translation>
    </message>
    <message>
        <source>&amp;Proxy...</source>
        <translation>&amp;Proxy...</translation>
    </message>
    <message>
        <source>C&amp;ookies...</source>
        <translation>&amp;Cookies...</translation>
    </message>
    <message>
        <source>&amp;Headers...</source>
        <translation>Hea&amp;der...</translation>
    </message>
    <message>
        <source>Reset to De&amp;faults...</source>
        <translation>Auf &amp;Standardwerte zurücksetzen...</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Online Help</source>
        <translation>&amp;Online-Hilfe</translation>
    </message>
    <message>
        <source>&amp;Update Notifications</source>
        <translation>&amp;Update-Benachrichtigungen</translation>
    </message>
    <message>
        <source>Send &amp;Feedback...</source>
        <translation>&amp;Feedback senden...</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>Ü&amp;ber...</translation>
    </message>
    <message>
        <source>URL Grabber</source>
        <translation>URL-Sammler</translation>
    </message>
    <message>
        <source>Scheduler</source>
        <translation>Zeitplan</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>Load List</source>
        <translation>Liste laden</translation>
    </message>
    <message>
        <source>Save List</source>
        <translation>Liste speichern</translation>
    </message>
    <message>
        <source>URL List</source>
        <translation>URL-Liste</translation>
    </message>
    <message>
        <source>Error Log</source>
        <translation>Fehlerprotokoll</translation>
    </message>
    <message>
        <source>Transfers</source>
        <translation>Übertragungen</translation>
    </message>
    <message>
        <source>User Agent:</source>
        <translation>User-Agent:</translation>
    </message>
    <message>
        <source>Output Filename Format:</source>
        <translation>Format der Dateinamen:</translation>
    </message>
    <message>
        <source>Full URL</source>
        <translation>Vollständige URL</translation>
    </message>
    <message>
        <source>Include Parameters</source>
        <translation>Parameter einbeziehen</translation>
    </message>
    <message>
        <source>Save to Folder:</source>
        <translation>Zielordner:</translation>
    </message>
    <message>
        <source>Browse...</source>
        <translation>Durchsuchen...</translation>
    </message>
    <message>
        <source>Explore</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>DOWNLOAD ALL</source>
        <translation>ALLE HERUNTERLADEN</translation>
    </message>
    <message>
        <source>Multi-Threaded</source>
        <translation>Multithreading</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Überschreiben</translation>
    </message>
    <message>
        <source>Display Errors</source>
        <translation>Fehler anzeigen</translation>
    </message>
    <message>
        <source>Lines of a multi-threaded run downloaded at once:</source>
        <translation>Gleichzeitig heruntergeladene Zeilen beim Multithreading:</translation>
    </message>
    <message>
        <source>Automatic (%1)</source>
        <translation>Automatisch (%1)</translation>
    </message>
    <message>
        <source>Transfers to one server at once (default %1):</source>
        <translation>Gleichzeitige Übertragungen zu einem Server (Standard: %1):</translation>
    </message>
    <message>
        <source>Pieces of one large file fetched at once (1: one connection):</source>
        <translation>Gleichzeitig abgerufene Teile einer großen Datei (1: eine Verbindung):</translation>
    </message>
    <message>
        <source>Download speed of the whole run, in KiB/s:</source>
        <translation>Download-Geschwindigkeit aller Downloads zusammen, in KiB/s:</translation>
    </message>
    <message>
        <source>No limit</source>
        <translation>Unbegrenzt</translation>
    </message>
    <message>
        <source>Create Folder</source>
        <translation>Ordner erstellen</translation>
    </message>
    <message>
        <source>The folder %1 does not exist.
Do you want to create it?</source>
        <translation>Der Ordner %1 existiert nicht.
Möchten Sie ihn erstellen?</translation>
    </message>
    <message>
        <source>WARNING</source>
        <translation>WARNUNG</translation>
    </message>
    <message>
        <source>Cannot write to folder: %1

Please change the location or run the application with administrator privileges!</source>
        <translation>In den Ordner kann nicht geschrieben werden: %1

Bitte wählen Sie einen anderen Ort oder starten Sie die Anwendung mit Administratorrechten!</translation>
    </message>
    <message>
        <source>Verify with Checksums</source>
        <translation>Mit Prüfsummen prüfen</translation>
    </message>
    <message>
        <source>Cannot read the checksums file %1: %2

Choose another in File &gt; Verify with Checksums..., or clear it there to download without checking.</source>
        <translation>Die Prüfsummendatei %1 kann nicht gelesen werden: %2

Wählen Sie unter Datei &gt; Mit Prüfsummen prüfen... eine andere, oder leeren Sie dort die Auswahl, um ohne Prüfung herunterzuladen.</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>STOPP</translation>
    </message>
    <message>
        <source>STOPPING...</source>
        <translation>WIRD GESTOPPT...</translation>
    </message>
    <message>
        <source>Save Run Report</source>
        <translation>Laufbericht speichern</translation>
    </message>
    <message>
        <source>ERROR</source>
        <translation>FEHLER</translation>
    </message>
    <message>
        <source>Select folder:</source>
        <translation>Ordner auswählen:</translation>
    </message>
    <message>
        <source>Restart Application?</source>
        <translation>Anwendung neu starten?</translation>
    </message>
    <message>
        <source>URL Gra&amp;bber</source>
        <translation>URL-&amp;Sammler</translation>
    </message>
    <message>
        <source>&amp;Scheduler</source>
        <translation>&amp;Zeitplan</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <translation>Liste &amp;leeren</translation>
    </message>
    <message>
        <source>Lo&amp;ad List</source>
        <translation>Liste l&amp;aden</translation>
    </message>
    <message>
        <source>Save Lis&amp;t</source>
        <translation>Liste spei&amp;chern</translation>
    </message>
    <message>
        <source>Full &amp;URL</source>
        <translation>&amp;Vollständige URL</translation>
    </message>
    <message>
        <source>&amp;Include Parameters</source>
        <translation>&amp;Parameter einbeziehen</translation>
    </message>
    <message>
        <source>Bro&amp;wse...</source>
        <translation>D&amp;urchsuchen...</translation>
    </message>
    <message>
        <source>E&amp;xplore</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>&amp;Multi-Threaded</source>
        <translation>&amp;Multithreading</translation>
    </message>
    <message>
        <source>O&amp;verwrite</source>
        <translation>Übe&amp;rschreiben</translation>
    </message>
    <message>
        <source>Dis&amp;play Errors</source>
        <translation>Fehler a&amp;nzeigen</translation>
    </message>
    <message>
        <source>URL &amp;List</source>
        <translation>URL-L&amp;iste</translation>
    </message>
    <message>
        <source>Error Lo&amp;g</source>
        <translation>Fehlerproto&amp;koll</translation>
    </message>
    <message>
        <source>Tra&amp;nsfers</source>
        <translation>Über&amp;tragungen</translation>
    </message>
    <message>
        <source>Use&amp;r Agent:</source>
        <translation>User-A&amp;gent:</translation>
    </message>
    <message>
        <source>Save to Fol&amp;der:</source>
        <translation>Zi&amp;elordner:</translation>
    </message>
    <message>
        <source>Save to Folder</source>
        <translation>Zielordner</translation>
    </message>
    <message>
        <source>User Agent</source>
        <translation>User-Agent</translation>
    </message>
    <message>
        <source>Lists</source>
        <translation>Listen</translation>
    </message>
    <message>
        <source>Download Progress</source>
        <translation>Download-Fortschritt</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Menu Bar</source>
        <translation>Menüleiste</translation>
    </message>
    <message>
        <source>URL List Horizontal Scroll Bar</source>
        <translation>Horizontale Bildlaufleiste der URL-Liste</translation>
    </message>
    <message>
        <source>URL List Vertical Scroll Bar</source>
        <translation>Vertikale Bildlaufleiste der URL-Liste</translation>
    </message>
    <message>
        <source>Error Log Horizontal Scroll Bar</source>
        <translation>Horizontale Bildlaufleiste des Fehlerprotokolls</translation>
    </message>
    <message>
        <source>Error Log Vertical Scroll Bar</source>
        <translation>Vertikale Bildlaufleiste des Fehlerprotokolls</translation>
    </message>
    <message>
        <source>User Agents</source>
        <translation>User-Agents</translation>
    </message>
    <message>
        <source>Starts downloading every line of the URL list, or stops the run going on (F5)</source>
        <translation>Lädt jede Zeile der URL-Liste herunter oder stoppt den laufenden Download (F5)</translation>
    </message>
    <message>
        <source>&amp;Tray Icon</source>
        <translation>Symbol im &amp;Infobereich</translation>
    </message>
    <message>
        <source>&amp;Watch Clipboard</source>
        <translation>&amp;Zwischenablage überwachen</translation>
    </message>
    <message>
        <source>Ornivex: password of the proxy %1</source>
        <translation>Ornivex: Passwort des Proxys %1</translation>
    </message>
    <message>
        <source>Proxy Password</source>
        <translation>Proxy-Passwort</translation>
    </message>
    <message>
        <source>Password for the proxy %1:</source>
        <translation>Passwort für den Proxy %1:</translation>
    </message>
    <message>
        <source>IMPORTANT</source>
        <translation>WICHTIG</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TChecksumsForm</name>
    <message>
        <source>Verify with Checksums</source>
        <translation>Mit Prüfsummen prüfen</translation>
    </message>
    <message>
        <source>&amp;Checksums file (as sha256sum, sha512sum, sha1sum or md5sum write it), read at the start of each run.
Each file is checked by its name; one that does not match fails. Empty: no checking.</source>
        <translation>&amp;Prüfsummendatei (wie sha256sum, sha512sum, sha1sum oder md5sum sie schreiben), zu Beginn jedes Laufs gelesen.
Jede Datei wird anhand ihres Namens geprüft; eine, die nicht übereinstimmt, schlägt fehl. Leer: keine Prüfung.</translation>
    </message>
    <message>
        <source>Checksums file</source>
        <translation>Prüfsummendatei</translation>
    </message>
    <message>
        <source>Checksum files (*SUMS *sums *.sha256 *.sha512 *.sha1 *.md5 *.txt);;All files (*)</source>
        <translation>Prüfsummendateien (*SUMS *sums *.sha256 *.sha512 *.sha1 *.md5 *.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Cannot read the checksums file %1: %2</source>
        <translation>Die Prüfsummendatei %1 kann nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TCookiesForm</name>
    <message>
        <source>Cookies</source>
        <translation>Cookies</translation>
    </message>
    <message>
        <source>&amp;Cookies file (cookies.txt as browsers export it), read at the start of each run.
Its cookies go only to the hosts it names. Empty: no cookies.</source>
        <translation>&amp;Cookie-Datei (cookies.txt, wie Browser sie exportieren), zu Beginn jedes Laufs gelesen.
Ihre Cookies gehen nur an die Hosts, die sie nennt. Leer: keine Cookies.</translation>
    </message>
    <message>
        <source>Cookies file</source>
        <translation>Cookie-Datei</translation>
    </message>
    <message>
        <source>Cookie files (*.txt);;All files (*)</source>
        <translation>Cookie-Dateien (*.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The cookies file %1 does not exist.</source>
        <translation>Die Cookie-Datei %1 existiert nicht.</translation>
    </message>
    <message>
        <source>The cookies file %1 is not a file that can be read.</source>
        <translation>Die Cookie-Datei %1 ist keine lesbare Datei.</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TFeedbackForm</name>
    <message>
        <source>%1 feedback</source>
        <translation>Rückmeldung zu %1</translation>
    </message>
    <message>
        <source>I like it!</source>
        <translation>Gefällt mir!</translation>
    </message>
    <message>
        <source>I dislike it!</source>
        <translation>Gefällt mir nicht!</translation>
    </message>
    <message>
        <source>We would really appreciate your feedback.</source>
        <translation>Wir freuen uns sehr über Ihre Rückmeldung.</translation>
    </message>
    <message>
        <source>What did you like or dislike?</source>
        <translation>Was hat Ihnen gefallen, was nicht?</translation>
    </message>
    <message>
        <source>Include my e-mail:</source>
        <translation>Meine E-Mail-Adresse angeben:</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Failure</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Invalid e-mail address!</source>
        <translation>Ungültige E-Mail-Adresse!</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <source>Your feedback is received.<byte value="xd"/><byte value="xd"/>Thank you!</source>
        <translation>Ihre Rückmeldung ist angekommen.<byte value="xd"/><byte value="xd"/>Vielen Dank!</translation>
    </message>
    <message>
        <source>Something went wrong. Your feedback could not be delivered.<byte value="xd"/><byte value="xd"/>Please try again later.</source>
        <translation>Etwas ist schiefgegangen. Ihre Rückmeldung konnte nicht zugestellt werden.<byte value="xd"/><byte value="xd"/>Bitte versuchen Sie es später erneut.</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TFileOptionForm</name>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Durchsuchen...</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TFormURLGrabber</name>
    <message>
        <source>START</source>
        <translation>START</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>STOPP</translation>
    </message>
    <message>
        <source>Stopping...</source>
        <translation>Wird angehalten...</translation>
    </message>
    <message>
        <source>URL Grabber</source>
        <translation>URL-Sammler</translation>
    </message>
    <message>
        <source>&amp;URL:</source>
        <translation>&amp;URL:</translation>
    </message>
    <message>
        <source>&amp;Contains:</source>
        <translation>&amp;Enthält:</translation>
    </message>
    <message>
        <source>&amp;All Domain Names</source>
        <translation>&amp;Alle Domainnamen</translation>
    </message>
    <message>
        <source>&amp;Domain Name</source>
        <translation>&amp;Domainname</translation>
    </message>
    <message>
        <source>&amp;Subdomain Name Only</source>
        <translation>Nur &amp;Subdomainname</translation>
    </message>
    <message>
        <source>C&amp;lose</source>
        <translation>Sch&amp;ließen</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Contains</source>
        <translation>Enthält</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Please enter URL!</source>
        <translation>Bitte geben Sie eine URL ein!</translation>
    </message>
    <message>
        <source>Loading: %1</source>
        <translation>Wird geladen: %1</translation>
    </message>
    <message>
        <source>The page is larger than 64 MiB: only its first 64 MiB were scanned</source>
        <translation>Die Seite ist größer als 64 MiB: Nur ihre ersten 64 MiB wurden durchsucht</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::THeadersForm</name>
    <message>
        <source>Headers</source>
        <translation>Header</translation>
    </message>
    <message>
        <source>Extra request &amp;headers. Host: example.com, *.example.com (it and every name under it) or * (every host).
A header is sent only to the hosts its row names, never after a redirect to another.</source>
        <translation>Zusätzliche Anfrage-&amp;Header. Host: example.com, *.example.com (dieser und jeder Name darunter) oder * (jeder Host).
Ein Header geht nur an die Hosts, die seine Zeile nennt, nie nach einer Weiterleitung an einen anderen.</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>Hinzu&amp;fügen</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>Row %1: %2</source>
        <translation>Zeile %1: %2</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TNewVer</name>
    <message>
        <source>UPDATE AVAILABLE</source>
        <translation>UPDATE VERFÜGBAR</translation>
    </message>
    <message>
        <source>Click to download %1</source>
        <translation>Klicken, um %1 herunterzuladen</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TScheduleForm</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>STOP</source>
        <translation>STOPP</translation>
    </message>
    <message>
        <source>Scheduler</source>
        <translation>Zeitplan</translation>
    </message>
    <message>
        <source>Interval (sec):</source>
        <translation>Intervall (Sek.):</translation>
    </message>
    <message>
        <source>Start Now</source>
        <translation>Sofort starten</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TransferActions</name>
    <message>
        <source>Transfer actions</source>
        <translation>Übertragungsaktionen</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <translation>&amp;Pausieren</translation>
    </message>
    <message>
        <source>&amp;Resume</source>
        <translation>&amp;Fortsetzen</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Abbre&amp;chen</translation>
    </message>
    <message>
        <source>Retry &amp;Now</source>
        <translation>&amp;Jetzt wiederholen</translation>
    </message>
    <message>
        <source>Move to &amp;Top</source>
        <translation>Nach o&amp;ben</translation>
    </message>
    <message>
        <source>Move to &amp;Bottom</source>
        <translation>Nach u&amp;nten</translation>
    </message>
    <message>
        <source>&amp;Open File</source>
        <translation>&amp;Datei öffnen</translation>
    </message>
    <message>
        <source>Open Containing &amp;Folder</source>
        <translation>Enthaltenden &amp;Ordner öffnen</translation>
    </message>
    <message>
        <source>Copy &amp;Address</source>
        <translation>&amp;Adresse kopieren</translation>
    </message>
    <message>
        <source>Pause A&amp;ll</source>
        <translation>Alle pa&amp;usieren</translation>
    </message>
    <message>
        <source>R&amp;esume All</source>
        <translation>Alle fortsetz&amp;en</translation>
    </message>
    <message>
        <source>More transfer actions</source>
        <translation>Weitere Übertragungsaktionen</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TransfersModel</name>
    <message>
        <source>queued</source>
        <translation>in der Warteschlange</translation>
    </message>
    <message>
        <source>waiting for its server</source>
        <translation>wartet auf seinen Server</translation>
    </message>
    <message>
        <source>connecting</source>
        <translation>verbindet</translation>
    </message>
    <message>
        <source>transferring</source>
        <translation>überträgt</translation>
    </message>
    <message>
        <source>paused</source>
        <translation>pausiert</translation>
    </message>
    <message>
        <source>waiting to try again</source>
        <translation>wartet auf neuen Versuch</translation>
    </message>
    <message>
        <source>done</source>
        <translation>fertig</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>fehlgeschlagen</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>angehalten</translation>
    </message>
    <message>
        <source>downloaded</source>
        <translation>heruntergeladen</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>unverändert</translation>
    </message>
    <message>
        <source>resumed</source>
        <translation>fortgesetzt</translation>
    </message>
    <message>
        <source>cancelled</source>
        <translation>abgebrochen</translation>
    </message>
    <message>
        <source>new</source>
        <translation>neu</translation>
    </message>
    <message>
        <source>changed</source>
        <translation>geändert</translation>
    </message>
    <message>
        <source>downloaded, verified</source>
        <translation>heruntergeladen, geprüft</translation>
    </message>
    <message>
        <source>resumed, verified</source>
        <translation>fortgesetzt, geprüft</translation>
    </message>
    <message>
        <source>, %1 pieces</source>
        <translation>, %1 Teile</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Received</source>
        <translation>Empfangen</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Geschwindigkeit</translation>
    </message>
    <message>
        <source>Time Left</source>
        <translation>Restzeit</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Ergebnis</translation>
    </message>
</context>
<context>
    <name>ornivex::ui::TrayIcon</name>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
</context>
</TS>
