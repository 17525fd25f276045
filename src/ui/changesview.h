#pragma once

#include "engine/runreport.h"

#include <QDialog>

class QTableWidget;

namespace ornivex::ui {

class Desktop;

// "Show Changes...": the last run's lines by what their files did since the run before (new, changed,
// unchanged) and the lines that failed, with a button that saves the list as CSV.
class ChangesView final : public QDialog {
    Q_OBJECT

public:
    // recorded: whether the run kept the record of downloads, which tells new files from changed ones.
    ChangesView(const QList<engine::LineRecord>& records, bool recorded, Desktop& desktop, QWidget* parent);

    QTableWidget* table() const { return m_table; }

private:
    void save();

    QList<engine::LineRecord> m_records;
    Desktop& m_desktop;
    QTableWidget* m_table;
};

} // namespace ornivex::ui
