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
class TransfersModel;

// What the main window shows of a run beside its own texts: the "Transfers" tab, the run's bytes, speed
// and time left in the status bar, its share done in the window title, and a desktop notification when
// it ends while the window is not active.
class RunView final : public QObject {
    Q_OBJECT

public:
    RunView(app::Session& session, Desktop& desktop, QWidget* window);

    QTableView* transfersTable() const { return m_table; }
    QLabel* progressLabel() const { return m_label; }

    // The next run was started by the schedule: it notifies only when a line failed.
    void setScheduled(bool scheduled) { m_scheduled = scheduled; }
    void runStarted();
    void runFinished();

private:
    void refresh();
    void openFolderOf(int row);

    app::Session& m_session;
    Desktop& m_desktop;
    QWidget* m_window;
    TransfersModel* m_model;
    QTableView* m_table;
    QLabel* m_label;
    QTimer* m_timer;
    app::RunProgress m_progress;
    QString m_caption; // the window title without the share done
    bool m_scheduled = false;
    bool m_going = false;
};

} // namespace ornivex::ui
