/*
 * Computes a load plan from line indexes and answers requests by it. AnswerFor picks the folder,
 * which PathOf puts in front of the file name; ServeLoadPlan routes by that folder and reads the
 * index back from the name, so BodyOf can build the same bytes again on either side. Nothing is
 * stored between requests, so a repeated request gets the same answer.
 */
#include "loadserver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ornivex::bench {

namespace {

// Advances the caller's state, so repeated calls on one variable give a sequence that its start
// value fixes.
quint64 SplitMix(quint64& state) {
    quint64 z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

const char* FolderOf(Answer answer) {
    switch (answer) {
    case Answer::Whole:
        return "/whole/";
    case Answer::Slow:
        return "/slow/";
    case Answer::Missing:
        return "/missing/";
    case Answer::ResetEarly:
        return "/reset-early/";
    case Answer::ResetMid:
        return "/reset-mid/";
    }
    return "/";
}

// The index in a target ".../file-NNNNN.bin".
int IndexIn(const std::string& target) {
    // Searches from the end, and atoi stops at the dot: "/whole/file-00042.bin" gives 42.
    const size_t at = target.rfind("file-");
    return at == std::string::npos ? -1 : std::atoi(target.c_str() + at + 5);
}

std::string Head(qint64 length) {
    return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
           std::to_string(length) + "\r\nConnection: close\r\n\r\n";
}

} // namespace

Answer AnswerFor(int index) {
    // The plan repeats every 100 lines: 142 leaves 42, hence Missing.
    switch (index % 100) {
    case 7:
        return Answer::Slow;
    case 13:
    case 42:
    case 77:
        return Answer::Missing;
    case 23:
        return Answer::ResetEarly;
    case 61:
        return Answer::ResetMid;
    default:
        return Answer::Whole;
    }
}

qint64 BodySize(int index) {
    quint64 state = quint64(index) * 7919u + 1;
    // The share lies in [0, 1), so the size stays below 256 KiB; a share of 0.5 gives 1024 * 16 =
    // 16384 bytes.
    const double share = double(SplitMix(state) % 1000000) / 1e6;
    return qint64(1024.0 * std::pow(256.0, share));
}

std::string BodyOf(int index) {
    const qint64 size = BodySize(index);
    // Eight spare bytes let the last word overrun the size: for 1025 bytes, the word at 1024 ends
    // at 1032 of 1033, and the resize cuts the rest.
    std::string body(size_t(size + 8), '\0');
    quint64 state = quint64(index) ^ 0x5bd1e995ULL;
    for (size_t at = 0; at < body.size() - 8; at += 8) {
        const quint64 word = SplitMix(state);
        std::memcpy(body.data() + at, &word, 8);
    }
    body.resize(size_t(size));
    return body;
}

std::string PathOf(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "file-%05d.bin", index);
    return FolderOf(AnswerFor(index)) + std::string(name);
}

QString FileNameOf(int index) {
    return QStringLiteral("file-%1.bin").arg(index, 5, 10, QChar(u'0'));
}

void ServeLoadPlan(test::TestServer& server) {
    server.route("/whole/", [](const test::Request& r, test::Connection& c) {
        const int index = IndexIn(r.target);
        const std::string body = BodyOf(index);
        c.write(Head(qint64(body.size())) + body);
    });
    server.route("/slow/", [](const test::Request& r, test::Connection& c) {
        const int index = IndexIn(r.target);
        // Pauses before the head is sent: index 107 waits 307 ms for its first byte.
        c.sleepMs(200 + index % 200);
        const std::string body = BodyOf(index);
        c.write(Head(qint64(body.size())) + body);
    });
    server.route("/missing/", [](const test::Request&, test::Connection& c) {
        c.respond("HTTP/1.1 404 Not Found", "gone");
    });
    server.route("/reset-early/", [](const test::Request&, test::Connection& c) { c.endAbruptly(true); });
    server.route("/reset-mid/", [](const test::Request& r, test::Connection& c) {
        const std::string body = BodyOf(IndexIn(r.target));
        c.write(Head(qint64(body.size())) + body.substr(0, body.size() / 2));
        // Time for the half to reach the client before the reset throws away what is still queued.
        c.sleepMs(20);
        c.endAbruptly(true);
    });
}

} // namespace ornivex::bench
