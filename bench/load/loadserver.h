#pragma once

// What the load run asks of the local server, line by line, and what each answer must leave on disk: the
// plan both sides derive from a line's index, so the server needs no table and the checks need no copy of
// what was sent.

#include "testserver.h"

#include <QString>
#include <string>

namespace ornivex::bench {

enum class Answer {
    Whole,      // 200 with the whole body at once
    Slow,       // 200 with the whole body after a pause of a few hundred ms
    Missing,    // 404
    ResetEarly, // the connection reset before any reply
    ResetMid,   // the head and half of the announced body, then a reset
};

// The answer line `index` gets: 94 % whole bodies, 1 % slow ones, 3 % missing, 1 % of each reset.
Answer AnswerFor(int index);
inline bool MeantToFail(Answer answer) {
    return answer == Answer::Missing || answer == Answer::ResetEarly || answer == Answer::ResetMid;
}

// The body's size: spread evenly on a log scale between 1 KiB and 256 KiB.
qint64 BodySize(int index);
// The body's bytes, from the index alone.
std::string BodyOf(int index);

// The path of line `index` (its answer is in the folder, its file name is "file-NNNNN.bin").
std::string PathOf(int index);
QString FileNameOf(int index);

// Routes every answer of the plan on the server.
void ServeLoadPlan(test::TestServer& server);

} // namespace ornivex::bench
