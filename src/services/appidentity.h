#pragma once

#include "services/versioninfo.h"

namespace ornivex::services {

// The program's identity, read once at start-up from its own executable's version record.
struct AppIdentity {
    TEXEVersionData VersionData;
    QString AppCaption;
    QString AppVersion;

    const QString& CompanyName() const { return VersionData.CompanyName; }
    const QString& ProductName() const { return VersionData.ProductName; }
};

// Reads the identity of the executable at path (start-up passes its own). Throws VersionError when the
// file has no readable version record.
AppIdentity LoadAppIdentity(const QString& executablePath);

} // namespace ornivex::services
