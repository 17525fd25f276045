#pragma once

#include "engine/downloadrecord.h"
#include "engine/runreport.h"
#include "engine/transferboard.h"

#include <QAbstractTableModel>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

namespace ornivex::ui {

// One row of the "Transfers" tab, whatever it comes from: a line of the run going on (in flight, paused,
// still to start, or ended a moment ago), a line of the run that ended, or a line of an unfinished run
// that the record kept.
struct TransferRow {
    enum class Kind { Live, Queued, Ended, Record, Unfinished };

    Kind kind = Kind::Live;
    qsizetype lineNumber = 0; // in the run's list (0: none)
    QString address;
    QString name;   // the file name shown
    QString file;   // the saved file's path, when one got its final name
    QString folder; // where the line saves
    QString part;   // of an unfinished line: its ".part", when one is left
    qint64 size = -1;
    qint64 received = -1;
    std::optional<double> speed; // bytes a second over the last few seconds
    engine::JobState state = engine::JobState::Queued;
    QString status;
    double endedSeconds = 0; // of an ended one: how long ago
    bool failed = false;

    bool going() const { return kind == Kind::Live || kind == Kind::Queued; }
    bool paused() const { return state == engine::JobState::Paused; }
    // Resume goes on with it: paused during the run, or left by a stop or an unfinished run.
    bool resumable() const {
        return paused() ||
               ((kind == Kind::Record || kind == Kind::Unfinished) && state == engine::JobState::Stopped);
    }
};

// An outcome or change word of the run's record ("downloaded", "failed", "new"...) as the windows show it;
// the record, the report and the log keep the English word.
QString ShownOutcome(const QString& word);

// The rows of the "Transfers" tab: during a run, one per line in flight or paused, those that ended a
// moment ago (fading out) and the next ones to start; after it, every line of the run with its outcome;
// after a restart, the lines an unfinished run left.
class TransfersModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { File, Size, Received, Speed, Left, Percent, Outcome, Columns };

    explicit TransfersModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // The board's views, the lines still to start (kind Queued) and the run's folder; nowMs: a monotonic
    // clock, for the speeds.
    void showTransfers(std::vector<engine::TransferView> views, std::vector<TransferRow> queued = {},
                       const QString& folder = {}, qint64 nowMs = 0);
    void showRecords(QList<engine::LineRecord> records, const QString& folder = {});
    void showUnfinished(const std::vector<engine::QueuedLine>& lines);
    void clear();
    // Takes rows away (lines cancelled after their run), by line number and address.
    void removeRows(const std::vector<const TransferRow*>& rows);

    const TransferRow* rowAt(int row) const;
    // Whether the rows are of a run that ended (or an unfinished one), not of one going on.
    bool showsRecords() const {
        return !m_rows.empty() && (m_rows.front().kind == TransferRow::Kind::Record ||
                                   m_rows.front().kind == TransferRow::Kind::Unfinished);
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void setRows(std::vector<TransferRow> rows);
    std::optional<double> speedOf(qsizetype lineNumber, qint64 received, qint64 nowMs);

    std::vector<TransferRow> m_rows;
    // The last few seconds of each line's received bytes, for a speed that follows the line as it goes.
    std::unordered_map<qsizetype, std::deque<std::pair<qint64, qint64>>> m_samples;
};

} // namespace ornivex::ui
