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
    <name>ornivex::ui::DesktopNotifier</name>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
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
