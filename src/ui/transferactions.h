#pragma once

#include <QObject>
#include <vector>

class QAction;
class QKeySequence;
class QTableView;
class QToolBar;
class QWidget;

namespace ornivex::app {
class Session;
}

namespace ornivex::ui {

class Desktop;
class TransfersModel;
struct TransferRow;

// What the user can do with the selected rows of the "Transfers" tab, from its tool row, its context
// menu or their keys: pause, resume, cancel, retry now, move to the top or the bottom of what is still to
// start, open the file or its folder, copy the address; and pause or resume the whole run. Enter and a
// double-click open a finished row's file; nothing in the tab starts a run of the whole list.
class TransferActions final : public QObject {
    Q_OBJECT

public:
    TransferActions(app::Session& session, Desktop& desktop, TransfersModel& model, QTableView& table,
                    QObject* parent);

    QToolBar* toolRow() const { return m_toolRow; }
    // Enables each action for what the selection and the run allow.
    void updateEnabled();

    QAction* pause() const { return m_pause; }
    QAction* resume() const { return m_resume; }
    QAction* cancel() const { return m_cancel; }
    QAction* retryNow() const { return m_retryNow; }
    QAction* moveToTop() const { return m_moveToTop; }
    QAction* moveToBottom() const { return m_moveToBottom; }
    QAction* openFile() const { return m_openFile; }
    QAction* openFolder() const { return m_openFolder; }
    QAction* copyAddress() const { return m_copyAddress; }
    QAction* pauseAll() const { return m_pauseAll; }
    QAction* resumeAll() const { return m_resumeAll; }

signals:
    // The rows may have changed: read the run again.
    void changed();
    // Lines to fetch in a run of their own (none is going): continuing what a pause or a stop left, or
    // trying failed ones again; into folder when it is not empty.
    void runLines(const QStringList& lines, const QString& folder, bool continueParts);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* make(const char* objectName, const QString& text, const QKeySequence& key,
                  void (TransferActions::*slot)());
    std::vector<const TransferRow*> selected() const;
    bool going() const;

    void doPause();
    void doResume();
    void doCancel();
    void doRetryNow();
    void doMoveToTop();
    void doMoveToBottom();
    void doOpenFile();
    void doOpenFolder();
    void doCopyAddress();
    void doPauseAll();
    void doResumeAll();
    // Continues lines a run left (paused, stopped, unfinished) in a run of their own, as none is going.
    void continueLines(const std::vector<const TransferRow*>& rows);
    void openFileOf(int row);

    app::Session& m_session;
    Desktop& m_desktop;
    TransfersModel& m_model;
    QTableView& m_table;
    QToolBar* m_toolRow;
    int m_captionedWidth = 0; // what the row needs with its captions
    QAction *m_pause, *m_resume, *m_cancel, *m_retryNow, *m_moveToTop, *m_moveToBottom, *m_openFile,
        *m_openFolder, *m_copyAddress, *m_pauseAll, *m_resumeAll;
};

} // namespace ornivex::ui
