#include "my_logger/core/StackTrace.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <memory>
#include <string>

namespace {

struct FreeDeleter {
    void operator()(char* text) const { std::free(text); }
};

std::string demangled(const char* symbol) {
    int status = 0;
    const std::unique_ptr<char, FreeDeleter> name(abi::__cxa_demangle(symbol, nullptr, nullptr, &status));
    return status == 0 && name ? std::string(name.get()) : std::string(symbol);
}

std::string moduleName(const char* path) {
    const std::string full = path ? path : "??";
    const auto slash = full.rfind('/');
    return slash == std::string::npos ? full : full.substr(slash + 1);
}

} // namespace

QString StackTrace::current() {
    constexpr int maxFrames = 64;
    void* frames[maxFrames];
    const int count = backtrace(frames, maxFrames);

    // Start after this function's own frame (a sanitizer may add frames of its own before it).
    const auto self = reinterpret_cast<void*>(&StackTrace::current);
    int first = 1;
    for (int i = 0; i < count; ++i) {
        Dl_info info{};
        if (dladdr(frames[i], &info) != 0 && info.dli_saddr == self) {
            first = i + 1;
            break;
        }
    }

    std::string trace;
    for (int i = first; i < count; ++i) {
        // Return addresses point after the call; step back into it to name the right function.
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]) - 1;
        Dl_info info{};
        std::string function = "??";
        std::string module = "??";
        std::uintptr_t offset = address;
        if (dladdr(reinterpret_cast<void*>(address), &info) != 0) {
            if (info.dli_sname) {
                function = demangled(info.dli_sname);
            }
            module = moduleName(info.dli_fname);
            offset = address - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        }
        char line[64];
        std::snprintf(line, sizeof line, "+0x%jx)", static_cast<std::uintmax_t>(offset));
        if (!trace.empty()) {
            trace += '\n';
        }
        trace += '#' + std::to_string(i - first) + ' ' + function + " (" + module + line;
    }
    return QString::fromStdString(trace);
}
