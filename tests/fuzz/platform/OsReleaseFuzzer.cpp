// The os-release reader, fed arbitrary files. A name it finds is not empty and lies on one line; a
// later NAME line wins over everything before it, whatever that was.
//
//   build-fuzz/tests/fuzz/platform/fuzz_os_release -max_total_time=300 corpus-dir/

#include "FuzzCheck.h"
#include "platform/OsRelease.h"

#include <QString>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<QString> name = osReleaseName(text);
    if (name) {
        fuzzcheck::check(!name->isEmpty());
        fuzzcheck::check(!name->contains(QLatin1Char('\n')));
    }
    fuzzcheck::check(osReleaseName(text + QStringLiteral("\nNAME=\"Later OS\"")) ==
                     QStringLiteral("Later OS"));
    return 0;
}
