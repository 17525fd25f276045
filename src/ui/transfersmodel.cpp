/*
 * Holds the rows of the transfers table and gives the view their texts, colours and alignment.
 * Live transfers, the records of a run and unfinished lines each have a function that builds a
 * complete new set of rows and passes it to setRows(). That resets the model, so neither a pointer
 * from rowAt() nor the view's selection outlives it. The speed samples are the one thing carried
 * from one showTransfers() to the next; the other sources drop them.
 */
#include "ui/transfersmodel.h"

#include "app/runprogress.h"
#include "engine/savepath.h"

#include <QColor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace ornivex::ui {

namespace {
// How long an ended transfer's row takes to fade out (the board keeps it that long).
constexpr double kFadeSeconds = 3.0;
// A row's speed is taken over this much of its latest progress.
constexpr qint64 kSpeedWindowMs = 4000;

QString stateText(engine::JobState state) {
    switch (state) {
    case engine::JobState::Queued:
        return TransfersModel::tr("queued");
    case engine::JobState::WaitingForHost:
        return TransfersModel::tr("waiting for its server");
    case engine::JobState::Connecting:
        return TransfersModel::tr("connecting");
    case engine::JobState::Transferring:
        return TransfersModel::tr("transferring");
    case engine::JobState::Paused:
        return TransfersModel::tr("paused");
    case engine::JobState::RetryWait:
        return TransfersModel::tr("waiting to try again");
    case engine::JobState::Done:
        return TransfersModel::tr("done");
    case engine::JobState::Failed:
        return TransfersModel::tr("failed");
    case engine::JobState::Stopped:
        return TransfersModel::tr("stopped");
    }
    return {};
}

// A cancelled line counts as stopped, and every outcome not named here as done, so a new kind of
// failure needs a case of its own.
engine::JobState stateOf(engine::LineRecord::Outcome o) {
    switch (o) {
    case engine::LineRecord::Outcome::Failed:
        return engine::JobState::Failed;
    case engine::LineRecord::Outcome::Stopped:
    case engine::LineRecord::Outcome::Cancelled:
        return engine::JobState::Stopped;
    default:
        return engine::JobState::Done;
    }
}

// The words ShownOutcome translates: those of engine::OutcomeText and engine::ChangeText, and what the
// transfer board says of a line that ended.
[[maybe_unused]] const char* const kOutcomeWords[] = {
    QT_TRANSLATE_NOOP("ornivex::ui::TransfersModel", "downloaded"),
    QT_TRANSLATE_NOOP("ornivex::ui::TransfersModel", "failed"),
    QT_TRANSLATE_NOOP("ornivex::ui::TransfersModel", "stopped"),
    QT_TRANSLATE_NOOP("ornivex::ui::TransfersModel", "unchanged"),
    QT_TRANSLATE_NOOP("ornivex::ui::TransfersModel", "resumed"),
    QT_TRANSLATE_NOOP("ornivex::ui::TransfersModel", "cancelled"),
    QT_TRANSLATE_NOOP("ornivex::ui::TransfersModel", "new"),
    QT_TRANSLATE_NOOP("ornivex::ui::TransfersModel", "changed"),
    QT_TRANSLATE_NOOP("ornivex::ui::TransfersModel", "downloaded, verified"),
    QT_TRANSLATE_NOOP("ornivex::ui::TransfersModel", "resumed, verified"),
};

// Without a slash lastIndexOf() gives -1, so the text is taken from 0 and comes back whole.
QString fileName(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
} // namespace

// The lookup uses the word itself as the source text, so a word with no translation comes back
// unchanged. Words composed at run time are found only if they are marked in the list above.
QString ShownOutcome(const QString& word) {
    return TransfersModel::tr(word.toUtf8().constData());
}

void TransfersModel::setRows(std::vector<TransferRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// Averages over a sliding window of samples of time and bytes. With 0 bytes at 0 ms and 500,000 at
// 1000 ms, the result is 500,000 bytes a second. It adds a sample on each call, so it should be
// called once for each refresh of a line.
std::optional<double> TransfersModel::speedOf(qsizetype lineNumber, qint64 received, qint64 nowMs) {
    auto& samples = m_samples[lineNumber];
    // Fewer bytes than last time mean a fresh start; the old samples would give a negative speed.
    if (!samples.empty() && received < samples.back().second)
        samples.clear(); // begun anew
    samples.emplace_back(nowMs, received);
    // Two samples stay however old they are, so slow refreshes still give a speed. At 0, 5000 and
    // 10,000 ms the first is dropped and the last two are compared.
    while (samples.size() > 2 && nowMs - samples.front().first > kSpeedWindowMs)
        samples.pop_front();
    // Under 200 ms the figure would jump about, and at 0 ms it would divide by zero.
    if (samples.size() < 2 || samples.back().first - samples.front().first < 200)
        return std::nullopt;
    return double(samples.back().second - samples.front().second) * 1000.0 /
           double(samples.back().first - samples.front().first);
}

void TransfersModel::showTransfers(std::vector<engine::TransferView> views, std::vector<TransferRow> queued,
                                   const QString& folder, qint64 nowMs) {
    std::vector<TransferRow> rows;
    rows.reserve(views.size() + queued.size());
    // Takes over the samples of lines that are transferring now. Those of lines that paused, ended
    // or vanished are dropped with the old map, so a resumed line begins its speed anew.
    std::unordered_map<qsizetype, std::deque<std::pair<qint64, qint64>>> kept;
    for (engine::TransferView& v : views) {
        TransferRow r;
        r.kind = v.ended ? TransferRow::Kind::Ended : TransferRow::Kind::Live;
        r.lineNumber = v.lineNumber;
        r.address = std::move(v.address);
        r.name = std::move(v.name);
        r.folder = folder;
        r.size = v.size;
        r.received = v.received;
        r.state = v.state;
        r.endedSeconds = v.endedSeconds;
        if (v.ended) {
            r.status = ShownOutcome(v.outcome);
            r.failed = v.state == engine::JobState::Failed;
            // A file is named only for a finished transfer in a known folder; the open commands
            // treat an empty file as nothing to open.
            if (v.state == engine::JobState::Done && !folder.isEmpty())
                r.file = engine::JoinSavePath(folder, r.name);
        } else {
            r.status = stateText(v.state);
            if (v.pieces > 1)
                r.status += tr(", %1 pieces").arg(v.pieces);
            if (v.state == engine::JobState::Transferring) {
                r.speed = speedOf(v.lineNumber, v.received, nowMs);
                kept[v.lineNumber] = std::move(m_samples[v.lineNumber]);
            }
        }
        rows.push_back(std::move(r));
    }
    m_samples = std::move(kept);
    // Queued rows come after the running ones. The caller supplies the rest of each row; kind,
    // state, status and folder are overwritten here.
    for (TransferRow& q : queued) {
        q.kind = TransferRow::Kind::Queued;
        q.state = engine::JobState::Queued;
        q.status = stateText(q.state);
        q.folder = folder;
        rows.push_back(std::move(q));
    }
    setRows(std::move(rows));
}

void TransfersModel::showRecords(QList<engine::LineRecord> records, const QString& folder) {
    std::vector<TransferRow> rows;
    rows.reserve(size_t(records.size()));
    for (const engine::LineRecord& rec : records) {
        TransferRow r;
        r.kind = TransferRow::Kind::Record;
        r.lineNumber = rec.lineNumber;
        r.address = rec.line;
        r.file = rec.finalFile;
        // The folder comes from the file where there is one, so files saved in subfolders open the
        // right place; the given folder serves the rest.
        r.folder = rec.finalFile.isEmpty() ? folder : QFileInfo(rec.finalFile).path();
        r.name = rec.finalFile.isEmpty() ? rec.line : fileName(rec.finalFile);
        r.state = stateOf(rec.outcome);
        r.failed = rec.outcome == engine::LineRecord::Outcome::Failed;
        if (!rec.finalFile.isEmpty()) {
            const QFileInfo info(rec.finalFile);
            if (info.isFile())
                r.size = info.size();
        }
        // For a success the size on disk is used when it is known. Otherwise the bytes of this run
        // are added to those it resumed from: 400 fetched after 600 count as 1000.
        if (engine::Succeeded(rec.outcome) || rec.bytes > 0)
            r.received = engine::Succeeded(rec.outcome) && r.size >= 0 ? r.size : rec.bytes + rec.resumedFrom;
        // The words are joined before translation, since "downloaded, verified" is translated as
        // one phrase.
        const QString outcome =
            ShownOutcome(QString::fromLatin1(engine::OutcomeText(rec.outcome)) +
                         (rec.verified.isEmpty() ? QString() : QStringLiteral(", verified")));
        r.status = rec.error.isEmpty() ? outcome : outcome + QStringLiteral(": ") + rec.error;
        // A pause is recorded as a stop with this error text. It is shown as paused, replacing the
        // status just set, which would read "stopped: Paused".
        if (rec.outcome == engine::LineRecord::Outcome::Stopped && rec.error == QLatin1StringView("Paused")) {
            r.state = engine::JobState::Paused;
            r.status = stateText(r.state);
        }
        rows.push_back(std::move(r));
    }
    m_samples.clear();
    setRows(std::move(rows));
}

void TransfersModel::showUnfinished(const std::vector<engine::QueuedLine>& lines) {
    std::vector<TransferRow> rows;
    for (const engine::QueuedLine& q : lines) {
        TransferRow r;
        r.kind = TransferRow::Kind::Unfinished;
        r.lineNumber = q.lineNumber;
        r.address = q.address;
        r.folder = q.folder;
        r.part = q.part;
        // The five characters cut off are ".part": /d/film.iso.part is shown as film.iso. The next
        // step restores the full name where the ending differs.
        r.name = q.part.isEmpty() ? q.address : fileName(q.part).chopped(5);
        if (!q.part.isEmpty() && !q.part.endsWith(QLatin1StringView(".part")))
            r.name = fileName(q.part);
        r.size = q.total;
        r.received = q.part.isEmpty() ? 0 : q.received;
        r.state = engine::JobState::Paused;
        r.status = stateText(r.state);
        rows.push_back(std::move(r));
    }
    m_samples.clear();
    setRows(std::move(rows));
}

void TransfersModel::clear() {
    m_samples.clear();
    setRows({});
}

// The keys are copied out first, because the pointers lead into the rows about to be replaced.
// Rows match by number and address together, so the same address on another line stays.
void TransfersModel::removeRows(const std::vector<const TransferRow*>& gone) {
    std::vector<std::pair<qsizetype, QString>> keys;
    for (const TransferRow* r : gone)
        keys.emplace_back(r->lineNumber, r->address);
    std::vector<TransferRow> rows = m_rows;
    std::erase_if(rows, [&](const TransferRow& r) {
        return std::find(keys.begin(), keys.end(), std::make_pair(r.lineNumber, r.address)) != keys.end();
    });
    setRows(std::move(rows));
}

// The pointer holds until the next setRows(); an index outside the table gives null.
const TransferRow* TransfersModel::rowAt(int row) const {
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)] : nullptr;
}

// The table is flat: a valid parent is a cell, and cells have no children.
int TransfersModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TransfersModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
}

QVariant TransfersModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case File:
        return tr("File");
    case Size:
        return tr("Size");
    case Received:
        return tr("Received");
    case Speed:
        return tr("Speed");
    case Left:
        return tr("Time Left");
    case Percent:
        return QStringLiteral("%");
    case Outcome:
        return tr("Outcome");
    }
    return {};
}

QVariant TransfersModel::data(const QModelIndex& index, int role) const {
    const TransferRow* r = index.isValid() ? rowAt(index.row()) : nullptr;
    if (!r)
        return {};
    const int column = index.column();
    if (role == Qt::TextAlignmentRole && column != File && column != Outcome)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole && (column == File || column == Outcome))
        return column == File ? (r->file.isEmpty() ? r->address : r->file) : r->status;
    if (role == Qt::ForegroundRole && (r->failed || r->kind == TransferRow::Kind::Ended)) {
        // A failed row stays readable: a clear red, and an ended one fades only so far.
        QColor color = r->failed ? QColor(176, 0, 32) : QGuiApplication::palette().color(QPalette::Text);
        // Opacity falls over the fade time but stops at a floor. After 1.5 of 3 seconds it is 0.5
        // for an ordinary row, while a failed one stays at 0.8.
        if (r->kind == TransferRow::Kind::Ended)
            color.setAlphaF(std::clamp(1.0 - r->endedSeconds / kFadeSeconds, r->failed ? 0.8 : 0.5, 1.0));
        return color;
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case File:
        return r->name;
    case Size:
        return r->size >= 0 ? app::FormatBytes(r->size) : QString();
    case Received:
        return r->received >= 0 ? app::FormatBytes(r->received) : QString();
    case Speed:
        return r->speed ? app::FormatBytes(qint64(*r->speed)) + QStringLiteral("/s") : QString();
    case Left:
        // A missing or zero speed leaves the cell empty and keeps the division sound. With 600
        // bytes to go at 250 a second, 2.4 is rounded up to 3 seconds; more received than expected
        // counts as 0 left.
        if (r->speed && *r->speed > 0 && r->size > 0 && r->received >= 0)
            return app::FormatDuration(
                qint64(std::ceil(double(std::max<qint64>(0, r->size - r->received)) / *r->speed)));
        return {};
    case Percent:
        // Whole-number division rounds down, so 999 of 1000 bytes read 99 and 100 appears only
        // when the size is reached. The cap covers a transfer that outgrows its stated size.
        return r->size > 0 && r->received >= 0
                   ? QStringLiteral("%1 %").arg(std::min<qint64>(100, 100 * r->received / r->size))
                   : QString();
    case Outcome:
        return r->status;
    }
    return {};
}

} // namespace ornivex::ui
