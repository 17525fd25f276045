#pragma once

#include "engine/httpget.h"
#include "engine/piecerange.h"
#include "engine/runcontext.h"
#include "engine/task.h"
#include "engine/transferboard.h"

#include <QString>
#include <vector>

namespace ornivex::engine {

class LineMemory;

// No piece is smaller than this: below it a connection's set-up costs more than it brings.
constexpr qint64 kLeastPiece = 1024 * 1024;
constexpr int kMostPieces = 16;

// Whether a body that begins so is fetched as `pieces` ranges at once: the whole file from its start, as
// the server stores it, of at least pieces x kLeastPiece bytes, from a server that takes ranges and names
// the version (a strong ETag or a Last-Modified), so that every piece can be asked of that version only.
bool SplitsInto(const BodyStart& start, int pieces);

// What became of the pieces of one file.
struct PiecesOutcome {
    bool ok = false;        // every range arrived: the file is whole
    bool disagreed = false; // a piece's reply named another version or length, or refused its range
    bool cut = false;       // a stop or the user's command ended it
    bool transient = false;
    QString error;
    long status = 0;
    qint64 retryAfterSec = -1;
    qint64 received = 0;             // bytes that reached the file in this attempt
    std::vector<PieceRange> missing; // what is still to fetch, for a later attempt
    bool multiplexed = false;
};

// What the pieces of one file share and go by.
struct PiecesJob {
    RunContext& run;
    FetchRequest request; // the line's request; each piece asks its own range of it
    QString hostKey;
    int perHost = 0;
    int fd = -1;         // of the ".part", written at the pieces' offsets
    BodyStart body;      // the version and length every piece must agree with
    int connections = 1; // pieces fetched at once (the line's own turn at its host is the first)
    TransferBoard::Slot& slot;
    LineMemory& memory;
};

// Fetches the ranges of job.body's file into job.fd, `connections` at once, from a job on a loop. A
// connection whose range is done takes the rest of a range not begun, else half of the largest one left,
// so that the end is not one slow connection. One reply that disagrees ends them all (disagreed): the
// caller fetches the file whole instead.
Task<PiecesOutcome> FetchPieces(PiecesJob& job, std::vector<PieceRange> ranges);

} // namespace ornivex::engine
