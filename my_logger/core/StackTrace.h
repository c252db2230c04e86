#pragma once

#include <QString>

// The call stack at the point of the call, one frame per line, for failure handlers to pass to
// MyLogger::log.
class StackTrace {
public:
    // Frames start with the caller of current(). Each line reads "#<n> <function> (<module>+0x<offset>)";
    // functions are demangled and show as "??" when the module does not export their symbol.
    static QString current();
};
