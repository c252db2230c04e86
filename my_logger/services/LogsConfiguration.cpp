/*
 * Creates the configuration once, even when threads make the first call together.
 */
#include "my_logger/services/LogsConfiguration.h"

const LogsConfiguration& LogsConfiguration::instance() {
    static const LogsConfiguration configuration;
    return configuration;
}
