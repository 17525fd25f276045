#pragma once

#include "app/session.h"
#include "engine/runcontext.h"
#include "services/appidentity.h"
#include "services/servicesettings.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;

namespace ornivex::services {
class TChecker;
}

namespace ornivex::ui {

class ClipboardWatch;
class Desktop;
class CheckListDialog;
class HistoryDialog;
class ListAppender;
class ListMirror;
class RunView;
class StatusPanel;
class TrayIcon;

// What the main window is created with. The program passes its own executable and the real desktop;
// tests pass a copy of the executable in a temporary folder, a recording desktop and a short second.
struct AppFormEnvironment {
    QString executablePath;          // the version record, the data folder and the restart
    Desktop* desktop = nullptr;      // never null
    engine::NetworkSettings network; // the fetches' connection settings
    int scheduleSecondMs = 1000;     // one second of the scheduler's interval
    QString makerWebSite;            // in front of "/help/"; empty: the built-in address
    // Where a proxy's password is kept; null: the desktop's secret store.
    std::shared_ptr<app::SecretStore> secrets;

    // The maker services: where they are asked, and a second of the update check's and the notice's
    // timers. Tests point them at a local service and shorten the second.
    services::ServiceSettings makerServices;
    int makerSecondMs = 1000;
};

// The main window: the URL list, the options of a run, the start button, the run's status, the menus and
// tool buttons. It shows and changes the state its Session holds: the options, the list, the schedule and
// the runs.
class TAppForm final : public QMainWindow {
    Q_OBJECT

public:
    explicit TAppForm(const AppFormEnvironment& environment, QWidget* parent = nullptr);
    ~TAppForm() override;

    const services::AppIdentity& identity() const { return m_identity; }
    Desktop& desktop() const { return *m_desktop; }
    // The program's state, which this window shows and changes.
    app::Session& session() const { return *m_session; }

    // The start/stop button's click: starts a run, or asks the running one to stop.
    void BitBtn1Click();
    // The completion step of a run.
    void IslemTamam(quint32 elapsedMs);

    // Puts a chosen folder into the save-folder field, with a final "/".
    void AddMyFolder(const QString& folder);

    // The URL grabber's links and counts, which the session hands to the main window, on the UI thread.
    // Appends the values that are not yet lines of the URL list (nor on their way into it), in their
    // order, each judged against the list as it stands after the ones before it. Up to 2,000 lines go in
    // at once, the rest in slices of that size on the following passes of the event loop. Returns how
    // many it took.
    int AppendGrabbedUrls(const QStringList& values);
    // Addresses given to the program or handed over by a later start, appended as the grabber's links are;
    // the status bar says what was added. Returns how many it took.
    int AppendHandedUrls(const QStringList& addresses);
    // The text of the status bar's first panel.
    void ShowStatusText(const QString& text);
    // The maker's web site, without a final "/": the build's, or the one the environment gave.
    const QString& makerWebSite() const { return m_makerWebSite; }

    // The maker services: the update check once it has started (null before), and whether it is still
    // going on (the program does not wait for it at its end).
    std::shared_ptr<const services::TChecker> checker() const { return m_checker; }
    bool updateCheckRunning() const;

signals:
    // The user ended the program (the window was closed while no run was going on).
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildMenus();
    void buildLayout();
    // How keyboards, screen readers and drops reach the controls (appformaccess.cpp): mnemonics, the
    // start button's and the menu bar's keys, accessible names, drops on the URL list.
    void buildAccess();
    // Widens the fixed sizes of the English layout where a translated caption needs more room.
    void fitCaptions();
    void connectHandlers();
    void FormCreate();
    // Every option's control follows the session's value, and a user's change goes to the session.
    void bindOptions();
    void showOption(app::Option id);
    // Asks for a number option's new value in a small dialog.
    void chooseNumber(app::Option id);
    // Options > "Proxy..." and the proxy's password (appformproxy.cpp).
    void Proxy1Click();
    // Before a run: the proxy's password from the secret store, else asked once, when the proxy needs one.
    void ensureProxyPassword();
    app::SecretStore& secretStore();
    QHash<app::Option, QObject*> m_optionControls; // found by their names once
    bool multiThreaded() const { return m_session->options().flag(app::Option::MultiThreaded); }

    template <typename Handler> void guarded(Handler&& handler);
    void setStatusText(const QString& text);
    void connectRun();
    void showRunPhase();
    bool checksumsReadable(); // false, with a message, when a chosen checksums file cannot be read

    void BitBtn2Click();
    void BitBtn4Click();
    void ClearUrlList();
    void ExpandRanges1Click();
    void LoadUrlList();
    void SaveUrlList();
    void RetryFailedLines1Click();
    void SaveRunReport1Click();
    void ShowChanges1Click();
    // File > History...: opens the history beside the window, or brings it to the front.
    void History1Click();
    // File > Check List...: asks every line of the list about its file beside the window, or brings the
    // check going on to the front.
    void CheckList1Click();
    // The history's "Download Again": the addresses not in the list are appended to it, and when no run
    // is going on, a run of just these lines starts.
    void DownloadAgain(const QStringList& addresses);
    // A run of chosen lines (not the list), as the start button would start it.
    void startChosenLines(const QStringList& lines, const QString& folder = {}, bool continueParts = false);
    // Whether runs keep the record of downloads ("Skip Unchanged Files" or "Resume Interrupted Downloads").
    bool keepsRecord() const;
    // After a run: "Retry Failed Lines" when lines failed, "Save Run Report..." always.
    void showRunAfterwards();
    void OpenScheduler();
    void Cookies1Click();
    void VerifywithChecksums1Click();
    void Headers1Click();
    void ResetToDefaults1Click();
    void OnlineHelp1Click();
    void TimerMultiThreadStatusTimer();

    Desktop* m_desktop;
    QString m_executablePath;
    QString m_makerWebSite;
    app::Session* m_session; // a child, made first

    services::AppIdentity m_identity;
    ListMirror* m_listMirror = nullptr;
    ListAppender* m_appender = nullptr; // the grabbers' values on their way into the list
    QString m_lastChosenFolder;
    bool m_firstShow = true;
    bool m_busyCursor = false;

    // Menus.
    QAction* ClearURLList1;
    QAction* LoadURLList1;
    QAction* SaveURLList1;
    QAction* RetryFailedLines1;
    QAction* SaveRunReport1;
    QAction* ShowChanges1;
    QAction* History1;
    QPointer<HistoryDialog> m_history;
    QAction* CheckList1;
    QPointer<CheckListDialog> m_checkList;
    RunView* m_runView = nullptr;
    QAction* URLGrabber1;
    QAction* Scheduler1;
    QAction* Exit1;
    QAction* Undo1;
    QAction* Cut1;
    QAction* Copy1;
    QAction* Paste1;
    QAction* Delete1;
    QAction* SelectAll1;
    QAction* ExpandRanges1;
    QAction* DisplaySettings1;
    QAction* RetryFailedDownloads1;
    QAction* KeepConnectionsOpen1;
    QAction* SimultaneousDownloads1;
    QAction* ConnectionsPerHost1;
    QAction* LimitDownloadSpeed1;
    QAction* PiecesPerFile1;
    QAction* SkipUnchangedFiles1;
    QAction* ResumeDownloads1;
    QAction* UseServerFileNames1;
    QAction* KeepNonASCIILetters1;
    QAction* Proxy1;
    QAction* Cookies1;
    QAction* VerifywithChecksums1;
    QAction* Headers1;
    QAction* ResettoDefaults1;
    QAction* OnlineHelp1;
    QAction* UpdateNotifications1;
    QAction* SendFeedback1;
    QAction* About1;

    // Controls, top to bottom.
    QWidget* Panel6;
    QPushButton* Button1;
    QPushButton* Button6;
    QPushButton* Button4;
    QPushButton* Button2;
    QPushButton* Button3;
    QTabWidget* PageControl1;
    QPlainTextEdit* Memo1;
    QPlainTextEdit* Memo2;
    QWidget* Panel4;
    QComboBox* ComboBox1;
    QWidget* Panel5;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QWidget* Panel2;
    QLineEdit* Edit1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn4;
    QWidget* Panel1;
    QPushButton* BitBtn1;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox5;
    QCheckBox* CheckBox1;
    QProgressBar* ProgressBar1;
    QStatusBar* StatusBar1;
    StatusPanel* m_statusText;

    QTimer* TimerChecker;
    QTimer* TimerMultiThreadStatus;

    // The maker services (appformservices.cpp): the update check, its notice, feedback and about.
    void connectMakerServices(const AppFormEnvironment& environment);
    void TimerCheckerTimer();
    void UpdateNotifications1Click();
    void SendFeedback1Click();
    void About1Click();
    services::ServiceSettings m_makerServices;
    int m_makerSecondMs = 1000;
    bool m_checkStarted = false;
    std::shared_ptr<services::TChecker> m_checker;
    std::shared_ptr<app::SecretStore> m_secrets; // made at first use when the environment gave none

    // The desktop (appformdesktop.cpp): "Tray Icon" and "Watch Clipboard".
    void buildDesktopItems(QMenu* options);
    void connectDesktop();
    QAction* TrayIcon1;
    QAction* WatchClipboard1;
    TrayIcon* m_tray = nullptr;
    ClipboardWatch* m_clipboardWatch = nullptr;
};

} // namespace ornivex::ui
