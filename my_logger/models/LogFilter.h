#pragma once

#include "my_logger/core/DocumentDatabase.h"

#include <QDateTime>
#include <optional>
#include <vector>

// A query filter of time bounds on the stored records.
struct LogFilter {
    std::optional<QDateTime> startDateTime; // only records recorded strictly after it
    std::optional<QDateTime> endDateTime;   // only records recorded strictly before it

    // Every record recorded after 1 January 2000, 00:00 local time.
    static LogFilter all();

    // The criteria on the stored "timeInMillis": greater than the start's milliseconds since the epoch,
    // less than the end's; each only when its field is set.
    std::vector<DocumentDatabase::Criterion> generate() const;
};
