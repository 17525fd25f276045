#pragma once

#include <QByteArray>
#include <cstddef>

namespace ornivex::engine {

// SHA-256 of a body as it is written, to tell later whether a body without validators changed.
class BodyHash {
public:
    BodyHash();
    ~BodyHash();
    BodyHash(const BodyHash&) = delete;
    BodyHash& operator=(const BodyHash&) = delete;

    void add(const char* data, size_t size);
    // The digest of everything added; empty when the hash library failed.
    QByteArray result();

private:
    void* m_ctx;
    bool m_ok;
};

} // namespace ornivex::engine
