#pragma once

#include "engine/downloadrecord.h"

#include <QDialog>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

namespace ornivex::ui {

class Desktop;

// File > History...: the lines that runs ended, newest first, from the record of downloads, with a search
// that filters every column as the user types. It opens a line's file or folder through the desktop,
// copies its address, and asks for it to be downloaded again. It stays open beside the main window.
class HistoryDialog final : public QDialog {
    Q_OBJECT

public:
    enum Column { Address, File, Folder, Size, Date, Outcome, ColumnCount };

    // recordPath: the record of downloads; while there is none, the history is empty (none is made).
    HistoryDialog(const QString& recordPath, Desktop& desktop, QWidget* parent);

    // Reads the history again (a run has added to it).
    void reload();
    // The entries as read (newest first).
    const std::vector<engine::HistoryEntry>& entries() const { return m_entries; }

signals:
    // "Download Again" on these addresses, each once, in the table's order.
    void downloadAgain(const QStringList& addresses);

private:
    // The entries of the selected rows, in the table's order.
    std::vector<const engine::HistoryEntry*> selectedEntries() const;
    // The one selected entry's existing file, or its existing folder; empty otherwise.
    QString selectedFile() const;
    QString selectedFolder() const;
    // The commands follow the selection; the count follows the search.
    void updateActions();
    void openFile();
    void openFolder();
    void copyAddress();
    void askDownloadAgain();

    QString m_recordPath;
    Desktop& m_desktop;
    std::vector<engine::HistoryEntry> m_entries;
    bool m_readable = true; // the record could be read (or there is none yet)
    QStandardItemModel* m_model;
    QSortFilterProxyModel* m_filter;
    QLineEdit* m_search;
    QTableView* m_table;
    QLabel* m_count;
    QAction* m_openFile;
    QAction* m_openFolder;
    QAction* m_copyAddress;
    QAction* m_downloadAgain;
};

} // namespace ornivex::ui
