#pragma once

#include "engine/urllist.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

namespace ornivex::grabber {

// The duplicate test of grabbed values: the URL list's lines, counted and kept up to date by every change
// of the list, and the values taken but not yet in it. A batch costs only its own values, however long
// the list is.
class ListedLines {
public:
    // Follows list from now on (as its one follower); once this object is gone the list's changes pass
    // it by.
    explicit ListedLines(engine::UrlList& list);

    // The values that are neither a line of the list nor waiting, in their order, each judged against the
    // lines as they stand after the ones before it were taken. Lines are compared whole, exactly. The
    // values taken wait until they have arrived or are dropped.
    QStringList take(const QStringList& values);
    // Values taken before that are now lines of the list.
    void arrived(const QStringList& values);
    // Forgets every value still waiting.
    void dropWaiting();

private:
    struct Counts {
        QHash<QString, qsizetype> blocks; // a text and how many blocks of the list hold it
        qsizetype total = 0;              // the list's blocks
    };

    bool listed(const QString& value) const;

    const engine::UrlList& m_list;
    std::shared_ptr<Counts> m_counts;
    QSet<QString> m_waiting;
};

} // namespace ornivex::grabber
