#pragma once

#include "my_logger/models/LogConfig.h"

// The process-wide holder of the logger's configuration, created on first use. Nothing changes it
// while the program runs.
class LogsConfiguration {
public:
    static const LogsConfiguration& instance();

    const LogConfig config{};

private:
    LogsConfiguration() = default;
};
