/*
 * Makes two independent kernel requests; the second runs even when the first fails, so false can
 * mean partial protection.
 */
#include "platform/ProcessProtection.h"

#include <sys/prctl.h>
#include <sys/resource.h>

bool protectProcessMemory() {
    const rlimit noCore{0, 0};
    const bool limited = ::setrlimit(RLIMIT_CORE, &noCore) == 0;
    const bool undumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return limited && undumpable;
}
