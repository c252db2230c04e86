/*
 * Gives each failure kind a fixed, qualified name through an exhaustive switch, so a new
 * enumerator needs its own case here.
 */
#include "velumi_api_package/ExceptionType.h"

QString toString(ExceptionType type) {
    switch (type) {
    case ExceptionType::authenticationFailure:
        return QStringLiteral("ExceptionType.authenticationFailure");
    case ExceptionType::internetFailure:
        return QStringLiteral("ExceptionType.internetFailure");
    case ExceptionType::unknownFailure:
        return QStringLiteral("ExceptionType.unknownFailure");
    case ExceptionType::clientFailure:
        return QStringLiteral("ExceptionType.clientFailure");
    }
    // A value outside the enumerators, such as a cast integer, reads as unknownFailure.
    return QStringLiteral("ExceptionType.unknownFailure");
}
