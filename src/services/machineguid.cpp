/*
 * Derives a GUID-shaped identifier from the system's machine id. ReadMachineGuid goes through the
 * files in order, passes over those that cannot be opened or hold something else, and gives the 16
 * bytes of the first good one to MachineGuidFromId.
 */
#include "services/machineguid.h"

#include <QFile>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <stdexcept>

namespace ornivex::services {

namespace {

// Fixed for the program for good: changing it changes every identifier it has ever sent.
constexpr unsigned char kApplicationConstant[16] = {0xa8, 0x9a, 0xb5, 0xa4, 0xcb, 0x2c, 0x41, 0x60,
                                                    0xb6, 0x63, 0xbf, 0xfe, 0x55, 0x6e, 0xa3, 0xa1};

} // namespace

QString MachineGuidFromId(const QByteArray& machineId) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The machine id is the key and the constant the message; exchanging them would change every
    // identifier.
    if (!HMAC(EVP_sha256(), machineId.constData(), static_cast<int>(machineId.size()), kApplicationConstant,
              sizeof kApplicationConstant, digest, &length) ||
        length < 16)
        throw std::runtime_error("HMAC-SHA-256 failed");
    const QByteArray hex = QByteArray(reinterpret_cast<const char*>(digest), 16).toHex();
    // Cuts the 32 digits at 8, 12, 16 and 20. The digest's bytes are used as they come, with no
    // UUID version or variant bits set.
    return QString::fromLatin1(hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' +
                               hex.mid(16, 4) + '-' + hex.mid(20));
}

QStringList DefaultMachineIdFiles() {
    return {QStringLiteral("/etc/machine-id"), QStringLiteral("/var/lib/dbus/machine-id")};
}

QString ReadMachineGuid(const QStringList& files) {
    for (const QString& path : files.isEmpty() ? DefaultMachineIdFiles() : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = file.read(64).trimmed();
        const QByteArray id = QByteArray::fromHex(text);
        // fromHex skips characters that are not hexadecimal, so 31 digits and one stray character
        // still give 16 bytes; only the comparison with the text written back catches that.
        if (text.size() == 32 && id.size() == 16 && id.toHex() == text.toLower())
            return MachineGuidFromId(id);
    }
    return {};
}

} // namespace ornivex::services
