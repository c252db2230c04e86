#pragma once

// The fuzz targets' assertion: a broken promise ends the run at once, so that libFuzzer (or the corpus
// replay in the test suite) reports the input.

#include <cstdio>
#include <cstdlib>
#include <source_location>

namespace fuzzcheck {

inline void check(bool condition, std::source_location where = std::source_location::current()) {
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed at %s:%u\n", where.file_name(),
                     static_cast<unsigned>(where.line()));
        std::abort();
    }
}

} // namespace fuzzcheck
