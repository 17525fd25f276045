#pragma once

#include "app/runprogress.h"

#include <QObject>
#include <QString>

class QLabel;
class QTableView;
class QTimer;
class QWidget;

namespace ornivex::app {
class Session;
}

namespace ornivex::ui {

class Desktop;
class TransferActions;
class TransfersModel;

// What the main window shows of a run beside its own texts: the "Transfers" tab (its rows and what the
// user can do with each), the run's bytes, speed and time left in the status bar, its share done in the
// window title, and a desktop notification when it ends while the window is not active.
class RunView final : public QObject {
    Q_OBJECT

public:
    RunView(app::Session& session, Desktop& desktop, QWidget* window);

    // The tab's page: the tool row above the table.
    QWidget* transfersPage() const { return m_page; }
    QTableView* transfersTable() const { return m_table; }
    QLabel* progressLabel() const { return m_label; }
    TransfersModel& model() const { return *m_model; }
    TransferActions& actions() const { return *m_actions; }

    // The next run was started by the schedule: it notifies only when a line failed.
    void setScheduled(bool scheduled) { m_scheduled = scheduled; }
    void runStarted();
    void runFinished();
    // The lines an unfinished run left in the record, shown as paused until a run starts.
    void showUnfinished();
    // Reads the run again now (the tab also does so a few times a second during a run).
    void refresh();

private:
    app::Session& m_session;
    Desktop& m_desktop;
    QWidget* m_window;
    TransfersModel* m_model;
    QWidget* m_page;
    QTableView* m_table;
    QLabel* m_label;
    QTimer* m_timer;
    TransferActions* m_actions;
    app::RunProgress m_progress;
    QString m_caption; // the window title without the share done
    bool m_scheduled = false;
    bool m_going = false;
};

} // namespace ornivex::ui
