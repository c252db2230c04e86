#include "my_logger/models/MyLogger.h"

#include <cstdio>

// Placeholder until the log store lands: prints the message only.
namespace {
void print(const QString& message) {
    std::fputs(qPrintable(message + QLatin1Char('\n')), stdout);
}
} // namespace

void MyLogger::info(const QString& message, std::source_location) {
    print(message);
}
void MyLogger::warning(const QString& message, std::source_location) {
    print(message);
}
void MyLogger::error(const QString& message, std::source_location) {
    print(message);
}
void MyLogger::log(const std::exception_ptr&, const QString& message, LogLevel, const std::optional<QString>&,
                   std::source_location) {
    print(message);
}
