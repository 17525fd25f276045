// The body decoder on hostile compressed data: no crash, and output handed over in bounded pieces.

#include "engine/contentdecoder.h"

#include <cstdlib>

using namespace ornivex::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    static const QByteArray kEncodings[] = {"gzip", "deflate", "identity", "x-gzip, identity"};
    ContentDecoder decoder(kEncodings[data[0] % 4]);
    // The second byte cuts the rest into pieces, as the network would.
    const size_t piece = 1 + data[1] * 16;
    const char* body = reinterpret_cast<const char*>(data + 2);
    size_t left = size - 2;
    size_t produced = 0;
    const auto out = [&](const char*, size_t n) {
        if (n > 64 * 1024)
            std::abort();
        produced += n;
        return produced < (size_t(64) << 20); // a bomb is cut off, as a full disk would
    };
    bool ok = true;
    while (ok && left > 0) {
        const size_t n = std::min(piece, left);
        ok = decoder.feed(body, n, out);
        body += n;
        left -= n;
    }
    if (ok)
        decoder.finish();
    return 0;
}
