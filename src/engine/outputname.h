#pragma once

#include <QString>

namespace ornivex::engine {

// The file name under which one list line is saved: at most 100 characters of [A-Za-z0-9._ -],
// made from the last path segment (or the whole line with fullUrl), with or without the query.
QString MakeOutputName(const QString& line, bool fullUrl, bool includeParameters);

} // namespace ornivex::engine
