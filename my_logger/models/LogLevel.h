#pragma once

// Declared order is the ranking of the level threshold (DEBUG before TRACE on purpose).
enum class LogLevel { ALL, DEBUG, TRACE, INFO, WARNING, ERROR, SEVERE, FATAL, OFF };
