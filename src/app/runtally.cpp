/*
 * Counts a run's records by the word engine::ChangeOf gives for each, through a table that pairs a
 * word with the RunTally member it raises.
 */
#include "app/runtally.h"

#include <cstring>

namespace ornivex::app {

RunTally TallyOf(const QList<engine::LineRecord>& records) {
    RunTally tally;
    const std::pair<const char*, qint64 RunTally::*> kinds[] = {
        {"new", &RunTally::fresh},
        {"changed", &RunTally::changed},
        {"downloaded", &RunTally::downloaded},
        {"unchanged", &RunTally::unchanged},
        {"failed", &RunTally::failed},
        {"stopped", &RunTally::stopped},
        {"cancelled", &RunTally::cancelled},
    };
    for (const engine::LineRecord& record : records) {
        const char* change = engine::ChangeOf(record);
        // A word that stands in no row raises nothing, so the members can add up to less than the
        // number of records.
        for (const auto& [kind, count] : kinds)
            if (std::strcmp(change, kind) == 0)
                ++(tally.*count);
    }
    return tally;
}

} // namespace ornivex::app
