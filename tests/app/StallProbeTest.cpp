// The stall probe with a real Qt Quick window: a UI thread held up after the first frame shows in its
// file as a gap, with a stack sample of what held it.

#include "velumi_connect_desktop/StallProbe.h"

#include "RunTask.h"

#include <QCoreApplication>
#include <QFile>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(StallProbe, WritesAGapOfTheUiThreadWithAStackSampleOfWhatHeldIt) {
    QTemporaryDir directory;
    const QString file = directory.filePath(QStringLiteral("stalls.txt"));
    auto* probe = new StallProbe(*QCoreApplication::instance(), file);
    QQuickWindow window;
    window.resize(200, 200);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return probe->measuring(); })) << "no first frame";

    std::this_thread::sleep_for(300ms);           // the UI thread held up, in the C library's nanosleep
    test::waitUntil([] { return false; }, 200ms); // the event loop comes round again
    delete probe;                                 // writes the file

    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    const QRegularExpressionMatch longest =
        QRegularExpression(QStringLiteral("longest-ms (\\d+)")).match(text);
    ASSERT_TRUE(longest.hasMatch()) << text.toStdString();
    EXPECT_GE(longest.captured(1).toInt(), 250) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("nanosleep"))) << text.toStdString();
}

} // namespace
