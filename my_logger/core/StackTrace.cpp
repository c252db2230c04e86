#include "my_logger/core/StackTrace.h"

QString StackTrace::current() {
    return {};
}
