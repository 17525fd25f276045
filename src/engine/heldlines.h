#pragma once

#include "engine/connectionpool.h"
#include "engine/downloadoptions.h"
#include "engine/runreport.h"

#include <QString>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace ornivex::engine {

// The lines of a run whose replies came on reused HTTP/1.1 connections that have not been judged yet
// (see ReplyTicket). Such a line is counted and reported only once every reply it read is confirmed;
// once one is doubtful it is fetched again on a connection of its own.
class HeldLines {
public:
    struct Line {
        LineRecord record; // as it will be reported once confirmed
        std::vector<std::shared_ptr<const ReplyTicket>> tickets;
        QString requestUrl;
        DownloadOptions options; // the line's own snapshot
        QString outputName;      // the name the line makes
        QString memoryTarget;    // the name the record of downloads keys its file under
    };

    void clear();
    void hold(Line&& line); // the line stays as it was when this throws
    // The lines whose replies are all decided; every: all of them (the run's connections are settled,
    // and an undecided reply counts as doubtful). Looks at most every so often, since a long run may hold
    // many lines.
    std::vector<Line> takeDecided(bool every);
    // Every reply of the line was confirmed.
    static bool Confirmed(const Line& line);

private:
    std::mutex m_mutex;
    std::vector<Line> m_lines;
    std::chrono::steady_clock::time_point m_lastLook;
};

} // namespace ornivex::engine
