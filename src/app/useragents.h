#pragma once

#include <QStringList>

namespace ornivex::app {

// The user agents the window offers; the first is the one a start of the program begins with.
const QStringList& UserAgents();

} // namespace ornivex::app
