#pragma once

#include "my_logger/models/DataLogType.h"
#include "my_logger/models/EncryptionType.h"
#include "my_logger/models/LogLevel.h"

#include <QString>
#include <vector>

// The configuration of the logger. The program only ever uses these defaults.
struct LogConfig {
    // Only membership matters; the ranking always comes from LogLevel's declared order.
    std::vector<LogLevel> activeLogLevels{LogLevel::ALL,    LogLevel::TRACE,   LogLevel::DEBUG,
                                          LogLevel::INFO,   LogLevel::WARNING, LogLevel::ERROR,
                                          LogLevel::SEVERE, LogLevel::FATAL,   LogLevel::OFF};
    LogLevel minLogLevel = LogLevel::INFO;
    std::vector<DataLogType> dataLogTypeValues{
        DataLogType::DEFAULT, DataLogType::DEVICE,   DataLogType::LOCATION, DataLogType::NOTIFICATION,
        DataLogType::NETWORK, DataLogType::DATABASE, DataLogType::ERRORS};
    QString defaultDataLogTypeText = QStringLiteral("NONE");
    QString logFormat =
        QStringLiteral("{{time}} {{level}} [{{class}}:{{method}}] DataLogType.{{dataLogType}} -> "
                       "{{message}} {{exception}} {{stacktrace}}");
    EncryptionType encryption = EncryptionType::NONE;
};
