#pragma once

#include <QString>

// The call stack at the point of the call, one frame per line, for failure handlers to pass to
// MyLogger::log.
class StackTrace {
public:
    static QString current();
};
