#pragma once

// Helpers of the application shell's tests: an App built as start-up builds it, with the program's end
// recorded instead of performed; answering dialogs; reading back the log.

#include "RunTask.h"
#include "my_logger/core/Utils.h"
#include "my_logger/models/LogLevel.h"
#include "my_logger/services/LogsProvider.h"
#include "platform/Preferences.h"
#include "velumi_api_package/Api.h"
#include "velumi_connect_desktop/App.h"
#include "velumi_connect_desktop/actions/AppActions.h"

#include <QString>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace test {

struct AppUnderTest {
    std::shared_ptr<std::vector<int>> exits = std::make_shared<std::vector<int>>();
    std::unique_ptr<App> app;

    App* operator->() const { return app.get(); }
};

// The actions layer as start-up makes it, on the program's service client.
inline std::shared_ptr<AppActions> programActions() {
    return std::make_shared<AppActions>(Api::instance(), LogsProvider::instance(), Preferences());
}

// The options of an app made as start-up makes it, with the stored language and theme mode a test
// gives; the caller adds the service's addresses and what exiting does.
inline App::Options appOptions(std::optional<QString> storedLanguage,
                               std::optional<AppTheme::ThemeMode> storedMode) {
    App::Options options;
    options.actions = programActions();
    options.storedLanguage = std::move(storedLanguage);
    options.storedMode = storedMode;
    options.versionText = QStringLiteral("velumi 1.2.3");
    return options;
}

inline AppUnderTest makeApp(std::optional<QString> storedLanguage = std::nullopt,
                            std::optional<AppTheme::ThemeMode> storedMode = std::nullopt,
                            QStringList systemLanguages = {QStringLiteral("en-US")}) {
    AppUnderTest result;
    App::Options options = appOptions(std::move(storedLanguage), storedMode);
    options.systemLanguages = std::move(systemLanguages);
    options.exit = [exits = result.exits](int status) { exits->push_back(status); };
    result.app = std::make_unique<App>(std::move(options));
    return result;
}

// The newest open dialog once there are at least `count` open, or null after the timeout.
inline DialogRequest* waitForDialog(const Dialogs& dialogs, qsizetype count = 1) {
    waitUntil([&] { return dialogs.openDialogs().size() >= count; });
    return dialogs.openDialogs().size() >= count ? dialogs.top() : nullptr;
}

// Presses a button of the newest dialog and lets the flow that waits for it go on.
inline void press(Dialogs& dialogs, const QString& button) {
    auto* dialog = dialogs.top();
    ASSERT_NE(dialog, nullptr) << "no dialog open to press " << button.toStdString();
    const auto before = dialogs.openDialogs().size();
    ASSERT_TRUE(dialog->press(button))
        << "no button " << button.toStdString() << " in " << dialog->buttons().join(", ").toStdString();
    waitUntil([&] { return dialogs.openDialogs().size() < before; });
}

// The log records stored since the watch was made (the writes reach the log database a little later).
class LogWatch {
public:
    LogWatch()
        : m_since(nextMillisecond()) {}

    // The records with this text, waiting up to a few seconds for the first one.
    std::vector<Log> records(const QString& text, std::optional<LogLevel> level = std::nullopt) const {
        std::vector<Log> found;
        waitUntil([&] { return !(found = collect(text, level)).empty(); }, std::chrono::seconds(5));
        return found;
    }

    // The records with this text, after giving writes in flight the time to land.
    std::vector<Log> recordsAfterSettling(const QString& text,
                                          std::optional<LogLevel> level = std::nullopt) const {
        waitUntil([] { return false; }, std::chrono::milliseconds(300));
        return collect(text, level);
    }

    // Every record at this level or above.
    std::vector<Log> atLeast(LogLevel level) const {
        waitUntil([] { return false; }, std::chrono::milliseconds(300));
        std::vector<Log> found;
        for (auto& log : runTask(LogsProvider::instance().getAll())) {
            if (log.timeInMillis.value_or(0) >= m_since && log.logLevel && *log.logLevel >= level) {
                found.push_back(std::move(log));
            }
        }
        return found;
    }

private:
    // Records carry whole milliseconds, so those of the millisecond in which the watch starts may be
    // older than the watch: it counts from the next one, once the logger's clock has reached it.
    static std::int64_t nextMillisecond() {
        const std::int64_t now = Utils::getCurrentTimeInMillis();
        while (Utils::getCurrentTimeInMillis() == now) {
        }
        return now + 1;
    }

    std::vector<Log> collect(const QString& text, std::optional<LogLevel> level) const {
        std::vector<Log> found;
        for (auto& log : runTask(LogsProvider::instance().getAll())) {
            if (log.timeInMillis.value_or(0) >= m_since && log.text == text &&
                (!level || log.logLevel == level)) {
                found.push_back(std::move(log));
            }
        }
        return found;
    }

    std::int64_t m_since;
};

} // namespace test
