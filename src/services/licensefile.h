#pragma once

#include <QString>

namespace ornivex::services {

// license.txt beside the program, else in the installed data folder (share/ornivex, found from the
// program's own folder); empty when neither exists.
QString FindLicenseFile(const QString& executablePath);

} // namespace ornivex::services
