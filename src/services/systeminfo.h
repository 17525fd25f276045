#pragma once

#include <QLocale>
#include <QString>

namespace ornivex::services {

// "{product} (Version {major}.{minor}, Build {build}, {32|64}-bit Edition)": the product is the
// system's own name ("Linux" when it has none), the numbers are those of the kernel's release.
QString FormatOsDescription(const QString& productName, const QString& kernelVersion,
                            const QString& cpuArchitecture);
// The description of the running system.
QString OsDescription();

// The ISO 639 language and ISO 3166 country codes of locale joined by "-" (en-US); the C locale counts
// as US English, as no locale was chosen; "xx" when either code is unknown.
QString UserLocaleName(const QLocale& locale);

} // namespace ornivex::services
