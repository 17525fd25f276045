#pragma once

#include "engine/runreport.h"
#include "engine/transferboard.h"

#include <QAbstractTableModel>
#include <vector>

namespace ornivex::ui {

// The rows of the "Transfers" tab: during a run, one per line in flight (and those that ended a moment
// ago, fading out); after it, every line of the run with its outcome.
class TransfersModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { File, Size, Received, Speed, Percent, Outcome, Columns };

    explicit TransfersModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    void showTransfers(std::vector<engine::TransferView> views);
    void showRecords(QList<engine::LineRecord> records);
    void clear();

    // The file a row stands for, or its folder's text when it has none yet; empty for no row.
    QString fileOf(int row) const;
    bool showsRecords() const { return m_showsRecords; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVariant transferData(const engine::TransferView& v, int column, int role) const;
    QVariant recordData(const engine::LineRecord& r, int column, int role) const;

    std::vector<engine::TransferView> m_views;
    QList<engine::LineRecord> m_records;
    bool m_showsRecords = false;
};

} // namespace ornivex::ui
