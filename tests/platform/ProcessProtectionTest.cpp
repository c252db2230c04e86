// The memory protection of release builds and the secret memory: a helper that crashes on purpose
// leaves a core file only when it did not protect itself, and a SecretBuffer's pages are left out of
// dumps (and locked where the limit allows), as the kernel reports them in /proc/self/smaps.

#include "platform/SecretMemory.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// The VmFlags of the mapping that holds `address`, from /proc/self/smaps.
QStringList vmFlagsOf(const void* address) {
    const auto at = reinterpret_cast<quintptr>(address);
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        if (dash > 0 && space > dash && !line.startsWith("VmFlags")) {
            bool ok1 = false, ok2 = false;
            const quintptr start = line.left(dash).toULongLong(&ok1, 16);
            const quintptr end = line.mid(dash + 1, space - dash - 1).toULongLong(&ok2, 16);
            if (ok1 && ok2) {
                inside = at >= start && at < end;
            }
        } else if (inside && line.startsWith("VmFlags:")) {
            return QString::fromLatin1(line.mid(8)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
    }
    return {};
}

struct Crash {
    QString output;
    QStringList coreFiles;
};

Crash crashHelper(const QStringList& arguments) {
    QTemporaryDir dir;
    QProcess helper;
    helper.setWorkingDirectory(dir.path());
    // The child may dump whatever it likes, as far as the limit is concerned.
    helper.setChildProcessModifier([] {
        const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
        ::setrlimit(RLIMIT_CORE, &unlimited);
    });
    helper.start(QStringLiteral(VELUMI_TEST_CRASH_HELPER), arguments);
    helper.waitForFinished(60000);
    Crash crash;
    crash.output = QString::fromLocal8Bit(helper.readAllStandardOutput() + helper.readAllStandardError());
    // The kernel writes the core before the parent sees the end.
    crash.coreFiles = QDir(dir.path()).entryList({QStringLiteral("core*")}, QDir::Files);
    return crash;
}

QString corePattern() {
    QFile file(QStringLiteral("/proc/sys/kernel/core_pattern"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QString();
}

} // namespace

TEST(ProcessProtectionTest, AProtectedProcessThatCrashesLeavesNoCoreFile) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer turns core dumps off by itself (disable_coredump)";
#endif
    const QString pattern = corePattern();
    if (pattern.startsWith(QLatin1Char('|')) || pattern.contains(QLatin1Char('/'))) {
        GTEST_SKIP() << "core files do not land in the working directory here (core_pattern "
                     << pattern.toStdString() << ")";
    }
    // The control: without the protection this machine writes the helper's core into its folder.
    const Crash unprotected = crashHelper({});
    ASSERT_TRUE(unprotected.output.contains(QStringLiteral("dumpable=1")))
        << unprotected.output.toStdString();
    ASSERT_FALSE(unprotected.coreFiles.isEmpty()) << "no core without the protection either";

    const Crash protectedCrash = crashHelper({QStringLiteral("protected")});
    EXPECT_TRUE(protectedCrash.output.contains(QStringLiteral("dumpable=0 core-limit=0")))
        << protectedCrash.output.toStdString();
    EXPECT_TRUE(protectedCrash.coreFiles.isEmpty()) << protectedCrash.coreFiles.join(' ').toStdString();
}

TEST(SecretMemoryTest, ABufferHoldsTheBytesOnPagesLeftOutOfDumps) {
    const QByteArray secret = QByteArrayLiteral("refresh-token-0123456789");
    SecretBuffer buffer(secret);
    EXPECT_EQ(buffer.view(), QByteArrayView(secret));
    const QStringList flags = vmFlagsOf(buffer.address());
    EXPECT_TRUE(flags.contains(QStringLiteral("dd"))) << flags.join(' ').toStdString();
#if !defined(__SANITIZE_ADDRESS__) // AddressSanitizer's mlock() does nothing and reports success
    EXPECT_EQ(flags.contains(QStringLiteral("lo")), buffer.isLocked()) << flags.join(' ').toStdString();
#endif

    SecretBuffer moved(std::move(buffer));
    EXPECT_TRUE(buffer.isEmpty());
    EXPECT_EQ(moved.view(), QByteArrayView(secret));
    const void* pages = moved.address();
    moved.clear();
    EXPECT_TRUE(moved.isEmpty());
    EXPECT_TRUE(vmFlagsOf(pages).isEmpty()) << "the pages are given back";
    EXPECT_TRUE(SecretBuffer(QByteArrayView()).isEmpty());
}

TEST(SecretMemoryTest, CopiesAndTextsAreBuffersOfTheirOwn) {
    const SecretBuffer original(QByteArrayLiteral("access-token-abc"));
    SecretBuffer copy(original);
    EXPECT_EQ(copy, original);
    EXPECT_NE(copy.address(), original.address()) << "a copy has pages of its own";
    EXPECT_TRUE(vmFlagsOf(copy.address()).contains(QStringLiteral("dd")));
    copy = SecretBuffer(QByteArrayLiteral("other"));
    EXPECT_EQ(original.view(), QByteArrayView("access-token-abc")) << "the original stays";
    copy = original;
    EXPECT_EQ(copy.view(), original.view());

    // Text goes in as UTF-8 and comes out as it was.
    const QString text = QStringLiteral("p\u00e4ss \U0001F600 word");
    const SecretBuffer utf8 = SecretBuffer::fromText(text);
    EXPECT_EQ(utf8.view(), QByteArrayView(text.toUtf8()));
    EXPECT_EQ(utf8.toText(), text);
    EXPECT_TRUE(SecretBuffer::fromText(QString()).isEmpty());

    // Zeros after the bytes, for a parser that reads ahead.
    const SecretBuffer padded(QByteArrayLiteral("{}"), 64);
    EXPECT_EQ(padded.size(), 2u);
    EXPECT_EQ(QByteArrayView(padded.view().data(), 66),
              QByteArrayView(QByteArray("{}") + QByteArray(64, '\0')));
}

TEST(SecretMemoryTest, WipingOverwritesTheCharactersWhereTheyAre) {
    QString token = QStringLiteral("eyJhbGciOi") + QString::number(1234567);
    const QString shared = token; // another holder of the same characters
    wipeSecret(token);
    EXPECT_TRUE(token.isEmpty());
    EXPECT_EQ(shared, QString(shared.size(), QChar(0))) << "the shared characters are zeros";

    QByteArray bytes = QByteArray("pkcs12-password-") + QByteArray::number(42);
    const QByteArray sharedBytes = bytes;
    wipeSecret(bytes);
    EXPECT_EQ(sharedBytes, QByteArray(sharedBytes.size(), '\0'));

    // Static text is left alone (it cannot be written), and emptied all the same.
    QString literal = QStringLiteral("static text");
    wipeSecret(literal);
    EXPECT_TRUE(literal.isEmpty());
    std::optional<QString> maybe = QString::number(987654321);
    wipeSecret(maybe);
    EXPECT_FALSE(maybe.has_value());
}
