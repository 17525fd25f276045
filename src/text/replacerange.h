#pragma once

#include <QList>
#include <algorithm>

namespace ornivex::text {

// Replaces list[first, first + removed) by items (both clamped to the list); the elements after the range
// move only when their number changes, so a change of one line of a long list costs one line.
template <typename T> void ReplaceRange(QList<T>& list, qsizetype first, qsizetype removed, QList<T> items) {
    first = std::clamp<qsizetype>(first, 0, list.size());
    removed = std::clamp<qsizetype>(removed, 0, list.size() - first);
    const qsizetype added = items.size();
    if (added < removed)
        list.remove(first + added, removed - added);
    else if (added > removed)
        list.insert(first + removed, added - removed, T());
    std::move(items.begin(), items.end(), list.begin() + first);
}

} // namespace ornivex::text
