#pragma once

#include "engine/listcheck.h"

#include <QDialog>
#include <QStringList>
#include <atomic>
#include <thread>
#include <vector>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace ornivex::ui {

class Desktop;

// File > Check List...: every line of the list asked about its file, with the run's settings, on a thread
// of its own so that the window goes on meanwhile; a row per line as it ends, the flagged ones marked by
// an icon and bold text as well as their flags, and a summary of the whole list at the end. Nothing is
// downloaded. It stays open beside the main window; closing it stops the check.
class CheckListDialog final : public QDialog {
    Q_OBJECT

public:
    enum Column {
        Line,
        Address,
        Status,
        FinalAddress,
        Size,
        Type,
        Resumable,
        ServerName,
        Flags,
        ColumnCount
    };

    CheckListDialog(const QStringList& lines, const engine::CheckSettings& settings, Desktop& desktop,
                    QWidget* parent);
    ~CheckListDialog() override;

    bool running() const { return m_thread.joinable() && !m_done; }
    const std::vector<engine::CheckedLine>& lines() const { return m_lines; }

signals:
    // The check has ended (every line asked, or stopped).
    void finished();

private:
    void lineChecked(const engine::CheckedLine& line);
    void checkEnded(std::vector<engine::CheckedLine> lines, bool stopped);
    void showLines();
    void addRow(const engine::CheckedLine& line);
    void stop();
    void saveCsv();

    Desktop& m_desktop;
    QString m_folder;
    qsizetype m_lineCount = 0;
    std::vector<engine::CheckedLine> m_lines;
    QStandardItemModel* m_model;
    QTableView* m_table;
    QLabel* m_summary;
    QPushButton* m_stop;
    QPushButton* m_save;
    std::atomic<bool> m_stopRequested{false};
    bool m_done = false;
    std::thread m_thread;
};

} // namespace ornivex::ui
