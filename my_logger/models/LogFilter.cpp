/*
 * Turns optional time bounds into the criteria that a query or deletion of log records takes.
 */
#include "my_logger/models/LogFilter.h"

LogFilter LogFilter::all() {
    return LogFilter{QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime), std::nullopt};
}

std::vector<DocumentDatabase::Criterion> LogFilter::generate() const {
    using Comparison = DocumentDatabase::Criterion::Comparison;
    // Without bounds the list stays empty; with both, start comes before end.
    std::vector<DocumentDatabase::Criterion> criteria;
    if (startDateTime) {
        criteria.push_back({Comparison::greaterThan, startDateTime->toMSecsSinceEpoch()});
    }
    if (endDateTime) {
        criteria.push_back({Comparison::lessThan, endDateTime->toMSecsSinceEpoch()});
    }
    return criteria;
}
