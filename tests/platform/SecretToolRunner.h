#pragma once

// Runs secret-tool, the Secret Service's command-line client, to see the keyring as another client does.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace test {

struct SecretToolResult {
    int exitCode = -1;
    QString out;
};

inline SecretToolResult secretTool(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(QStringLiteral("secret-tool"), arguments);
    if (!input.isNull()) {
        process.write(input);
    }
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(10000)) << "secret-tool did not finish";
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput())};
}

} // namespace test
