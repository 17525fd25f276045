/*
 * Builds the identity in one pass; the version data is read first because the caption is made from
 * it afterwards.
 */
#include "services/appidentity.h"

namespace ornivex::services {

AppIdentity LoadAppIdentity(const QString& executablePath) {
    AppIdentity identity;
    ReadVersionData(executablePath, identity.VersionData);
    identity.AppVersion = FormatAppVersion(FileVersionNumber(executablePath));
    identity.AppCaption = MakeAppCaption(identity.VersionData);
    return identity;
}

} // namespace ornivex::services
