/*
 * Turns the selected rows of the transfers table into commands for the going run or, when none is
 * going, into work on what earlier runs left. The slots for selected rows read the selection
 * afresh through selected() and pick rows by their state, much as updateEnabled() does to enable
 * the actions. In a run the line numbers go to its control; without one, resume and retry emit
 * runLines() and leave the start to the receiver, while cancel deletes the leftovers itself. Row
 * pointers lead into the model's own vector, so they must not be used after the model's rows are
 * replaced.
 */
#include "ui/transferactions.h"

#include "app/session.h"
#include "engine/downloadrecord.h"
#include "engine/downloadurl.h"
#include "ui/appicons.h"
#include "ui/desktop.h"
#include "ui/transfersmodel.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <set>

namespace ornivex::ui {

namespace {
// Open File opens at most this many files at once: a slip of the selection must not start a hundred viewers.
constexpr int kMostOpened = 10;

// Asks the disk each time, so a row whose file was deleted or moved since it finished no longer
// counts. A folder of that name does not count either.
bool finishedFile(const TransferRow& r) {
    return !r.file.isEmpty() && QFileInfo(r.file).isFile();
}

std::vector<qsizetype> numbersOf(const std::vector<const TransferRow*>& rows,
                                 bool (*wanted)(const TransferRow&)) {
    std::vector<qsizetype> numbers;
    for (const TransferRow* r : rows)
        if (r->lineNumber > 0 && wanted(*r))
            numbers.push_back(r->lineNumber);
    return numbers;
}

// Shares the going rows with pausedInRun(): a row fits one or the other. A mixed selection
// therefore enables both Pause and Resume, and each acts on its own part.
bool pausable(const TransferRow& r) {
    return r.going() && !r.paused();
}
bool pausedInRun(const TransferRow& r) {
    return r.going() && r.paused();
}
bool cancellable(const TransferRow& r) {
    return r.going();
}
bool waitingToRetry(const TransferRow& r) {
    return r.kind == TransferRow::Kind::Live && r.state == engine::JobState::RetryWait;
}
// Only lines still to start can be moved; a paused one is left out even if its row is of the
// queued kind.
bool queued(const TransferRow& r) {
    return r.kind == TransferRow::Kind::Queued && !r.paused();
}
} // namespace

// Makes the actions first, then the tool row, the context menu and the connections that use them.
// The closing updateEnabled() dereferences each action, so a further one has to be made before
// that call. The tool row and the menu have lists of their own, and an action appears only where
// it is listed.
TransferActions::TransferActions(app::Session& session, Desktop& desktop, TransfersModel& model,
                                 QTableView& table, QObject* parent)
    : QObject(parent), m_session(session), m_desktop(desktop), m_model(model), m_table(table),
      m_toolRow(new QToolBar(tr("Transfer actions"), table.parentWidget())) {
    m_toolRow->setObjectName(QStringLiteral("TransferActionsRow"));
    m_toolRow->setAccessibleName(tr("Transfer actions"));
    m_toolRow->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolRow->setIconSize(QSize(16, 16));

    const auto icon = [](const char* theme, QStyle::StandardPixmap fallback) {
        return CommandIcon(QString::fromLatin1(theme), fallback);
    };
    m_pause =
        make("PauseTransfer", tr("&Pause"), QKeySequence(Qt::CTRL | Qt::Key_P), &TransferActions::doPause);
    m_pause->setIcon(icon("media-playback-pause", QStyle::SP_MediaPause));
    m_resume =
        make("ResumeTransfer", tr("&Resume"), QKeySequence(Qt::CTRL | Qt::Key_R), &TransferActions::doResume);
    m_resume->setIcon(icon("media-playback-start", QStyle::SP_MediaPlay));
    m_cancel = make("CancelTransfer", tr("&Cancel"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                    &TransferActions::doCancel);
    m_cancel->setIcon(icon("process-stop", QStyle::SP_BrowserStop));
    m_retryNow = make("RetryTransferNow", tr("Retry &Now"), QKeySequence(Qt::CTRL | Qt::Key_T),
                      &TransferActions::doRetryNow);
    m_retryNow->setIcon(icon("view-refresh", QStyle::SP_BrowserReload));
    m_moveToTop = make("MoveTransferToTop", tr("Move to &Top"), QKeySequence(Qt::ALT | Qt::Key_Home),
                       &TransferActions::doMoveToTop);
    m_moveToTop->setIcon(icon("go-top", QStyle::SP_ArrowUp));
    m_moveToBottom = make("MoveTransferToBottom", tr("Move to &Bottom"), QKeySequence(Qt::ALT | Qt::Key_End),
                          &TransferActions::doMoveToBottom);
    m_moveToBottom->setIcon(icon("go-bottom", QStyle::SP_ArrowDown));
    // The shortcut takes Return alone. The keypad's Enter is a different key to Qt, and
    // eventFilter() handles it.
    m_openFile = make("OpenTransferFile", tr("&Open File"), QKeySequence(Qt::Key_Return),
                      &TransferActions::doOpenFile);
    m_openFile->setIcon(icon("document-open", QStyle::SP_FileIcon));
    m_openFolder = make("OpenTransferFolder", tr("Open Containing &Folder"),
                        QKeySequence(Qt::CTRL | Qt::Key_Return), &TransferActions::doOpenFolder);
    m_openFolder->setIcon(icon("folder-open", QStyle::SP_DirOpenIcon));
    m_copyAddress = make("CopyTransferAddress", tr("Copy &Address"),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &TransferActions::doCopyAddress);
    m_copyAddress->setIcon(CommandIcon(ClipboardCommand::Copy));
    m_pauseAll = make("PauseAllTransfers", tr("Pause A&ll"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
                      &TransferActions::doPauseAll);
    m_pauseAll->setIcon(icon("media-playback-pause", QStyle::SP_MediaPause));
    m_resumeAll = make("ResumeAllTransfers", tr("R&esume All"),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), &TransferActions::doResumeAll);
    m_resumeAll->setIcon(icon("media-playback-start", QStyle::SP_MediaPlay));

    for (QAction* a : {m_pause, m_resume, m_cancel, m_retryNow})
        m_toolRow->addAction(a);
    m_toolRow->addSeparator();
    for (QAction* a : {m_moveToTop, m_moveToBottom})
        m_toolRow->addAction(a);
    m_toolRow->addSeparator();
    for (QAction* a : {m_pauseAll, m_resumeAll})
        m_toolRow->addAction(a);

    m_toolRow->installEventFilter(this);
    // The row's button for what does not fit is read out like the others.
    if (auto* more = m_toolRow->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("More transfer actions"));

    // Without this policy the table would not emit customContextMenuRequested.
    m_table.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&m_table, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The run may have moved on since the selection last changed, so the states are worked out
        // again before the menu shows them.
        updateEnabled();
        // The menu lives for this one call and borrows the actions: they belong to this object and
        // outlast it.
        QMenu menu(&m_table);
        menu.setObjectName(QStringLiteral("TransfersMenu"));
        for (QAction* a : {m_pause, m_resume, m_cancel, m_retryNow})
            menu.addAction(a);
        menu.addSeparator();
        for (QAction* a : {m_moveToTop, m_moveToBottom})
            menu.addAction(a);
        menu.addSeparator();
        for (QAction* a : {m_openFile, m_openFolder, m_copyAddress})
            menu.addAction(a);
        menu.addSeparator();
        for (QAction* a : {m_pauseAll, m_resumeAll})
            menu.addAction(a);
        // For a scrolling view the position is given in the viewport's coordinates; mapping it
        // from the table itself would shift the menu by the size of the headers.
        menu.exec(m_table.viewport()->mapToGlobal(at));
    });
    connect(&m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { openFileOf(index.row()); });
    m_table.installEventFilter(this);
    // The table must already have its model here: setModel() gives a view a new selection model,
    // and this connection would stay with the old one.
    connect(m_table.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TransferActions::updateEnabled);
    updateEnabled();
}

// Makes an action owned by this object and adds it to the table, because a shortcut of this
// context works only through widgets the action was added to. Those the constructor also adds to
// the tool row have their keys there too; opening a file or folder and copying the address have
// theirs on the table alone.
QAction* TransferActions::make(const char* objectName, const QString& text, const QKeySequence& key,
                               void (TransferActions::*slot)()) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(objectName));
    action->setShortcut(key);
    // Keys only while the tab's table (or its tool row) has the focus: the window's own keys stay theirs.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_table.addAction(action);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

// Enter on the table never reaches the window, where it would start a run of the whole list: it opens the
// file of a finished row, or does nothing.
bool TransferActions::eventFilter(QObject* watched, QEvent* event) {
    // A row too narrow for its captions (a longer language, a narrow window) shows only their icons, each
    // named by its tool tip, rather than hiding its last commands behind the overflow button.
    if (watched == m_toolRow && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        // The width is measured only while the captions show, since the hint of an icon-only row
        // is much smaller. Say the captions need 900 pixels: at 700 the row turns to icons, whose
        // hint may be 300. Comparing 700 with that would bring the captions straight back; the
        // remembered 900 keeps the icons until there is room.
        if (m_toolRow->toolButtonStyle() == Qt::ToolButtonTextBesideIcon)
            m_captionedWidth = m_toolRow->sizeHint().width();
        const bool fits = m_toolRow->width() >= m_captionedWidth;
        m_toolRow->setToolButtonStyle(fits ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    }
    if (watched == &m_table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the keypad carries KeypadModifier, so that one is masked out. With Ctrl, Shift
        // or Alt the key passes on.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // A file may have been finished or deleted since the last update, so the action's
            // state is renewed before it decides.
            updateEnabled();
            if (m_openFile->isEnabled())
                m_openFile->trigger();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

// The selection lists cells, not rows: a fully selected row comes once for each column, and the
// set lets it through once. A row the model no longer has gives null and is skipped.
std::vector<const TransferRow*> TransferActions::selected() const {
    std::vector<const TransferRow*> rows;
    std::set<int> seen;
    for (const QModelIndex& index : m_table.selectionModel()->selectedIndexes())
        if (seen.insert(index.row()).second)
            if (const TransferRow* r = m_model.rowAt(index.row()))
                rows.push_back(r);
    // The rows lie in one vector, so the order of their addresses is the order of the table.
    // Selecting row 4 and then row 1 still yields 1 before 4, which the moves, the copied text and
    // the choice of the first row rely on.
    std::sort(rows.begin(), rows.end(), [](const TransferRow* a, const TransferRow* b) { return a < b; });
    return rows;
}

bool TransferActions::going() const {
    return m_session.run().going();
}

// Judges the same actions by two measures: in a run by what the lines are doing now, otherwise by
// what was left behind. It is called here on a change of selection, before the menu and on Enter;
// a change in the run itself does not call it, so whoever shows new rows has to.
void TransferActions::updateEnabled() {
    const std::vector<const TransferRow*> rows = selected();
    const bool run = going();
    const auto any = [&rows](auto wanted) {
        return std::any_of(rows.begin(), rows.end(), [&](const TransferRow* r) { return wanted(*r); });
    };
    m_pause->setEnabled(run && any(pausable));
    m_resume->setEnabled(run ? any(pausedInRun) : any([](const TransferRow& r) { return r.resumable(); }));
    // Without a run, Cancel means discarding what is left of a line, hence the same condition as
    // Resume.
    m_cancel->setEnabled(run ? any(cancellable) : any([](const TransferRow& r) { return r.resumable(); }));
    m_retryNow->setEnabled(run ? any(waitingToRetry) : any([](const TransferRow& r) { return r.failed; }));
    m_moveToTop->setEnabled(run && any(queued));
    m_moveToBottom->setEnabled(run && any(queued));
    m_openFile->setEnabled(any(finishedFile));
    m_openFolder->setEnabled(!rows.empty());
    m_copyAddress->setEnabled(any([](const TransferRow& r) { return !r.address.isEmpty(); }));
    m_pauseAll->setEnabled(run);
    // Looks at the whole table, not the selection, and stops at the first match. The index stays
    // below rowCount(), so rowAt() cannot return null here.
    bool resumable = false;
    for (int row = 0; row < m_model.rowCount() && !resumable; ++row)
        resumable = run ? m_model.rowAt(row)->paused() : m_model.rowAt(row)->resumable();
    // In a run the control is asked as well, so Resume All stays enabled for a pause that no row
    // of the table shows.
    const engine::RunControl& control = m_session.run().state().control;
    m_resumeAll->setEnabled(resumable || (run && (control.pausedCount() > 0 || control.allPaused())));
}

// The run is checked again, as it may have ended since the action was enabled; then nothing is
// sent. The rows are not altered here: changed() asks for them to be read anew.
void TransferActions::doPause() {
    if (going())
        m_session.run().state().control.command(numbersOf(selected(), pausable), engine::LineCommand::Pause);
    emit changed();
}

// In a run, the paused lines have their command set to None, which takes the pause back. Without a
// run there is nothing to command, and the lines go into a run of their own.
void TransferActions::doResume() {
    if (going())
        m_session.run().state().control.command(numbersOf(selected(), pausedInRun),
                                                engine::LineCommand::None);
    else
        continueLines(selected());
    emit changed();
}

// In a run this only sends the command. Without one it removes the selected resumable lines for
// good: the part file, the record's entries and the row.
void TransferActions::doCancel() {
    const std::vector<const TransferRow*> rows = selected();
    if (going()) {
        m_session.run().state().control.command(numbersOf(rows, cancellable), engine::LineCommand::Cancel);
        emit changed();
        return;
    }
    // Lines a run left: their ".part" files go, and the record forgets them.
    std::vector<const TransferRow*> gone;
    // With no record path the loop still deletes the part files the rows themselves name.
    const QString path = m_session.run().recordPath();
    std::optional<engine::DownloadRecord> record;
    if (!path.isEmpty())
        record.emplace(path);
    for (const TransferRow* r : rows) {
        if (!r->resumable())
            continue;
        gone.push_back(r);
        const QString folder = engine::DownloadRecord::FolderKey(r->folder);
        const QString requestUrl = engine::RequestUrlFor(r->address);
        // The row's own part path comes first; if it has none, the record is asked. That has to
        // happen before forgetPart(), which drops the entry that holds the name.
        QString part = r->part;
        if (record) {
            if (part.isEmpty())
                if (const std::optional<engine::PartEntry> entry = record->part(folder, requestUrl))
                    part = QDir(folder).filePath(entry->part);
            record->forgetPart(folder, requestUrl);
            record->forgetQueued(folder, r->address);
        }
        if (!part.isEmpty())
            QFile::remove(part);
    }
    if (record)
        record->finish();
    // The pointers in rows and gone are still good up to this call, which replaces the model's
    // vector; they must not be used after it.
    m_model.removeRows(gone);
    // A model reset clears the selection without a selectionChanged signal, so the actions have to
    // be updated by hand.
    updateEnabled();
}

// In a run, cuts short the wait of the selected lines that are due to try again. Without one, the
// failed rows go into a new run.
void TransferActions::doRetryNow() {
    const std::vector<const TransferRow*> rows = selected();
    if (going()) {
        m_session.run().state().control.command(numbersOf(rows, waitingToRetry),
                                                engine::LineCommand::RetryNow);
    } else {
        QStringList lines;
        QString folder;
        // The first failed row with a folder settles the folder, and rows of another are passed
        // over. Failed rows in /a, /b and /a give two lines for /a; the one in /b stays failed
        // until it is retried by itself.
        for (const TransferRow* r : rows)
            if (r->failed && (folder.isEmpty() || r->folder == folder)) {
                lines << r->address;
                folder = r->folder;
            }
        // The lines and the folder are copies, so the receiver may replace the model's rows while
        // it handles the signal.
        if (!lines.isEmpty())
            emit runLines(lines, folder, false);
    }
    emit changed();
}

// Sends the numbers in table order. Selected lines that have already started are filtered out, so
// a mixed selection moves just its waiting part.
void TransferActions::doMoveToTop() {
    if (going())
        m_session.run().state().control.moveToTop(numbersOf(selected(), queued));
    emit changed();
}

void TransferActions::doMoveToBottom() {
    if (going())
        m_session.run().state().control.moveToBottom(numbersOf(selected(), queued));
    emit changed();
}

// The count rises only for finished files, because the test before it fails first for the others.
// Of 12 finished files among 20 selected rows, the upper ten open and two are ignored.
void TransferActions::doOpenFile() {
    int opened = 0;
    for (const TransferRow* r : selected())
        if (finishedFile(*r) && opened++ < kMostOpened)
            m_desktop.openUrl(QUrl::fromLocalFile(r->file));
}

// Serves the double-click, which goes by the row under the pointer, whatever else is selected. A
// row that is gone or has no finished file does nothing.
void TransferActions::openFileOf(int row) {
    if (const TransferRow* r = m_model.rowAt(row); r && finishedFile(*r))
        m_desktop.openUrl(QUrl::fromLocalFile(r->file));
}

// Opens one folder, that of the topmost selected row. It is taken from the row's file, then from
// the row's folder, then from the run's state. The file need not exist any more: /d/a/x.bin gives
// /d/a from the path alone.
void TransferActions::doOpenFolder() {
    const std::vector<const TransferRow*> rows = selected();
    if (rows.empty())
        return;
    const TransferRow& r = *rows.front();
    QString folder = !r.file.isEmpty() ? QFileInfo(r.file).absolutePath() : r.folder;
    if (folder.isEmpty())
        folder = m_session.run().state().folder;
    if (!folder.isEmpty())
        m_desktop.openUrl(QUrl::fromLocalFile(QDir(folder).absolutePath()));
}

// Joins the addresses one to a line, with no break after the last. If no row has one, the
// clipboard keeps what it held.
void TransferActions::doCopyAddress() {
    QStringList addresses;
    for (const TransferRow* r : selected())
        if (!r->address.isEmpty())
            addresses << r->address;
    if (!addresses.isEmpty())
        QGuiApplication::clipboard()->setText(addresses.join(QLatin1Char('\n')));
}

void TransferActions::doPauseAll() {
    if (going())
        m_session.run().state().control.pauseAll();
    emit changed();
}

// Without a run, the whole table is offered to continueLines(), which picks the resumable rows of
// one folder. Leftovers in two folders thus take two uses of the command.
void TransferActions::doResumeAll() {
    if (going()) {
        m_session.run().state().control.resumeAll();
    } else {
        std::vector<const TransferRow*> rows;
        for (int row = 0; row < m_model.rowCount(); ++row)
            rows.push_back(m_model.rowAt(row));
        continueLines(rows);
    }
    emit changed();
}

// The first resumable row with a folder decides which folder this run is for, so the order of the
// rows matters. If none is resumable, no signal goes out and no run begins.
void TransferActions::continueLines(const std::vector<const TransferRow*>& rows) {
    // One run at a time, of one folder: the lines of another folder wait for the next Resume.
    QStringList lines;
    QString folder;
    for (const TransferRow* r : rows)
        if (r->resumable() && (folder.isEmpty() || r->folder == folder)) {
            lines << r->address;
            folder = r->folder;
        }
    if (!lines.isEmpty())
        emit runLines(lines, folder, true);
}

} // namespace ornivex::ui
