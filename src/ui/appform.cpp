/*
 * Builds the main window and ties it to a session that holds the list, the options, the scheduler
 * and the run. Menus, layout, timers and connections come first; only then does FormCreate open
 * the data folder, so that what it loads meets connected controls. Edits of the list editor are
 * mirrored into the session's list, and option controls and session options update each other. The
 * start button, the retry item, the history and the Transfers page all feed the same run, whose
 * signals drive the status line, the progress bar and the button's caption.
 */
#include "ui/appform.h"

#include "app/datafolder.h"
#include "app/expandranges.h"
#include "app/fileerror.h"
#include "app/resettodefaults.h"
#include "app/runtally.h"
#include "app/urllistfile.h"
#include "app/useragents.h"
#include "engine/checksums.h"
#include "engine/downloader.h"
#include "makerconfig.h"
#include "ui/appicons.h"
#include "ui/buttonwidth.h"
#include "ui/changesview.h"
#include "ui/checklistdialog.h"
#include "ui/checksumsdialog.h"
#include "ui/cookiesdialog.h"
#include "ui/desktop.h"
#include "ui/errortext.h"
#include "ui/expandrangesview.h"
#include "ui/formschedule.h"
#include "ui/formurlgrabber.h"
#include "ui/headersdialog.h"
#include "ui/historydialog.h"
#include "ui/listappender.h"
#include "ui/listmirror.h"
#include "ui/runstatus.h"
#include "ui/runview.h"
#include "ui/savecsv.h"
#include "ui/screenplace.h"
#include "ui/standarderror.h"
#include "ui/statuspanel.h"
#include "ui/transferactions.h"
#include "ui/visiblecaption.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace ornivex::ui {

namespace {

// The least width of the rows' labels; fitCaptions widens them together when one caption needs
// more.
constexpr int kLabelWidth = 200;

QFont tahoma(int points, bool bold = false) {
    QFont font(QStringLiteral("Tahoma"), points);
    font.setBold(bold);
    return font;
}

// fitCaptions finds this label again as the row's direct QLabel child, so a row should have only
// one.
QLabel* rowLabel(const QString& text, QWidget* row) {
    auto* label = new QLabel(text, row);
    label->setFixedWidth(kLabelWidth);
    return label;
}

// Returns the row and points layout at its new box layout, so buildLayout can use one variable for
// row after row. Each call makes the variable forget the row before, whose controls must have been
// added by then.
QWidget* newRow(const char* name, QWidget* parent, QHBoxLayout*& layout) {
    auto* row = new QWidget(parent);
    row->setObjectName(QString::fromLatin1(name));
    row->setFont(tahoma(12));
    layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 2, 8, 2);
    return row;
}

// The width of 140 is only a start: fitCaptions sets it again once the captions are known.
QPushButton* toolButton(const char* name, const QString& caption, const QIcon& icon, QWidget* parent) {
    auto* button = new QPushButton(icon, caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(140, 29);
    return button;
}

// The timer comes back stopped, with its interval set, so that a plain start() is enough, also
// when a signal calls it.
QTimer* newTimer(const char* name, int intervalMs, QObject* parent) {
    auto* timer = new QTimer(parent);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(intervalMs);
    return timer;
}

// What a fresh installation shows: three sample files on the maker's web site.
QString sampleList(const QString& site) {
    // Each address ends with a line break, so the editor has an empty last line, where the first
    // show puts the cursor.
    return site + QStringLiteral("/samples/sample-document.pdf\n") + site +
           QStringLiteral("/samples/sample-image.png\n") + site +
           QStringLiteral("/samples/sample-archive.zip\n");
}

} // namespace

// An empty web site in the environment means the built-in one. The session is made in the
// initialiser list because the run view, the list mirror and the handlers take references to its
// parts while the window is being built. As a child of the window it would be deleted late, after
// the members; the destructor therefore deletes it by hand.
TAppForm::TAppForm(const AppFormEnvironment& environment, QWidget* parent)
    : QMainWindow(parent), m_desktop(environment.desktop), m_executablePath(environment.executablePath),
      m_makerWebSite(environment.makerWebSite.isEmpty() ? QStringLiteral(ORNIVEX_MAKER_WEB_SITE)
                                                        : environment.makerWebSite),
      m_session(new app::Session(environment.network, environment.scheduleSecondMs, this)),
      m_secrets(environment.secrets) {
    Q_ASSERT(m_desktop);
    setObjectName(QStringLiteral("AppForm"));
    setFont(tahoma(8));

    // The menus come before the layout, whose tool buttons take their icons from the menu items.
    // The captions are fitted when all the buttons and labels exist.
    buildMenus();
    buildLayout();
    buildAccess();
    fitCaptions();

    TimerChecker = newTimer("TimerChecker", 1000, this);
    // Stays stopped until a run asks for it; IslemTamam stops it again.
    TimerMultiThreadStatus = newTimer("TimerMultiThreadStatus", 100, this);

    connectHandlers();
    connectMakerServices(environment);
    FormCreate();
    // Started last, so that its first tick finds the data folder and the list already opened.
    TimerChecker->start();
}

TAppForm::~TAppForm() {
    // Grabbed values still waiting for their slice belong to the list that is written now.
    m_appender->flush();
    // Before the editor goes: the list model writes what is still pending.
    delete m_session;
    // The override cursor belongs to the whole application, so one set by a run that never
    // reported its end would outlast this window.
    if (m_busyCursor)
        QApplication::restoreOverrideCursor();
}

// Makes the items and their names only; connectHandlers gives them their effect. bindOptions looks
// up the option items by object name, so a name changed here must also change in the option table.
void TAppForm::buildMenus() {
    auto action = [this](QMenu* menu, const char* name, const QString& text, const QIcon& icon = {}) {
        QAction* item = menu->addAction(icon, text);
        item->setObjectName(QString::fromLatin1(name));
        return item;
    };
    // A switch shows its state by the menu's check mark, which an icon would replace by a faint frame.
    auto toggle = [&action](QMenu* menu, const char* name, const QString& text) {
        QAction* item = action(menu, name, text);
        item->setCheckable(true);
        return item;
    };

    QMenu* file = menuBar()->addMenu(tr("&File"));
    ClearURLList1 = action(file, "ClearURLList1", tr("&Clear URL List"),
                           CommandIcon(QStringLiteral("edit-clear"), QStyle::SP_DialogResetButton));
    LoadURLList1 = action(file, "LoadURLList1", tr("&Load URL List..."),
                          CommandIcon(QStringLiteral("document-open"), QStyle::SP_DialogOpenButton));
    SaveURLList1 = action(file, "SaveURLList1", tr("&Save URL List..."),
                          CommandIcon(QStringLiteral("document-save"), QStyle::SP_DialogSaveButton));
    VerifywithChecksums1 = action(file, "VerifywithChecksums1", tr("&Verify with Checksums..."),
                                  CommandIcon(QStringLiteral("security-high"), QStyle::SP_DialogApplyButton));
    file->addSeparator();
    RetryFailedLines1 = action(file, "RetryFailedLines1", tr("&Retry Failed Lines"),
                               CommandIcon(QStringLiteral("view-refresh"), QStyle::SP_BrowserReload));
    // There is nothing to retry, to save or to show before a run has ended. This item and the two
    // below are enabled by showRunAfterwards.
    RetryFailedLines1->setEnabled(false);
    SaveRunReport1 =
        action(file, "SaveRunReport1", tr("Save Run Re&port..."),
               CommandIcon(QStringLiteral("document-save-as"), QStyle::SP_FileDialogDetailedView));
    SaveRunReport1->setEnabled(false);
    ShowChanges1 = action(file, "ShowChanges1", tr("Show C&hanges..."),
                          CommandIcon(QStringLiteral("document-properties"), QStyle::SP_FileDialogInfoView));
    ShowChanges1->setEnabled(false);
    History1 = action(file, "History1", tr("H&istory..."),
                      CommandIcon(QStringLiteral("document-open-recent"), QStyle::SP_FileDialogDetailedView));
    CheckList1 = action(file, "CheckList1", tr("Chec&k List..."),
                        CommandIcon(QStringLiteral("dialog-information"), QStyle::SP_MessageBoxInformation));
    file->addSeparator();
    URLGrabber1 = action(file, "URLGrabber1", tr("URL &Grabber..."),
                         CommandIcon(QStringLiteral("edit-find"), QStyle::SP_FileDialogContentsView));
    Scheduler1 = action(file, "Scheduler1", tr("Sche&duler..."),
                        CommandIcon(QStringLiteral("appointment-new"), QStyle::SP_BrowserReload));
    file->addSeparator();
    Exit1 = action(file, "Exit1", tr("E&xit"),
                   CommandIcon(QStringLiteral("application-exit"), QStyle::SP_DialogCloseButton));

    QMenu* edit = menuBar()->addMenu(tr("&Edit"));
    Undo1 =
        action(edit, "Undo1", tr("&Undo"), CommandIcon(QStringLiteral("edit-undo"), QStyle::SP_ArrowBack));
    edit->addSeparator();
    Cut1 = action(edit, "Cut1", tr("Cu&t"), CommandIcon(ClipboardCommand::Cut));
    Copy1 = action(edit, "Copy1", tr("&Copy"), CommandIcon(ClipboardCommand::Copy));
    Paste1 = action(edit, "Paste1", tr("&Paste"), CommandIcon(ClipboardCommand::Paste));
    Delete1 = action(edit, "Delete1", tr("&Delete"),
                     CommandIcon(QStringLiteral("edit-delete"), QStyle::SP_TrashIcon));
    edit->addSeparator();
    SelectAll1 = action(edit, "SelectAll1", tr("Select &All"));
    edit->addSeparator();
    ExpandRanges1 =
        action(edit, "ExpandRanges1", tr("&Expand Ranges..."),
               CommandIcon(QStringLiteral("list-add"), QStyle::SP_ToolBarVerticalExtensionButton));

    QMenu* options = menuBar()->addMenu(tr("&Options"));
    DisplaySettings1 = toggle(options, "DisplaySettings1", tr("&Display Settings"));
    options->addSeparator();
    RetryFailedDownloads1 = toggle(options, "RetryFailedDownloads1", tr("&Retry Failed Downloads"));
    KeepConnectionsOpen1 = toggle(options, "KeepConnectionsOpen1", tr("&Keep Connections Open"));
    SimultaneousDownloads1 =
        action(options, "SimultaneousDownloads1", tr("&Simultaneous Downloads..."),
               CommandIcon(QStringLiteral("network-transmit-receive"), QStyle::SP_FileDialogListView));
    ConnectionsPerHost1 = action(options, "ConnectionsPerHost1", tr("&Connections per Host..."),
                                 CommandIcon(QStringLiteral("network-server"), QStyle::SP_ComputerIcon));
    LimitDownloadSpeed1 =
        action(options, "LimitDownloadSpeed1", tr("&Limit Download Speed..."),
               CommandIcon(QStringLiteral("preferences-system-network"), QStyle::SP_MediaSeekBackward));
    PiecesPerFile1 =
        action(options, "PiecesPerFile1", tr("Pi&eces per File..."),
               CommandIcon(QStringLiteral("view-split-left-right"), QStyle::SP_FileDialogDetailedView));
    SkipUnchangedFiles1 = toggle(options, "SkipUnchangedFiles1", tr("Skip &Unchanged Files"));
    ResumeDownloads1 = toggle(options, "ResumeDownloads1", tr("Resume &Interrupted Downloads"));
    UseServerFileNames1 = toggle(options, "UseServerFileNames1", tr("Use Server File &Names"));
    KeepNonASCIILetters1 = toggle(options, "KeepNonASCIILetters1", tr("Keep Non-&ASCII Letters"));
    Proxy1 = action(options, "Proxy1", tr("&Proxy..."),
                    CommandIcon(QStringLiteral("network-workgroup"), QStyle::SP_DriveNetIcon));
    options->addSeparator();
    Cookies1 = action(options, "Cookies1", tr("C&ookies..."),
                      CommandIcon(QStringLiteral("document-open"), QStyle::SP_DialogOpenButton));
    Headers1 = action(options, "Headers1", tr("&Headers..."),
                      CommandIcon(QStringLiteral("document-properties"), QStyle::SP_FileDialogInfoView));
    buildDesktopItems(options);
    options->addSeparator();
    ResettoDefaults1 = action(options, "ResettoDefaults1", tr("Reset to De&faults..."));

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    OnlineHelp1 = action(help, "OnlineHelp1", tr("&Online Help"),
                         CommandIcon(QStringLiteral("help-contents"), QStyle::SP_DialogHelpButton));
    help->addSeparator();
    UpdateNotifications1 = toggle(help, "UpdateNotifications1", tr("&Update Notifications"));
    UpdateNotifications1->setChecked(true);
    UpdateNotifications1->setEnabled(false);
    help->addSeparator();
    SendFeedback1 = action(help, "SendFeedback1", tr("Send &Feedback..."),
                           CommandIcon(QStringLiteral("mail-send"), QStyle::SP_MessageBoxInformation));
    About1 = action(help, "About1", tr("&About..."),
                    CommandIcon(QStringLiteral("help-about"), QStyle::SP_TitleBarContextHelpButton));

    // The usual keys. The Edit menu's are also the editors' own: a focused editor claims them before any
    // shortcut and acts once on itself; elsewhere the menu's item acts on the URL list.
    LoadURLList1->setShortcut(Qt::CTRL | Qt::Key_O);
    SaveURLList1->setShortcut(Qt::CTRL | Qt::Key_S);
    URLGrabber1->setShortcut(Qt::CTRL | Qt::Key_G);
    History1->setShortcut(Qt::CTRL | Qt::Key_H);
    Exit1->setShortcut(Qt::CTRL | Qt::Key_Q);
    Undo1->setShortcut(Qt::CTRL | Qt::Key_Z);
    Cut1->setShortcut(Qt::CTRL | Qt::Key_X);
    Copy1->setShortcut(Qt::CTRL | Qt::Key_C);
    Paste1->setShortcut(Qt::CTRL | Qt::Key_V);
    Delete1->setShortcut(Qt::Key_Delete);
    SelectAll1->setShortcut(Qt::CTRL | Qt::Key_A);
    OnlineHelp1->setShortcut(Qt::Key_F1);
}

// Stacks the window from top to bottom: tool buttons, tabs, four rows, progress bar. The tabs
// alone have a stretch factor, so the height gained by enlarging the window goes to them. The menu
// items must exist already, since their icons are used again here.
void TAppForm::buildLayout() {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel6 = new QWidget(central);
    Panel6->setObjectName(QStringLiteral("Panel6"));
    // The buttons' 29 pixels and a margin of 3 above and below them make 35.
    Panel6->setFixedHeight(35);
    auto* tools = new QHBoxLayout(Panel6);
    tools->setContentsMargins(3, 3, 3, 3);
    Button1 = toolButton("Button1", tr("URL Grabber"), URLGrabber1->icon(), Panel6);
    Button6 = toolButton("Button6", tr("Scheduler"), Scheduler1->icon(), Panel6);
    Button4 = toolButton("Button4", tr("Clear List"), ClearURLList1->icon(), Panel6);
    Button2 = toolButton("Button2", tr("Load List"), LoadURLList1->icon(), Panel6);
    Button3 = toolButton("Button3", tr("Save List"), SaveURLList1->icon(), Panel6);
    for (QPushButton* button : {Button1, Button6, Button4, Button2, Button3})
        tools->addWidget(button);
    tools->addStretch();
    column->addWidget(Panel6);

    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    Memo1 = new QPlainTextEdit(PageControl1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFont(tahoma(12));
    Memo2 = new QPlainTextEdit(PageControl1);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    for (QPlainTextEdit* memo : {Memo1, Memo2}) {
        // Each line of the list is one entry, so a long address must not be broken over several
        // lines on the screen.
        memo->setLineWrapMode(QPlainTextEdit::NoWrap);
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tab goes on to the next control. Otherwise the editors would type a tab character, and
        // the keyboard could not leave them that way.
        memo->setTabChangesFocus(true);
    }
    // The samples are in place before the list mirror is tied to the editor. FormCreate later
    // hands the mirror the path of the saved list.
    Memo1->setPlainText(sampleList(m_makerWebSite));
    PageControl1->addTab(Memo1, tr("URL List"));
    PageControl1->addTab(Memo2, tr("Error Log"));
    m_runView = new RunView(*m_session, *m_desktop, this);
    PageControl1->addTab(m_runView->transfersPage(), tr("Transfers"));
    connect(&m_runView->actions(), &TransferActions::runLines, this,
            [this](const QStringList& lines, const QString& folder, bool continueParts) {
                guarded([&] {
                    // While a run is going the request is dropped, not queued.
                    if (!m_session->run().going())
                        startChosenLines(lines, folder, continueParts);
                });
            });
    column->addWidget(PageControl1, 1);

    QHBoxLayout* row = nullptr;
    Panel4 = newRow("Panel4", central, row);
    row->addWidget(rowLabel(tr("User Agent:"), Panel4));
    ComboBox1 = new QComboBox(Panel4);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // A user agent typed by hand becomes the current text but is not added to the list of choices.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems(app::UserAgents());
    // Set before bindOptions connects the box, so this choice is not written into the options.
    ComboBox1->setCurrentIndex(0);
    // Under the default policy the longest entry could decide how wide the box, and with it the
    // window, has to be.
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    row->addWidget(ComboBox1, 1);
    column->addWidget(Panel4);

    Panel5 = newRow("Panel5", central, row);
    row->addWidget(rowLabel(tr("Output Filename Format:"), Panel5));
    CheckBox2 = new QCheckBox(tr("Full URL"), Panel5);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    CheckBox3 = new QCheckBox(tr("Include Parameters"), Panel5);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    row->addWidget(CheckBox2);
    row->addWidget(CheckBox3);
    row->addStretch();
    column->addWidget(Panel5);

    Panel2 = newRow("Panel2", central, row);
    row->addWidget(rowLabel(tr("Save to Folder:"), Panel2));
    Edit1 = new QLineEdit(Panel2);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMinimumWidth(246);
    BitBtn2 = new QPushButton(CommandIcon(QStringLiteral("folder-open"), QStyle::SP_DirOpenIcon),
                              tr("Browse..."), Panel2);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn4 = new QPushButton(CommandIcon(QStringLiteral("system-file-manager"), QStyle::SP_DirIcon),
                              tr("Explore"), Panel2);
    BitBtn4->setObjectName(QStringLiteral("BitBtn4"));
    for (QPushButton* button : {BitBtn2, BitBtn4})
        button->setFixedWidth(100);
    row->addWidget(Edit1, 1);
    row->addWidget(BitBtn2);
    row->addWidget(BitBtn4);
    column->addWidget(Panel2);

    Panel1 = newRow("Panel1", central, row);
    Panel1->setFixedHeight(40);
    BitBtn1 = new QPushButton(CommandIcon(QStringLiteral("go-down"), QStyle::SP_ArrowDown),
                              tr("DOWNLOAD ALL"), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setFixedSize(200, 34);
    BitBtn1->setFont(tahoma(12, true));
    // Qt lets a default button answer Enter only in dialogs; in this main window keyPressEvent
    // does that work.
    BitBtn1->setDefault(true);
    // Right to left puts the icon after the caption.
    BitBtn1->setLayoutDirection(Qt::RightToLeft);
    CheckBox4 = new QCheckBox(tr("Multi-Threaded"), Panel1);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));
    CheckBox5 = new QCheckBox(tr("Overwrite"), Panel1);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    CheckBox1 = new QCheckBox(tr("Display Errors"), Panel1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    row->addWidget(BitBtn1);
    row->addSpacing(12);
    row->addWidget(CheckBox4);
    row->addWidget(CheckBox5);
    row->addWidget(CheckBox1);
    row->addStretch();
    column->addWidget(Panel1);

    ProgressBar1 = new QProgressBar(central);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    // A hidden widget takes no room in the layout. The bar appears only for a sequential run and
    // goes when that has ended.
    ProgressBar1->setVisible(false);
    column->addWidget(ProgressBar1);

    setCentralWidget(central);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    m_statusText = new StatusPanel(StatusBar1);
    StatusBar1->addWidget(m_statusText, 1);
    StatusBar1->addPermanentWidget(m_runView->progressLabel());
    setStatusBar(StatusBar1);

    // These two rows follow the ShowSettings option; showOption sets them as soon as the options
    // are bound.
    Panel4->setVisible(false);
    Panel5->setVisible(false);

    // Client area 750 x 538 at 96 dpi, below the menu bar.
    resize(750, 538 + menuBar()->sizeHint().height());
}

// Translated captions may need more room than the widths the controls were built with. This has to
// run after buildLayout, and again if a caption ever changes to a text that was not measured here.
void TAppForm::fitCaptions() {
    for (QPushButton* button : {Button1, Button6, Button4, Button2, Button3})
        button->setFixedWidth(ButtonWidth(*button, 140));
    for (QPushButton* button : {BitBtn2, BitBtn4})
        button->setFixedWidth(ButtonWidth(*button, 100));
    // The captions of all three phases are measured, so that the button keeps its width when a run
    // starts or stops.
    BitBtn1->setFixedWidth(ButtonWidth(*BitBtn1, 200, {tr("DOWNLOAD ALL"), tr("STOP"), tr("STOPPING...")}));
    // The rows' labels share one width, so that their fields line up.
    QList<QLabel*> labels;
    // Starting from the built width means the labels only ever grow: wishes of 150, 230 and 180
    // pixels give all three 230.
    int width = kLabelWidth;
    for (QWidget* row : {Panel4, Panel5, Panel2}) {
        // The null name matches a label of any name. Only direct children are searched, so that a
        // label inside one of the row's controls is not taken for the row's own.
        labels.append(row->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly));
        width = std::max(width, labels.constLast()->sizeHint().width());
    }
    for (QLabel* label : labels)
        label->setFixedWidth(width);
}

// Runs after the controls, the run view and the timers have been made, because it connects them,
// and before FormCreate, so that the restored list and settings travel through these connections.
void TAppForm::connectHandlers() {
    // Ties a signal to a member function without parameters and runs it under guarded(), so that
    // an exception ends in the error box; Qt does not support exceptions passing through its
    // signal delivery. Arguments of the signal, such as the bool of clicked, are dropped.
    auto on = [this](auto* sender, auto signal, auto handler) {
        connect(sender, signal, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };

    on(BitBtn1, &QPushButton::clicked, &TAppForm::BitBtn1Click);
    on(BitBtn2, &QPushButton::clicked, &TAppForm::BitBtn2Click);
    on(BitBtn4, &QPushButton::clicked, &TAppForm::BitBtn4Click);
    // Every change of the list, whatever made it, reaches the run's lines and list.txt.
    m_listMirror = new ListMirror(Memo1->document(), m_session->list(), this);
    connect(&m_session->list(), &app::UrlListModel::writeFailed, this, [this](const QString& message) {
        // The error box takes an exception, so the message is wrapped in one without being thrown.
        ShowStandardError(*m_desktop, this, std::make_exception_ptr(app::FileError(message)));
    });
    m_appender = new ListAppender(Memo1, m_session->list().listed(), this);
    // The grabs' links go into the editor, and from there into the list like any other edit.
    m_session->setLinkTarget([this](const QStringList& values) { return AppendGrabbedUrls(values); });
    connect(m_session, &app::Session::statusText, this, &TAppForm::ShowStatusText);
    bindOptions();
    connectDesktop();

    on(RetryFailedLines1, &QAction::triggered, &TAppForm::RetryFailedLines1Click);
    on(Proxy1, &QAction::triggered, &TAppForm::Proxy1Click);
    on(SaveRunReport1, &QAction::triggered, &TAppForm::SaveRunReport1Click);
    on(ShowChanges1, &QAction::triggered, &TAppForm::ShowChanges1Click);
    on(History1, &QAction::triggered, &TAppForm::History1Click);
    on(CheckList1, &QAction::triggered, &TAppForm::CheckList1Click);

    on(ClearURLList1, &QAction::triggered, &TAppForm::ClearUrlList);
    on(Button4, &QPushButton::clicked, &TAppForm::ClearUrlList);
    on(LoadURLList1, &QAction::triggered, &TAppForm::LoadUrlList);
    on(Button2, &QPushButton::clicked, &TAppForm::LoadUrlList);
    on(SaveURLList1, &QAction::triggered, &TAppForm::SaveUrlList);
    on(Button3, &QPushButton::clicked, &TAppForm::SaveUrlList);
    on(Scheduler1, &QAction::triggered, &TAppForm::OpenScheduler);
    on(Button6, &QPushButton::clicked, &TAppForm::OpenScheduler);
    // The button triggers the menu item rather than calling the grabber, so both go through the
    // one connection below.
    connect(Button1, &QPushButton::clicked, URLGrabber1, &QAction::trigger);
    connect(URLGrabber1, &QAction::triggered, this,
            [this] { guarded([this] { TFormURLGrabber::Open(*this); }); });
    connect(Exit1, &QAction::triggered, this, &QWidget::close);

    // The Edit menu works on the URL list wherever the focus is.
    connect(Undo1, &QAction::triggered, Memo1, &QPlainTextEdit::undo);
    connect(Cut1, &QAction::triggered, Memo1, &QPlainTextEdit::cut);
    connect(Copy1, &QAction::triggered, Memo1, &QPlainTextEdit::copy);
    connect(Paste1, &QAction::triggered, Memo1, &QPlainTextEdit::paste);
    // textCursor() returns a copy, yet removing text through it changes the document itself, as a
    // step that can be undone. Without a selection nothing happens.
    connect(Delete1, &QAction::triggered, Memo1, [this] { Memo1->textCursor().removeSelectedText(); });
    connect(SelectAll1, &QAction::triggered, Memo1, [this] {
        // With the focus in the editor, the next key acts on the selection just made.
        Memo1->setFocus();
        Memo1->selectAll();
    });
    on(ExpandRanges1, &QAction::triggered, &TAppForm::ExpandRanges1Click);

    on(Cookies1, &QAction::triggered, &TAppForm::Cookies1Click);
    on(VerifywithChecksums1, &QAction::triggered, &TAppForm::VerifywithChecksums1Click);
    on(Headers1, &QAction::triggered, &TAppForm::Headers1Click);
    on(ResettoDefaults1, &QAction::triggered, &TAppForm::ResetToDefaults1Click);
    on(OnlineHelp1, &QAction::triggered, &TAppForm::OnlineHelp1Click);

    on(TimerMultiThreadStatus, &QTimer::timeout, &TAppForm::TimerMultiThreadStatusTimer);
    connectRun();
    // A scheduled run starts as a click of the start button would start it.
    connect(m_session, &app::Session::scheduledRunDue, this, [this] {
        // The mark has to be set before the click, because the click handler starts the run before
        // it returns.
        m_runView->setScheduled(true);
        BitBtn1->click();
    });
}

// Walks the option table, finds each row's control by object name and connects it according to its
// type. Values travel both ways: a control's signal writes the option through set, and the
// options' changed signal calls showOption. This does not go round for ever, because Qt's setters
// send no signal when the value stays the same and showOption compares texts before it sets them.
void TAppForm::bindOptions() {
    for (const app::OptionRow& row : app::OptionRows()) {
        // An option without a control here is skipped; showOption later finds nothing for it in
        // m_optionControls.
        if (!row.control)
            continue;
        QObject* control = findChild<QObject*>(QString::fromLatin1(row.control));
        Q_ASSERT(control);
        m_optionControls[row.id] = control;
        const app::Option id = row.id;
        // A number has no field in the window: its menu item opens a dialog that asks for it.
        if (row.number) {
            if (auto* item = qobject_cast<QAction*>(control))
                connect(item, &QAction::triggered, this, [this, id] { chooseNumber(id); });
            continue;
        }
        // One lambda serves both kinds of signal: a switch passes a bool, a text field a QString.
        // The choice is made at compile time, so each type is compiled only with the setter meant
        // for it.
        auto set = [this, id](auto value) {
            guarded([&] {
                if constexpr (std::is_same_v<decltype(value), bool>)
                    m_session->options().setFlag(id, value);
                else
                    m_session->options().setText(id, value);
            });
        };
        if (auto* box = qobject_cast<QCheckBox*>(control))
            connect(box, &QCheckBox::toggled, this, set);
        // A menu's switch changes only when the user clicks it.
        else if (auto* item = qobject_cast<QAction*>(control))
            connect(item, &QAction::triggered, this, set);
        else if (auto* field = qobject_cast<QLineEdit*>(control))
            connect(field, &QLineEdit::textChanged, this, set);
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            connect(combo, &QComboBox::currentTextChanged, this, set);
    }
    connect(&m_session->options(), &app::SessionOptions::changed, this, &TAppForm::showOption);
    // The first showing of every value. A check box or field may send the value back through set,
    // which then writes what the option already holds.
    for (const app::OptionRow& row : app::OptionRows())
        showOption(row.id);
}

// Brings a control into line with its option, whoever changed it: the settings, a dialog or the
// control itself.
void TAppForm::showOption(app::Option id) {
    const app::OptionRow& row = app::RowOf(id);
    if (id == app::Option::ShowSettings) {
        Panel4->setVisible(m_session->options().flag(id));
        Panel5->setVisible(m_session->options().flag(id));
    }
    QObject* const control = m_optionControls.value(id);
    // A numeric option has just a menu item, which shows no value, so there is nothing to refresh.
    if (!control || row.number)
        return;
    if (row.flag) {
        // A changed menu item sends toggled but not triggered when set from here, so it does not
        // write its option again.
        const bool on = m_session->options().flag(id);
        if (auto* box = qobject_cast<QCheckBox*>(control))
            box->setChecked(on);
        else if (auto* item = qobject_cast<QAction*>(control))
            item->setChecked(on);
        return;
    }
    const QString& text = m_session->options().text(id);
    // The comparison matters while the user types: each key changes the option, which comes
    // straight back here, and setText would throw the text cursor to the end of the field.
    if (auto* field = qobject_cast<QLineEdit*>(control); field && field->text() != text)
        field->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->currentText() != text)
        combo->setCurrentText(text);
}

// One dialog serves all the numeric options. The option table gives the range, the switch the
// wording, and the new number is stored only when the dialog is accepted.
void TAppForm::chooseNumber(app::Option id) {
    const app::OptionRow& row = app::RowOf(id);
    // row.number is a pointer to a member of the options, so this reads the same field out of the
    // start values.
    const int start = app::StartOptions().*row.number;
    QString label, special;
    switch (id) {
    case app::Option::Connections:
        label = tr("Lines of a multi-threaded run downloaded at once:");
        // With 8 hardware threads the text reads "Automatic (16)". The lower bound of 1 keeps the
        // number shown from falling below 2.
        special = tr("Automatic (%1)").arg(2 * std::max(1, QThread::idealThreadCount()));
        break;
    case app::Option::PerHost:
        label = tr("Transfers to one server at once (default %1):").arg(start);
        break;
    case app::Option::Pieces:
        label = tr("Pieces of one large file fetched at once (1: one connection):");
        break;
    // Any numeric option without a case of its own ends up here with the wording of the speed
    // limit, so a new one needs its own case.
    default:
        label = tr("Download speed of the whole run, in KiB/s:");
        special = tr("No limit");
        break;
    }
    QInputDialog dialog(this);
    dialog.setWindowTitle(VisibleCaption(qobject_cast<QAction*>(m_optionControls.value(id))->text())
                              .remove(QStringLiteral("...")));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setLabelText(label);
    // The start value may stand outside the range ("chosen by the program"): it is the lowest choice.
    dialog.setIntRange(std::min(row.least, start), row.most);
    dialog.setIntValue(m_session->options().number(id));
    // A spin box shows the special text in place of its minimum, which works here because the
    // start value is never above the lowest choice. QInputDialog makes the spin box itself, so it
    // can be looked up only after the dialog has been set up for whole numbers.
    if (auto* box = dialog.findChild<QSpinBox*>(); box && !special.isEmpty())
        box->setSpecialValueText(special);
    if (m_desktop->execModal(dialog) != QDialog::Accepted)
        return;
    guarded([&] { m_session->options().setNumber(id, dialog.intValue()); });
}

// Many callers pass lambdas that capture their locals by reference, so the handler has to have
// finished by the time this returns.
template <typename Handler> void TAppForm::guarded(Handler&& handler) {
    RunGuarded(*m_desktop, this, std::forward<Handler>(handler));
}

// The creation handler: identity, data folder, settings, list, in this order. A failing step is shown
// in the standard error box and the next one still runs, so the window always opens usable.
void TAppForm::FormCreate() {
    guarded([this] { m_identity = services::LoadAppIdentity(m_executablePath); });
    // The fallbacks also cover a failed load above: an empty version is taken from the
    // executable's own number, and an empty caption is put together from the version data. The
    // window title needs the result of both steps.
    if (m_identity.AppVersion.isEmpty())
        m_identity.AppVersion = services::FormatAppVersion(services::FileVersionNumber(m_executablePath));
    if (m_identity.AppCaption.isEmpty())
        m_identity.AppCaption = services::MakeAppCaption(m_identity.VersionData);
    setWindowTitle(m_identity.AppCaption);

    // The folder depends on the company's and the product's name, so the identity has to be loaded
    // before this.
    const QString dataFolder =
        app::ResolveDataFolder(m_executablePath, m_identity.CompanyName(), m_identity.ProductName());
    // Errors come back through the callback instead of ending FormCreate, so the list can still be
    // restored after them.
    m_session->open(dataFolder,
                    [this](std::exception_ptr error) { ShowStandardError(*m_desktop, this, error); });
    // The grabber and the maker services fetch without asking: they get the kept password, if any.
    if (m_session->proxyPasswordMissing())
        m_session->findProxyPassword(secretStore());
    // Possible only now, because the path of the list depends on the data folder that open() was
    // given.
    m_listMirror->restore(m_session->listPath());
    // The lines an unfinished run left come back as paused rows.
    m_runView->showUnfinished();
}

void TAppForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window hidden and shown again keeps its place, and the text cursor stays where the user
    // left it.
    if (!m_firstShow)
        return;
    m_firstShow = false;
    CentreOnScreen(*this);
    // Behind the last address, where the next one will be typed or pasted.
    Memo1->moveCursor(QTextCursor::End);
    Memo1->setFocus();
}

void TAppForm::closeEvent(QCloseEvent* event) {
    // A run going on stops as after STOP: its ".part" files and the record stay for a later run to
    // continue, and its threads have ended before anything they use goes.
    m_session->run().stopAndWait();
    // Whoever listens to closed() finds the run already ended.
    event->accept();
    emit closed();
}

// Enter anywhere but in a control that uses it itself clicks the start button: a focused push button
// takes it for itself, as in a dialog; the list editors keep it for new lines and never pass it on.
void TAppForm::keyPressEvent(QKeyEvent* event) {
    // The Enter key of the number block carries KeypadModifier, which is masked out here. With
    // Ctrl, Shift, Alt or Meta held, the key takes its normal way.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        // click() does nothing on a disabled button, so Enter has no effect on the start button
        // while a run is stopping.
        if (auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
            focused && focused != BitBtn1)
            focused->click();
        else
            BitBtn1->click();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// The one button starts and stops. While a run is going, a click only asks it to stop; the
// clearing up follows in IslemTamam when the run reports its end. Otherwise the folder, the
// checksums file and the proxy password are dealt with in this order, and a failed check returns
// before anything has been started.
void TAppForm::BitBtn1Click() {
    app::RunHandOver& run = m_session->run();
    if (run.going()) {
        run.requestStop();
        showRunPhase();
        return;
    }

    // A folder that simply does not exist yet is offered to be made; declined, the write test warns. The
    // field keeps what the user typed (perhaps half a path) for them to finish.
    const QString folder = m_session->options().text(app::Option::SaveLocation);
    // A field that is empty or holds only blanks brings no question. The tests stand in this order
    // so that the user is asked only about a folder that has a name and is missing.
    if (!folder.trimmed().isEmpty() && !QFileInfo::exists(folder) &&
        m_desktop->askYesNo(this, tr("Create Folder"),
                            tr("The folder %1 does not exist.\nDo you want to create it?").arg(folder)))
        QDir().mkpath(folder); // one that still cannot be made fails the write test below
    if (!m_session->saveFolderWritable()) {
        m_desktop->message(this, Desktop::Icon::Warning, tr("WARNING"),
                           tr("Cannot write to folder: %1\n\nPlease change the location or run the "
                              "application with administrator privileges!")
                               .arg(m_session->options().text(app::Option::SaveLocation)));
        return;
    }

    if (!checksumsReadable())
        return;
    // Comes after the checks that can still call the start off, and before the run, which needs
    // the proxy ready.
    ensureProxyPassword();
    run.start();
    showRunPhase();
    // A sequential run shows the bar for its files; a multi-threaded one shows its counters instead.
    ProgressBar1->setVisible(!multiThreaded());
}

// Verifying was asked for: a run whose checksums file cannot be read would check nothing, so it does not
// start, and the user is told why.
bool TAppForm::checksumsReadable() {
    const QString path = m_session->options().text(app::Option::ChecksumsFile);
    QString reason;
    // With no path there is nothing to verify, so the run may start. The file is read here only to
    // see whether it can be; what was read is not kept.
    if (path.isEmpty() || engine::LoadChecksums(path, reason))
        return true;
    m_desktop->message(this, Desktop::Icon::Warning, tr("Verify with Checksums"),
                       tr("Cannot read the checksums file %1: %2\n\nChoose another in File > "
                          "Verify with Checksums..., or clear it there to download without "
                          "checking.")
                           .arg(path, reason));
    return false;
}

// The start button's caption and state follow the run's phase.
void TAppForm::showRunPhase() {
    switch (m_session->run().phase()) {
    case app::RunHandOver::Phase::Idle:
        BitBtn1->setText(tr("DOWNLOAD ALL"));
        BitBtn1->setEnabled(true);
        break;
    case app::RunHandOver::Phase::Running:
        BitBtn1->setText(tr("STOP"));
        BitBtn1->setEnabled(true);
        break;
    case app::RunHandOver::Phase::Stopping:
        BitBtn1->setText(tr("STOPPING..."));
        // One request to stop is enough, so the button waits. IslemTamam calls this function again
        // at the run's end and so brings the button back.
        BitBtn1->setEnabled(false);
        break;
    }
}

// Undoes what the start of a run set up: busy cursor, status timer, progress bar and button
// caption. After that it offers the results through the menu items, the run view and an open
// history window. It is called through the run's finished signal, for a stopped run as well as for
// a complete one.
void TAppForm::IslemTamam(quint32 elapsedMs) {
    const engine::RunState& state = m_session->run().state();
    // A stopped run says what it did and what it left; a finished one how long it took.
    QString done = ElapsedStatusText(elapsedMs);
    if (state.StopRequested.load())
        done = StoppedStatusText(app::TallyOf(state.report.records()), keepsRecord());
    else if (keepsRecord())
        done += QStringLiteral("  (") + RunTallyText(app::TallyOf(state.report.records())) + u')';
    setStatusText(done);
    if (m_busyCursor) {
        // Qt keeps override cursors on a stack, so each one set needs exactly one restore; the
        // flag keeps the two in step.
        QApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
    // Stopped in the same call that wrote the closing text, so no later tick puts the counters
    // over it.
    TimerMultiThreadStatus->stop();
    // Back to zero, so that the next sequential run does not open with the old percentage.
    ProgressBar1->setValue(0);
    ProgressBar1->setVisible(false);
    showRunPhase();
    showRunAfterwards();
    m_runView->runFinished();
    // The history window may have been open during the run; reloading brings it up to date.
    if (m_history)
        m_history->reload();
    m_desktop->beep();
}

void TAppForm::showRunAfterwards() {
    // A retry makes sense only if lines failed. The report and the changes are offered after every
    // run that ended, even one without failures.
    RetryFailedLines1->setEnabled(!m_session->run().state().report.failedLines().isEmpty());
    SaveRunReport1->setEnabled(true);
    ShowChanges1->setEnabled(true);
}

void TAppForm::RetryFailedLines1Click() {
    app::RunHandOver& run = m_session->run();
    // A list of its own, which does not depend on the old report once the new run begins.
    const QStringList lines = run.state().report.failedLines();
    if (run.going() || lines.isEmpty())
        return;
    if (!m_session->saveFolderWritable()) {
        // A run in progress was ruled out above, so this call cannot be taken for a request to
        // stop.
        BitBtn1Click(); // the start button's warning
        return;
    }
    RetryFailedLines1->setEnabled(false);
    startChosenLines(lines);
}

// The common start for a chosen set of lines: failed ones, addresses from the history, or rows of
// the Transfers page. The callers must have made sure that no run is going. Retry and history also
// test the save folder first, while the Transfers page passes a folder along with its lines.
void TAppForm::startChosenLines(const QStringList& lines, const QString& folder, bool continueParts) {
    if (!checksumsReadable())
        return;
    ensureProxyPassword();
    m_session->run().startLines(lines, folder, continueParts);
    showRunPhase();
    ProgressBar1->setVisible(!multiThreaded());
}

void TAppForm::History1Click() {
    // A second click brings the open window to the front instead of making another. The window
    // deletes itself when closed, and this test relies on m_history turning null with it.
    if (!m_history) {
        m_history = new HistoryDialog(m_session->run().recordPath(), *m_desktop, this);
        m_history->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_history, &HistoryDialog::downloadAgain, this,
                [this](const QStringList& addresses) { guarded([&] { DownloadAgain(addresses); }); });
    }
    m_history->show();
    m_history->raise();
    m_history->activateWindow();
}

void TAppForm::CheckList1Click() {
    // One check at a time; a check that ended gives way to a new one of the list as it is now.
    if (m_checkList && m_checkList->running()) {
        m_checkList->raise();
        m_checkList->activateWindow();
        return;
    }
    // Reached only when its check is no longer running, so closing the old window cuts nothing
    // short.
    if (m_checkList)
        m_checkList->close();
    // Before the settings are gathered, so that the proxy read below already has its password.
    ensureProxyPassword();
    engine::CheckSettings settings;
    // The check works with a snapshot of the options and its own list of lines, so edits made
    // while it runs do not disturb it.
    settings.options = m_session->options().shared().snapshot();
    settings.network = m_session->run().network();
    // Has to follow the line above, which overwrites the whole network part, proxy included.
    settings.network.proxy = m_session->proxy();
    const engine::UrlList& list = m_session->list().lines();
    QStringList lines;
    const qsizetype count = list.count();
    lines.reserve(count);
    // A line that cannot be had becomes an empty string instead of being left out, so entry i of
    // the copy is still line i of the list.
    for (qsizetype i = 0; i < count; ++i)
        lines << list.line(i).value_or(QString());
    m_checkList = new CheckListDialog(lines, settings, *m_desktop, this);
    m_checkList->setAttribute(Qt::WA_DeleteOnClose);
    m_checkList->show();
    m_checkList->raise();
    m_checkList->activateWindow();
}

// The addresses join the URL list in any case. While a run is going that is all that happens;
// otherwise a run of just these addresses begins, not of the whole list.
void TAppForm::DownloadAgain(const QStringList& addresses) {
    m_appender->append(addresses);
    if (m_session->run().going() || addresses.isEmpty())
        return;
    if (!m_session->saveFolderWritable()) {
        BitBtn1Click(); // the start button's warning and folder reset
        return;
    }
    startChosenLines(addresses);
}

// Either option is enough. The answer decides whether the status texts carry a tally, and it is
// passed on to the view of the changes.
bool TAppForm::keepsRecord() const {
    const app::Options& options = m_session->options().values();
    return options.skipUnchanged || options.resume;
}

void TAppForm::SaveRunReport1Click() {
    SaveCsvAs(*m_desktop, this, tr("Save Run Report"),
              engine::RunReport::toCsv(m_session->run().state().report.records()));
}

void TAppForm::ShowChanges1Click() {
    // execModal returns only when the view has been closed, so it can live on the stack. The
    // scheduler, cookies, checksums and headers forms below are opened in the same way.
    ChangesView view(m_session->run().state().report.records(), keepsRecord(), *m_desktop, this);
    m_desktop->execModal(view);
}

void TAppForm::setStatusText(const QString& text) {
    m_statusText->showStatus(text);
}

// The counters are read ten times a second, at the timer's 100 ms, so the status line changes at a
// steady pace however fast lines finish.
void TAppForm::TimerMultiThreadStatusTimer() {
    setStatusText(CounterStatusText(m_session->run().state().counters, keepsRecord()));
}

// What a run hands over to the UI thread.
void TAppForm::connectRun() {
    app::RunHandOver* run = &m_session->run();
    connect(run, &app::RunHandOver::busy, this, [this] {
        // The flag stops a second busy signal from stacking another cursor, which the single
        // restore in IslemTamam would leave behind.
        if (!m_busyCursor) {
            QApplication::setOverrideCursor(Qt::BusyCursor);
            m_busyCursor = true;
        }
        m_runView->runStarted();
    });
    // The empty overload list picks start() without arguments, which uses the interval set when
    // the timer was made.
    connect(run, &app::RunHandOver::statusTimerWanted, TimerMultiThreadStatus, qOverload<>(&QTimer::start));
    connect(run, &app::RunHandOver::fetchStarted, this,
            [this](const QString& line) { setStatusText(StartStatusText(line)); });
    connect(run, &app::RunHandOver::redirected, this, [this](const QString& newAddress) {
        // With several lines under way at once, the redirects of one would replace the counters in
        // the status line.
        if (!multiThreaded())
            setStatusText(RedirectStatusText(newAddress));
    });
    connect(run, &app::RunHandOver::progress, this, [this](int percent) {
        // The bar stands for one file at a time; percentages of several files together would make
        // it jump back and forth.
        if (!multiThreaded())
            ProgressBar1->setValue(percent);
    });
    connect(run, &app::RunHandOver::errorLogLine, Memo2, &QPlainTextEdit::appendPlainText);
    connect(run, &app::RunHandOver::errorBox, this, [this](const QString& text) {
        m_desktop->message(this, Desktop::Icon::Error, tr("ERROR"), text);
    });
    connect(run, &app::RunHandOver::finished, this,
            [this](quint32 elapsedMs) { guarded([&] { IslemTamam(elapsedMs); }); });
}

// Puts the folder into the field with a "/" at its end: "/data/files" becomes "/data/files/",
// while "/" stays as it is. The field's change signal carries the text on into the options, so
// nothing is stored here directly. A blank folder leaves the field alone.
void TAppForm::AddMyFolder(const QString& folder) {
    if (folder.trimmed().isEmpty())
        return;
    Edit1->setText(folder);
    const QString text = Edit1->text();
    if (!text.isEmpty() && !text.endsWith(u'/'))
        Edit1->setText(text + u'/');
}

void TAppForm::BitBtn2Click() {
    // The dialog opens at the folder chosen last, which need not be the one in the field. An empty
    // answer means that it was cancelled, and then nothing changes.
    const QString folder = m_desktop->chooseFolder(this, tr("Select folder:"), m_lastChosenFolder);
    if (folder.isEmpty())
        return;
    m_lastChosenFolder = folder;
    AddMyFolder(folder);
}

void TAppForm::BitBtn4Click() {
    m_desktop->openUrl(QUrl::fromLocalFile(m_session->options().text(app::Option::SaveLocation)));
}

void TAppForm::ClearUrlList() {
    // Through the editor's cursor, so that "Undo" brings the list back.
    QTextCursor cursor(Memo1->document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
}

// Works in two passes over the document. The first shows every line to the preview, which notes
// the numbers of those that expand; the second, once the user has agreed, replaces just these
// lines.
void TAppForm::ExpandRanges1Click() {
    QTextDocument* document = Memo1->document();
    app::ExpansionPreview preview;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        if (block.next().isValid() || !block.text().isEmpty())
            preview.add(block.text()); // the empty block after a final line break is no line
    ExpandRangesView view(preview, this);
    if (m_desktop->execModal(view) != QDialog::Accepted)
        return;
    // One edit block, so that one "Undo" brings the list back; from the last line up, so that the lines
    // still to be replaced keep their numbers. Each line is read again: the grabber may have added lines
    // while the preview was open, at the end only.
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (auto index = preview.expanding().rbegin(); index != preview.expanding().rend(); ++index) {
        const QTextBlock block = document->findBlockByNumber(int(*index));
        const app::RangeLine range(block.text());
        // The line is judged by its present text; one that has nothing to expand any more is left
        // alone.
        if (!range.expands())
            continue;
        QString made;
        range.forEach([&made](QStringView line) {
            made += line;
            made += u'\n';
        });
        // The lines "x1" and "x2" have been joined as "x1\nx2\n". The last break is taken off
        // because the block being replaced keeps its own.
        made.chop(1);
        cursor.setPosition(block.position());
        // A block's length counts its separator: "abc" has length 4, and 4 - 1 selects just the
        // three letters. Selecting the separator too would join the next line to this one.
        cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        cursor.insertText(made);
    }
    cursor.endEditBlock();
}

void TAppForm::LoadUrlList() {
    const std::optional<ListFileChoice> choice = m_desktop->openListFile(this);
    if (!choice)
        return;
    // The file is read before the editor is touched, so if reading throws, the old list stays and
    // guarded() shows the error. setPlainText also empties the undo history, so a loaded list,
    // unlike a cleared one, cannot be undone.
    Memo1->setPlainText(app::LoadUrlListFile(choice->path, choice->encoding));
}

void TAppForm::SaveUrlList() {
    // A cancelled dialog gives no value, and then no file is written.
    const std::optional<ListFileChoice> choice = m_desktop->saveListFile(this);
    if (!choice)
        return;
    app::SaveUrlListFile(choice->path, Memo1->toPlainText(), choice->encoding);
}

void TAppForm::OpenScheduler() {
    TScheduleForm form(m_session->scheduler(), this);
    m_desktop->execModal(form);
}

void TAppForm::Cookies1Click() {
    TCookiesForm form(*m_session, *m_desktop, this);
    m_desktop->execModal(form);
}

void TAppForm::VerifywithChecksums1Click() {
    TChecksumsForm form(*m_session, *m_desktop, this);
    m_desktop->execModal(form);
}

void TAppForm::Headers1Click() {
    THeadersForm form(*m_session, *m_desktop, this);
    m_desktop->execModal(form);
}

void TAppForm::ResetToDefaults1Click() {
    if (!m_desktop->askYesNo(this, QString::fromLatin1(ApplicationTitle), tr("Restart Application?")))
        return;
    // Starts from the system's actions and replaces two: the program is started through the
    // desktop object, and it ends by closing this window, so that closeEvent can stop a run first.
    app::ResetActions actions = app::ResetActions::System();
    actions.startProgram = [this](const QString& executable) {
        return m_desktop->startProgram(executable);
    };
    actions.endProgram = [this] {
        close();
    };
    // Grabbed values still waiting must not bring list.txt back.
    m_appender->drop();
    m_session->resetToDefaults(m_executablePath, actions);
}

void TAppForm::OnlineHelp1Click() {
    // A product named "Sample Tool" leads to "/help/sample-tool/" on the maker's site.
    const QString page = m_identity.ProductName().toLower().replace(u' ', u'-');
    m_desktop->openUrl(QUrl(m_makerWebSite + QStringLiteral("/help/") + page + u'/'));
}

// The URL grabber's hand-over.

int TAppForm::AppendGrabbedUrls(const QStringList& values) {
    return m_appender->append(values);
}

void TAppForm::ShowStatusText(const QString& text) {
    setStatusText(text);
}

} // namespace ornivex::ui
