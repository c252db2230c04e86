/*
 * Checks that settings are kept as plain keys in an INI file and read back with the right type, or
 * as absent. Direct writes (the set methods) are in the file when they return and throw if they
 * cannot be saved. Background saves go through Qt's global thread pool, so the tests wait for the
 * pool before they look at the file. Two tests use the default file below XDG_CONFIG_HOME, which
 * has to be set and hold no earlier values; the others work in temporary folders.
 */
#include "platform/Preferences.h"

#include "platform/PlatformException.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives an empty result, so the content checks of the callers then
// fail.
QByteArray fileContent(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A preferences file that cannot be written: its folder is a plain file.
QString unwritableFile(const QTemporaryDir& dir) {
    const QString blocker = dir.filePath(QStringLiteral("not-a-folder"));
    QFile file(blocker);
    // Opening for writing creates the file, which then stands where the folder would have to be.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return blocker + QStringLiteral("/preferences.ini");
}

TEST(PreferencesTest, LivesInTheXdgConfigFolder) {
    const QString expected = qEnvironmentVariable("XDG_CONFIG_HOME") + "/org.velumi.Connect/preferences.ini";
    EXPECT_EQ(Preferences::defaultFilePath(), expected);
    EXPECT_EQ(Preferences().filePath(), expected);
}

TEST(PreferencesTest, ValuesArePlainTopLevelIniKeysSharedByEveryInstance) {
    Preferences writer;
    // Needs a settings file without these keys, so a configuration folder left over from an
    // earlier run would break this.
    EXPECT_EQ(writer.getBool(Preferences::darkmode), std::nullopt);
    EXPECT_EQ(writer.getString(Preferences::locale), std::nullopt);

    writer.setBool(Preferences::darkmode, false);
    writer.setBool(Preferences::useProxy, true);
    writer.setString(Preferences::locale, QStringLiteral("de"));

    const Preferences reader;
    // Compares with an optional: a stored false is a value and differs from a key that is absent.
    EXPECT_EQ(reader.getBool(Preferences::darkmode), false);
    EXPECT_EQ(reader.getBool(Preferences::useProxy), true);
    EXPECT_EQ(reader.getString(Preferences::locale), QStringLiteral("de"));

    const QByteArray ini = fileContent(Preferences::defaultFilePath());
    EXPECT_TRUE(ini.contains("[General]\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("darkmode=false\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("useProxy=true\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("locale=de\n")) << ini.toStdString();
}

TEST(PreferencesTest, ValuesOfAnotherTypeReadAsAbsent) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Of these, "TRUE" is read as a boolean whatever its case, while "yes" and "en" are not
    // booleans. Asking for the wrong type gives an absent value, not false and not an error.
    file.write("[General]\ndarkmode=yes\nuseProxy=TRUE\nlocale=en\n");
    file.close();

    const Preferences preferences(path);
    EXPECT_EQ(preferences.getBool(Preferences::darkmode), std::nullopt);
    EXPECT_EQ(preferences.getBool(Preferences::useProxy), true);
    EXPECT_EQ(preferences.getBool(Preferences::locale), std::nullopt);
    EXPECT_EQ(preferences.getString(Preferences::locale), QStringLiteral("en"));
}

TEST(PreferencesTest, AWriteThatCannotBeSavedFails) {
    const QTemporaryDir dir;
    Preferences preferences(unwritableFile(dir));
    EXPECT_THROW(preferences.setBool(Preferences::darkmode, true), PlatformException);
}

// The UI's saves: seen at once in this process, in the file once the pool has written them, the last
// value of a key winning, and a direct write replacing a save under way.
TEST(PreferencesTest, BackgroundSavesAreSeenAtOnceAndTheLastOneLands) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.ini"));
    Preferences preferences(path);

    preferences.saveBool(Preferences::darkmode, true);
    preferences.saveBool(Preferences::darkmode, false);
    preferences.saveString(Preferences::locale, QStringLiteral("de"));
    // New objects on the same path see the values before the pool is known to have written them,
    // so pending saves are shared within the process and not held by one object.
    EXPECT_EQ(Preferences(path).getBool(Preferences::darkmode), false);
    EXPECT_EQ(Preferences(path).getString(Preferences::locale), QStringLiteral("de"));
    QThreadPool::globalInstance()->waitForDone();
    QByteArray ini = fileContent(path);
    EXPECT_TRUE(ini.contains("darkmode=false\n")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("locale=de\n")) << ini.toStdString();

    preferences.saveBool(Preferences::useProxy, true);
    // The direct write comes while the save of true may still be waiting or running. That older
    // save must not put true back afterwards, neither in memory nor in the file.
    preferences.setBool(Preferences::useProxy, false);
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(Preferences(path).getBool(Preferences::useProxy), false);
    ini = fileContent(path);
    EXPECT_TRUE(ini.contains("useProxy=false\n")) << ini.toStdString();
}

TEST(PreferencesTest, ABackgroundSaveThatCannotBeSavedIsDropped) {
    const QTemporaryDir dir;
    Preferences preferences(unwritableFile(dir));
    // The write fails later in the pool, where no caller is left to receive an exception.
    EXPECT_NO_THROW(preferences.saveBool(Preferences::darkmode, true));
    QThreadPool::globalInstance()->waitForDone();
    // Once the write has failed, the pending value is gone too, so reading shows what is stored,
    // which is nothing.
    EXPECT_EQ(preferences.getBool(Preferences::darkmode), std::nullopt);
}

} // namespace
