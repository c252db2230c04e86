#pragma once

#include <QDateTime>

// The start-up pruning of the log: logs "Removing logs older than 1 Week" and starts deleting every
// stored record recorded more than exactly 7 days (604,800,000,000 µs) before `now`; a record recorded
// exactly at that bound stays. Returns at once; the deletion's outcome does not reach the caller.
void pruneOldLogs(const QDateTime& now = QDateTime::currentDateTime());
