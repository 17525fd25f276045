/*
 * Feeds a body piece by piece into an OpenSSL digest context. m_ok carries any failure forward, so
 * callers need to look only at the result.
 */
#include "engine/bodyhash.h"

#include <openssl/evp.h>

namespace ornivex::engine {

BodyHash::BodyHash() : m_ctx(EVP_MD_CTX_new()) {
    m_ok = m_ctx && EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(m_ctx), EVP_sha256(), nullptr) == 1;
}

BodyHash::~BodyHash() {
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_ctx));
}

void BodyHash::add(const char* data, size_t size) {
    m_ok = m_ok && EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(m_ctx), data, size) == 1;
}

QByteArray BodyHash::result() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!m_ok || EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(m_ctx), digest, &length) != 1)
        return {};
    // The context is finalized now: a second result() is empty and a later add() does nothing.
    m_ok = false;
    return QByteArray(reinterpret_cast<const char*>(digest), int(length));
}

} // namespace ornivex::engine
