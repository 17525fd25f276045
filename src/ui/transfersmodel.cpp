#include "ui/transfersmodel.h"

#include "app/runprogress.h"

#include <QColor>
#include <QFileInfo>
#include <algorithm>

namespace ornivex::ui {

namespace {
// How long an ended transfer's row takes to fade out (the board keeps it that long).
constexpr double kFadeSeconds = 3.0;
} // namespace

void TransfersModel::showTransfers(std::vector<engine::TransferView> views) {
    beginResetModel();
    m_views = std::move(views);
    m_records.clear();
    m_showsRecords = false;
    endResetModel();
}

void TransfersModel::showRecords(QList<engine::LineRecord> records) {
    beginResetModel();
    m_views.clear();
    m_records = std::move(records);
    m_showsRecords = true;
    endResetModel();
}

void TransfersModel::clear() {
    showTransfers({});
}

QString TransfersModel::fileOf(int row) const {
    if (m_showsRecords)
        return row >= 0 && row < m_records.size() ? m_records[row].finalFile : QString();
    return row >= 0 && row < int(m_views.size()) ? m_views[size_t(row)].name : QString();
}

int TransfersModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_showsRecords ? int(m_records.size()) : int(m_views.size());
}

int TransfersModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
}

QVariant TransfersModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case File:
        return QStringLiteral("File");
    case Size:
        return QStringLiteral("Size");
    case Received:
        return QStringLiteral("Received");
    case Speed:
        return QStringLiteral("Speed");
    case Percent:
        return QStringLiteral("%");
    case Outcome:
        return QStringLiteral("Outcome");
    }
    return {};
}

QVariant TransfersModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::TextAlignmentRole && index.column() != File && index.column() != Outcome)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return m_showsRecords ? recordData(m_records[index.row()], index.column(), role)
                          : transferData(m_views[size_t(index.row())], index.column(), role);
}

QVariant TransfersModel::transferData(const engine::TransferView& v, int column, int role) const {
    if (role == Qt::ForegroundRole && v.ended) {
        QColor faded(Qt::gray);
        faded.setAlphaF(std::clamp(1.0 - v.endedSeconds / kFadeSeconds, 0.15, 1.0));
        return faded;
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case File:
        return v.name;
    case Size:
        return v.size >= 0 ? app::FormatBytes(v.size) : QString();
    case Received:
        return app::FormatBytes(v.received);
    case Speed:
        return v.seconds > 0.2 && !v.ended
                   ? app::FormatBytes(qint64(double(v.received) / v.seconds)) + QStringLiteral("/s")
                   : QString();
    case Percent:
        return v.size > 0 ? QStringLiteral("%1 %").arg(std::min<qint64>(100, 100 * v.received / v.size))
                          : QString();
    case Outcome:
        return v.ended ? v.outcome : QStringLiteral("transferring");
    }
    return {};
}

QVariant TransfersModel::recordData(const engine::LineRecord& r, int column, int role) const {
    if (role == Qt::ToolTipRole && column == File)
        return r.finalFile.isEmpty() ? r.line : r.finalFile;
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case File:
        return r.finalFile.isEmpty() ? r.line : QFileInfo(r.finalFile).fileName();
    case Received:
        return engine::Succeeded(r.outcome) || r.bytes > 0 ? app::FormatBytes(r.bytes) : QString();
    case Outcome:
        return r.error.isEmpty()
                   ? QString::fromLatin1(engine::OutcomeText(r.outcome))
                   : QString::fromLatin1(engine::OutcomeText(r.outcome)) + QStringLiteral(": ") + r.error;
    default:
        return {};
    }
}

} // namespace ornivex::ui
