#pragma once

#include <QString>
#include <QStringView>

namespace ornivex::text {

// Removes every character with a code of 32 or less from both ends: blanks, tabs, line breaks and the
// other control characters a pasted line may carry. Wider than QString::trimmed(), which keeps controls.
QString TrimControl(QStringView text);

} // namespace ornivex::text
