#pragma once

#include <QString>
#include <optional>

namespace ornivex::engine {

// The lines a run reads, one at a time and from any of its threads: the window's URL list, or a list
// file the command line keeps compactly. An index that does not exist (any more) reads as nothing.
class LineSource {
public:
    virtual ~LineSource() = default;
    virtual qsizetype count() const = 0;
    virtual std::optional<QString> line(qsizetype index) const = 0;
};

} // namespace ornivex::engine
