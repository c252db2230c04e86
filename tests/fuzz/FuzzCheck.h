#pragma once

// The fuzz targets' assertion: a broken promise ends the run at once, so that libFuzzer (or the corpus
// replay in the test suite) reports the input. (__builtin_FILE/__builtin_LINE: clang 14 has no
// std::source_location.)

#include <cstdio>
#include <cstdlib>

namespace fuzzcheck {

inline void check(bool condition, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed at %s:%d\n", file, line);
        std::abort();
    }
}

} // namespace fuzzcheck
