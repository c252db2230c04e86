// Crashes on purpose, for the core dump test: with the argument "protected" after protecting its
// memory as a release build of the program does at start. It holds a secret in a SecretBuffer (and a
// plain copy) when it aborts, and prints whether it is dumpable and its core size limit first.

#include "platform/ProcessProtection.h"
#include "platform/SecretMemory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <sys/resource.h>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "protected") == 0 && !protectProcessMemory()) {
        std::fprintf(stderr, "protectProcessMemory failed\n");
        return 2;
    }
    rlimit core{};
    ::getrlimit(RLIMIT_CORE, &core);
    std::printf("dumpable=%d core-limit=%llu\n", ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0),
                static_cast<unsigned long long>(core.rlim_cur));
    std::fflush(stdout);
    const SecretBuffer secret(QByteArrayView("crash-helper-secret-in-a-buffer"));
    volatile const char* plain = "crash-helper-secret-plain";
    (void)plain;
    (void)secret;
    std::abort();
}
