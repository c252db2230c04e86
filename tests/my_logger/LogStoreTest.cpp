// The logger as the program uses it: MyLogger calls printed to standard output and stored through the
// process-wide LogsDatabase in $XDG_DATA_HOME/org.velumi.Connect/my_logger.db, read back and pruned
// through LogsProvider. Caller names come from real calls.

#include "RunTask.h"
#include "my_logger/core/DataDirectory.h"
#include "my_logger/core/DocumentDatabase.h"
#include "my_logger/core/StackTrace.h"
#include "my_logger/models/LogFilter.h"
#include "my_logger/models/LogThrottle.h"
#include "my_logger/models/MyLogger.h"
#include "my_logger/services/LogPruning.h"
#include "my_logger/services/LogsDatabase.h"
#include "my_logger/services/LogsProvider.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Sends one standard stream (stdout or stderr) to a file while alive and gives what was written.
class CapturedStream {
public:
    // The swap happens at descriptor level with dup2, so it catches whatever any thread of the
    // process writes to the stream, not just what the test itself prints.
    explicit CapturedStream(std::FILE* stream)
        : m_stream(stream)
        , m_descriptor(fileno(stream)) {
        // Text buffered before the capture belongs to the old destination; without this flush it
        // would turn up in the captured file.
        std::fflush(m_stream);
        m_saved = ::dup(m_descriptor);
        const int file = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(file, m_descriptor);
        ::close(file);
    }
    ~CapturedStream() { restore(); }

    // Ends the capture before reading, so what is printed after this call goes to the original
    // stream again. A second call finds nothing to restore and reads the same file once more.
    std::string text() {
        restore();
        std::ifstream in(m_path);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

private:
    // Runs from text() and again from the destructor; the check on m_saved makes the second run do
    // nothing, so the saved descriptor is closed once.
    void restore() {
        if (m_saved >= 0) {
            // The flush has to come before the descriptor is switched back, or the last buffered
            // lines would miss the file and appear on the real stream.
            std::fflush(m_stream);
            ::dup2(m_saved, m_descriptor);
            ::close(m_saved);
            m_saved = -1;
        }
    }

    std::FILE* m_stream;
    int m_descriptor;
    // A duplicate of the original descriptor while the capture is on, and -1 once it has been put
    // back.
    int m_saved = -1;
    // The name holds the process id and the descriptor number, so stdout and stderr can be
    // captured at the same time without sharing a file. The initializer reads m_descriptor, which
    // therefore must stay declared above it. A later capture of the same stream reuses the name
    // and truncates the file.
    std::string m_path =
        std::string(std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "/tmp") + "/captured-" +
        std::to_string(::getpid()) + "-" + std::to_string(m_descriptor);
};

// A newline at the end of the file adds no empty entry, while a last line without one still
// counts. A file that cannot be opened gives an empty list.
std::vector<std::string> fileLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// An error raised while reading the store comes out of this call as an exception, which the tests
// of unreadable records and of an uncreatable directory rely on.
std::vector<Log> allRecords() {
    return test::runTask(LogsProvider::instance().getAll());
}

std::vector<QString> textsOf(const std::vector<Log>& records) {
    std::vector<QString> texts;
    for (const Log& record : records) {
        texts.push_back(record.text.value_or(QStringLiteral("<none>")));
    }
    return texts;
}

// Every test starts with an empty store.
class LogStore : public ::testing::Test {
protected:
    // The empty filter matches every record. The store is shared by the whole process, so what one
    // test leaves behind would otherwise show up in the next one's counts and lists.
    void SetUp() override { test::runTask(LogsDatabase::instance().delete_({})); }
};

// Code of the kinds that log: a method, a lambda in it, a coroutine, a static member, a template's method.
class Api {
public:
    void init() { MyLogger::info(QStringLiteral("from a method")); }
    // Logs two lambdas deep. The record is expected to carry the name of the enclosing member,
    // initWithLambda, and not that of a lambda's call operator.
    void initWithLambda() {
        const auto inner = [](int) {
            const auto innermost = [] { MyLogger::warning(QStringLiteral("from a lambda")); };
            innermost();
        };
        inner(1);
    }
    // The second record is logged after the coroutine has been resumed from the event loop, where
    // refresh's original caller is no longer on the stack; both records must still name Api and
    // refresh.
    QCoro::Task<int> refresh(int delay) {
        MyLogger::info(QStringLiteral("coroutine before suspending"));
        co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
        MyLogger::error(QStringLiteral("coroutine after resuming"));
        co_return delay;
    }
    static void create() { MyLogger::info(QStringLiteral("from a static member")); }
    QCoro::Task<> reload() {
        // The lambda captures nothing and takes the delay as a parameter, which is copied into the
        // coroutine's frame and so is still valid after the suspension.
        const auto step = [](int delay) -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
            MyLogger::info(QStringLiteral("from a coroutine lambda"));
        };
        co_await step(1);
    }
};

template <typename T>
struct Box {
    void put(T) {
        try {
            throw std::runtime_error("Exception: no room");
        } catch (...) {
            // std::current_exception() gives the exception only while it is being handled, so this
            // call has to stay inside the catch block.
            MyLogger::log(std::current_exception(), QStringLiteral("from a template"), LogLevel::WARNING,
                          StackTrace::current());
        }
    }
};

} // namespace

// Both records are expected with an empty class name and this function's name, the one from the
// lambda included.
void logFromAFreeFunction() {
    MyLogger::info(QStringLiteral("from a free function"));
    [] { MyLogger::info(QStringLiteral("from a lambda in a free function")); }();
}

namespace {

TEST_F(LogStore, CallerNamesComeFromRealCalls) {
    CapturedStream out(stdout);
    Api api;
    api.init();
    api.initWithLambda();
    EXPECT_EQ(test::runTask(api.refresh(5)), 5);
    Api::create();
    test::runTask(api.reload());
    Box<std::string>().put("x");
    logFromAFreeFunction();

    const std::vector<Log> records = allRecords();
    // Listed in the order of the calls above, since records come back by time and, at equal times,
    // in insertion order. Box<std::string> appears as plain "Box", without its template argument.
    const std::vector<std::tuple<QString, QString, QString>> expected{
        {"Api", "init", "from a method"},
        {"Api", "initWithLambda", "from a lambda"},
        {"Api", "refresh", "coroutine before suspending"},
        {"Api", "refresh", "coroutine after resuming"},
        {"Api", "create", "from a static member"},
        {"Api", "reload", "from a coroutine lambda"},
        {"Box", "put", "from a template"},
        {"", "logFromAFreeFunction", "from a free function"},
        {"", "logFromAFreeFunction", "from a lambda in a free function"},
    };
    // Stops the test on a wrong count, because the loop below indexes records by the positions in
    // expected.
    ASSERT_EQ(records.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [className, methodName, text] = expected[i];
        EXPECT_EQ(records[i].className, className) << i;
        EXPECT_EQ(records[i].methodName, methodName) << i;
        EXPECT_EQ(records[i].text, text) << i;
    }
    const std::string printed = out.text();
    // The two spaces before the line breaks are the separators around an exception and a stack
    // trace that are both absent: text, space, nothing, space, nothing.
    EXPECT_NE(printed.find(" INFO [Api:init] DataLogType.NONE -> from a method  \n\n"), std::string::npos)
        << printed;
    // A free function has no class, so nothing stands between the bracket and the colon.
    EXPECT_NE(printed.find(" INFO [:logFromAFreeFunction] DataLogType.NONE -> from a free function  \n\n"),
              std::string::npos);
    EXPECT_NE(printed.find(" ERROR [Api:refresh] DataLogType.NONE -> coroutine after resuming  \n\n"),
              std::string::npos);
}

TEST_F(LogStore, ErrorAndStackTraceAreStoredAndPrinted) {
    CapturedStream out(stdout);
    Box<int>().put(1);
    const std::vector<Log> records = allRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].logLevel, LogLevel::WARNING);
    EXPECT_EQ(records[0].exception, QStringLiteral("Exception: no room"));
    // An assertion rather than an expectation, as the next check dereferences the optional.
    ASSERT_TRUE(records[0].stacktrace);
    EXPECT_TRUE(records[0].stacktrace->startsWith(QStringLiteral("#0 ")))
        << records[0].stacktrace->toStdString();
    // A missing data type is stored as no value, though the printed line below shows it as
    // DataLogType.NONE.
    EXPECT_EQ(records[0].dataLogType, std::nullopt);
    const std::string printed = out.text();
    // The same layout with all parts filled: text, exception and trace, one space apart. The
    // search ends at "#0 " because the frames after it depend on the build.
    EXPECT_NE(printed.find("WARNING [Box:put] DataLogType.NONE -> from a template Exception: no room #0 "),
              std::string::npos)
        << printed;
}

TEST_F(LogStore, ThresholdDropsLowLevelsAndLogDropsOffAndAll) {
    CapturedStream out(stdout);
    // OFF and ALL serve as thresholds and not as levels of a record, so log() must drop them
    // although OFF is no low level.
    for (const LogLevel level : {LogLevel::OFF, LogLevel::ALL, LogLevel::DEBUG, LogLevel::TRACE}) {
        MyLogger::log(nullptr, QStringLiteral("dropped"), level);
    }
    for (const LogLevel level :
         {LogLevel::INFO, LogLevel::WARNING, LogLevel::ERROR, LogLevel::SEVERE, LogLevel::FATAL}) {
        MyLogger::log(nullptr, QStringLiteral("kept"), level);
    }
    const std::vector<Log> records = allRecords();
    ASSERT_EQ(records.size(), 5u);
    // The first and last records pin the order as well as the range: INFO is the lowest level kept
    // here and FATAL was logged last.
    EXPECT_EQ(records[0].logLevel, LogLevel::INFO);
    EXPECT_EQ(records[4].logLevel, LogLevel::FATAL);
    // The null exception pointer passed above must be stored as no value, not as an empty string.
    EXPECT_FALSE(records[0].exception.has_value());
    EXPECT_FALSE(records[0].stacktrace.has_value());
    const std::string printed = out.text();
    EXPECT_EQ(printed.find("dropped"), std::string::npos) << printed;
    EXPECT_NE(printed.find(" SEVERE ["), std::string::npos) << printed;
}

TEST_F(LogStore, RecordsComeBackOldestFirstEqualTimesInInsertionOrder) {
    auto& database = LogsDatabase::instance();
    // Builds a record with a chosen time, or with none, so that the order can be tested without
    // depending on the clock.
    const auto at = [](std::optional<std::int64_t> time, const char* text) {
        return Log(QString(), QStringLiteral("m"), QString::fromLatin1(text), QStringLiteral("t"),
                   std::nullopt, std::nullopt, time, LogLevel::INFO, std::nullopt);
    };
    // The inserts that are started but not awaited and the awaited ones below go in one sequence;
    // "same 3" must therefore land behind "same 1" and "same 2", which share its time.
    database.startInsert(at(2'000'000'000'000, "late"));
    database.startInsert(at(1'000'000'000'000, "same 1"));
    database.startInsert(at(1'000'000'000'000, "same 2"));
    database.startInsert(at(std::nullopt, "no time"));
    const std::int64_t key = test::runTask(database.insert(at(1'000'000'000'000, "same 3")));
    const std::int64_t nextKey = test::runTask(database.insert(at(5, "before 2000")));
    // Keys follow the order of insertion and not the time: the record at time 5 gets the next key
    // although it sorts before the one inserted just ahead of it.
    EXPECT_EQ(nextKey, key + 1);

    // getAll leaves out what lies before 2000 and what has no time.
    EXPECT_EQ(textsOf(allRecords()), (std::vector<QString>{"same 1", "same 2", "same 3", "late"}));
    // The empty filter returns everything. The record without a time sorts first, even before time
    // 5.
    EXPECT_EQ(textsOf(test::runTask(database.select({}))),
              (std::vector<QString>{"no time", "before 2000", "same 1", "same 2", "same 3", "late"}));
}

TEST_F(LogStore, EmptyStoreGivesEmptyListAndFilterWithoutCriteriaDeletesAll) {
    EXPECT_TRUE(allRecords().empty());
    CapturedStream out(stdout);
    MyLogger::info(QStringLiteral("one"));
    MyLogger::info(QStringLiteral("two"));
    // Neither log call was awaited, yet the delete counts both, so it must take effect after the
    // inserts that were requested before it.
    EXPECT_EQ(test::runTask(LogsDatabase::instance().delete_(LogFilter{}.generate())), 2u);
    EXPECT_TRUE(allRecords().empty());
}

TEST_F(LogStore, StoredRecordsThatCannotBeReadBackFailTheWholeSelect) {
    auto& database = LogsDatabase::instance();
    const QString path = test::runTask(database.database());
    {
        // Writes past the open database straight into its file. The block closes the stream, and
        // so flushes the line, before the file is read again. The time lies after 2000, so getAll
        // does not leave the record out.
        std::ofstream append(path.toStdString(), std::ios::app);
        append
            << R"({"key":1000,"store":"my_logger","value":{"text":"bad","timeInMillis":1700000000000,"logLevel":"LOUD"}})"
            << "\n";
    }
    // The running database does not know the appended line; reopening makes it read the file
    // again.
    database.reopenForTests();
    // "LOUD" names no log level, and converting it throws. One such record fails the whole read
    // instead of being skipped.
    EXPECT_THROW(allRecords(), std::out_of_range);
    // Deleting works although the record cannot be converted, and it keeps the bad line from
    // failing the tests that follow.
    test::runTask(database.delete_({}));
    EXPECT_TRUE(allRecords().empty());
}

Log recordedAt(const QDateTime& time, const QString& text) {
    return Log(QString(), QStringLiteral("test"), text, QStringLiteral("t"), std::nullopt, std::nullopt,
               time.toMSecsSinceEpoch(), LogLevel::INFO, std::nullopt);
}

TEST_F(LogStore, PruningAtStartDeletesWhatIsOlderThanExactlyOneWeek) {
    // Read once and handed to pruneOldLogs, so that the records and the bound are measured from
    // the same instant. With two readings of the clock, the cases 1 ms apart could fall on the
    // wrong side.
    const QDateTime now = QDateTime::currentDateTime();
    // Seven days in milliseconds: 7 * 24 * 3600 * 1000.
    const qint64 week = 604'800'000;
    auto& database = LogsDatabase::instance();
    database.startInsert(recordedAt(now.addDays(-30), QStringLiteral("a month")));
    database.startInsert(recordedAt(now.addMSecs(-week - 1000), QStringLiteral("7 days 1 s")));
    database.startInsert(recordedAt(now.addMSecs(-week - 1), QStringLiteral("1 ms past the bound")));
    database.startInsert(recordedAt(now.addMSecs(-week), QStringLiteral("at the bound")));
    // One hour (3,600,000 ms) inside the week, hence 6 days 23 h.
    database.startInsert(recordedAt(now.addMSecs(-week + 3'600'000), QStringLiteral("6 days 23 h")));
    database.startInsert(recordedAt(now.addSecs(-60), QStringLiteral("a minute")));

    CapturedStream out(stdout);
    pruneOldLogs(now);
    const std::string printed = out.text();
    EXPECT_NE(printed.find(" INFO [:pruneOldLogs] DataLogType.NONE -> Removing logs older than 1 Week  \n\n"),
              std::string::npos)
        << printed;
    // A record exactly one week old stays and one a millisecond older goes. The pruning's own
    // message is newer than the bound, so it survives and comes last.
    EXPECT_EQ(textsOf(allRecords()), (std::vector<QString>{"at the bound", "6 days 23 h", "a minute",
                                                           "Removing logs older than 1 Week"}));
}

TEST_F(LogStore, FilterBoundsAreStrict) {
    const QDateTime base = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    auto& database = LogsDatabase::instance();
    // Three records one millisecond apart around the base, so a bound that included its own time
    // would return two of them instead of one.
    for (int offset : {-1, 0, 1}) {
        database.startInsert(recordedAt(base.addMSecs(offset), QString::number(offset)));
    }
    LogFilter before;
    before.endDateTime = base;
    LogFilter after;
    after.startDateTime = base;
    EXPECT_EQ(textsOf(test::runTask(database.select(before.generate()))), std::vector<QString>{"-1"});
    EXPECT_EQ(textsOf(test::runTask(database.select(after.generate()))), std::vector<QString>{"1"});
    // The call is not awaited, but the read that follows must already see its effect: "-1" is
    // gone, while "0", which lies on the bound, remains.
    LogsProvider::instance().deleteByFilter(before);
    EXPECT_EQ(textsOf(allRecords()), (std::vector<QString>{"0", "1"}));
}

// Points the process-wide database at another data directory for one test.
class OtherDataHome {
public:
    explicit OtherDataHome(const std::string& dataHome)
        : m_saved(std::getenv("XDG_DATA_HOME")) {
        // Waits for the database's path while the variable still has its old value. Changing the
        // variable has no effect on a database already open, which is why the reopening comes
        // after it.
        test::runTask(LogsDatabase::instance().database());
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        LogsDatabase::instance().reopenForTests();
    }
    // Puts the variable back before reopening, so that later tests work on the shared store again.
    ~OtherDataHome() {
        setenv("XDG_DATA_HOME", m_saved.c_str(), 1);
        LogsDatabase::instance().reopenForTests();
    }

private:
    std::string m_saved;
};

TEST_F(LogStore, FirstLogCallOfAFreshInstallationCreatesDirectoryAndFile) {
    QTemporaryDir scratch;
    // Neither "new" nor "share" exists yet, so the first log call has to create the whole chain of
    // directories.
    const fs::path dataHome = fs::path(scratch.path().toStdString()) / "new" / "share";
    // Declared after scratch and so destroyed before it: the database leaves the temporary
    // directory before that is removed. The other tests that redirect the database keep the same
    // order.
    const OtherDataHome redirect(dataHome.string());
    CapturedStream out(stdout);
    MyLogger::info(QStringLiteral("first"));
    const QString path = test::runTask(LogsDatabase::instance().database());

    EXPECT_EQ(path.toStdString(), (dataHome / "org.velumi.Connect" / "my_logger.db").string());
    const std::vector<std::string> lines = fileLines(path.toStdString());
    // One header line and one record.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], R"({"version":1,"velumiStore":1})");
    // Compared only up to the timestamp, whose value changes from run to run. The class name is
    // the one GoogleTest builds from suite and test name, and a fresh store starts its keys at 1.
    EXPECT_TRUE(
        lines[1].starts_with(R"({"key":1,"store":"my_logger","value":{"className":)"
                             R"("LogStore_FirstLogCallOfAFreshInstallationCreatesDirectoryAndFile_Test",)"
                             R"("methodName":"TestBody","text":"first","timestamp":")"))
        << lines[1];
    // The parent directories created on the way get mode 0700 too, not just the last one.
    EXPECT_EQ((fs::status(dataHome.parent_path()).permissions() & fs::perms::all), fs::perms::owner_all);
    EXPECT_EQ((fs::status(dataHome / "org.velumi.Connect").permissions() & fs::perms::all),
              fs::perms::owner_all);
    EXPECT_EQ((fs::status(path.toStdString()).permissions() & fs::perms::all),
              fs::perms::owner_read | fs::perms::owner_write)
        << "the log database must be readable by the user only";
}

TEST_F(LogStore, UsesADirectoryNamedAfterTheExecutableWhenOnlyThatExists) {
    QTemporaryDir scratch;
    const fs::path dataHome = scratch.path().toStdString();
    const fs::path fallback = dataHome / currentExecutableName();
    fs::create_directories(fallback);
    // Set explicitly to 0755, because what create_directories leaves depends on the umask of
    // whoever runs the test. The file below is set to 0644 for the same reason.
    fs::permissions(fallback, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    // A database of an older version, readable by everyone.
    std::ofstream(fallback / "my_logger.db") << R"({"version":1,"velumiStore":1})" << '\n';
    fs::permissions(fallback / "my_logger.db", fs::perms::owner_read | fs::perms::owner_write |
                                                   fs::perms::group_read | fs::perms::others_read);
    const OtherDataHome redirect(dataHome.string());
    // The directory name is spelled out here, so this also checks what currentExecutableName()
    // returned; renaming the test executable means changing this line.
    EXPECT_EQ(test::runTask(LogsDatabase::instance().database()).toStdString(),
              (dataHome / "test_my_logger_store" / "my_logger.db").string());
    // Opening an existing database narrows the modes from 0755 to 0700 for the directory and from
    // 0644 to 0600 for the file.
    EXPECT_EQ((fs::status(fallback).permissions() & fs::perms::all), fs::perms::owner_all);
    EXPECT_EQ((fs::status(fallback / "my_logger.db").permissions() & fs::perms::all),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(LogStore, ADirectoryThatCannotBeCreatedLeavesLoggingOnStandardOutputAndReportsOnce) {
    QTemporaryDir scratch;
    // A regular file used as a parent directory makes creation fail even for root, which a
    // directory without write permission would not.
    const fs::path blocker = fs::path(scratch.path().toStdString()) / "a-file";
    std::ofstream(blocker) << "not a directory";
    const OtherDataHome redirect((blocker / "share").string());

    CapturedStream err(stderr);
    CapturedStream out(stdout);
    const auto started = std::chrono::steady_clock::now();
    MyLogger::info(QStringLiteral("still printed 1"));
    MyLogger::error(QStringLiteral("still printed 2"));
    // Awaited calls report the failure by throwing, while the log calls above and deleteByFilter
    // below return normally.
    EXPECT_THROW(test::runTask(LogsDatabase::instance().database()), std::runtime_error);
    EXPECT_THROW(allRecords(), std::runtime_error);
    LogsProvider::instance().deleteByFilter(LogFilter::all());
    EXPECT_THROW(test::runTask(LogsDatabase::instance().insert(Log())), std::runtime_error);
    // Guards against a call that waits for a database that will never open.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);

    const std::string printed = out.text();
    EXPECT_NE(printed.find("-> still printed 1"), std::string::npos);
    EXPECT_NE(printed.find("-> still printed 2"), std::string::npos);
    const std::string reported = err.text();
    // Six calls in a row met the failed database, yet just one line may reach standard error.
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), 1) << reported;
    EXPECT_NE(reported.find("cannot open the log database"), std::string::npos) << reported;
    EXPECT_NE(reported.find("standard output only"), std::string::npos) << reported;
}

// Records nobody awaits are written, and their lines flushed to standard output, without any later
// call to push them along: right after other work (the writer still dozing) and after a long pause (the
// writer asleep until woken).
TEST_F(LogStore, UnawaitedRecordsReachTheFileAndStandardOutputOnTheirOwn) {
    const fs::path file = test::runTask(LogsDatabase::instance().database()).toStdString();
    // CapturedStream does not fit here: its text() flushes stdout itself, which would hide a
    // logger that forgets to. This redirection lets the test read the file while the output is
    // still going to it.
    const std::string out =
        std::string(std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "/tmp") +
        "/unawaited-" + std::to_string(::getpid());
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int target = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(target, STDOUT_FILENO);
    ::close(target);
    const auto contains = [](const fs::path& path, const std::string& text) {
        std::ifstream in(path);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return content.find(text) != std::string::npos;
    };
    for (const auto& [pause, text] : {std::pair{0ms, std::string("right after the delete")},
                                      std::pair{300ms, std::string("after a pause")}}) {
        QThread::msleep(static_cast<unsigned long>(pause.count()));
        MyLogger::info(QString::fromStdString(text));
        // Polls both files, as the record and its printed line arrive at some later moment and
        // nothing here can be awaited.
        EXPECT_TRUE(test::waitUntil([&] { return contains(file, text) && contains(out, text); })) << text;
    }
    // Sends what is still buffered to the temporary file before stdout gets its old destination
    // back.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::unlink(out.c_str());
}

TEST_F(LogStore, ReopeningReplaysWhatWasStored) {
    CapturedStream out(stdout);
    for (int i = 0; i < 20; ++i) {
        MyLogger::info(QStringLiteral("record %1").arg(i));
    }
    // The twenty records were not awaited, so reopening must not lose any that are still queued.
    LogsDatabase::instance().reopenForTests();
    const std::vector<Log> records = allRecords();
    ASSERT_EQ(records.size(), 20u);
    EXPECT_EQ(records.back().text, QStringLiteral("record 19"));
}

// --- Whole processes ---------------------------------------------------------------------------------

// Run as a child of the tests below (skipped otherwise): logs LOGGER_CHILD_RECORDS records, or without
// end when that is 0, and returns.
TEST(LogStoreChild, LogsAndEnds) {
    if (!qEnvironmentVariableIsSet("LOGGER_CHILD_RECORDS")) {
        GTEST_SKIP() << "runs only as a child process";
    }
    const int records = qEnvironmentVariableIntValue("LOGGER_CHILD_RECORDS");
    // With 0 the first condition is always true, and the loop ends only when the parent kills the
    // process. With a count, the test returns without waiting for the writes, leaving them to the
    // end of the process.
    for (int i = 0; records == 0 || i < records; ++i) {
        MyLogger::info(QStringLiteral("record %1").arg(i));
    }
}

class ChildProcess {
public:
    ChildProcess(const fs::path& dataHome, int records) {
        // Starts from the parent's environment, so the child finds its libraries and settings, and
        // replaces just the data directory and the record count.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(dataHome.string()));
        environment.insert(QStringLiteral("LOGGER_CHILD_RECORDS"), QString::number(records));
        m_process.setProcessEnvironment(environment);
        // The child prints each record as well; sent to the null device, that output need not be
        // collected by the parent.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        // Starts this same test executable again, with a filter that selects the one test meant
        // for the child.
        m_process.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=LogStoreChild.LogsAndEnds")});
        m_process.waitForStarted();
    }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

// Opens the child's file directly, without the process-wide database, so it is to be called once
// the child has ended.
std::vector<std::string> textsIn(const fs::path& file) {
    DocumentDatabase database = DocumentDatabase::open(file, "timeInMillis");
    std::vector<std::string> texts;
    std::int64_t expectedKey = 1;
    for (const auto& record : database.find("my_logger", {})) {
        // Keys must run 1, 2, 3 without a gap; a lost record in the middle would show here even if
        // the count looked plausible.
        EXPECT_EQ(record.key, expectedKey++);
        texts.push_back(record.value.at("text").get<std::string>());
    }
    return texts;
}

TEST(LogStoreProcess, EndingTheProcessWritesEveryQueuedRecordFirst) {
    QTemporaryDir dataHome;
    ChildProcess child(dataHome.path().toStdString(), 3000);
    ASSERT_TRUE(child.process().waitForFinished(60'000));
    // The exit code shows that the child ended normally, so the records below were written on the
    // regular way out.
    ASSERT_EQ(child.process().exitCode(), 0) << child.process().readAllStandardError().toStdString();

    const std::vector<std::string> texts =
        textsIn(fs::path(dataHome.path().toStdString()) / "org.velumi.Connect" / "my_logger.db");
    ASSERT_EQ(texts.size(), 3000u);
    // The child counts from 0, so the last of 3000 records is number 2999.
    EXPECT_EQ(texts.back(), "record 2999");
}

TEST(LogStoreProcess, AKillWhileWritingLosesNothingThatWasWritten) {
    QTemporaryDir dataHome;
    const fs::path file = fs::path(dataHome.path().toStdString()) / "org.velumi.Connect" / "my_logger.db";
    ChildProcess child(dataHome.path().toStdString(), 0);
    ASSERT_TRUE(test::waitUntil([&] {
        std::error_code ignored;
        // For a file that does not exist yet, file_size returns uintmax_t(-1), which is also
        // greater than 200,000; the second comparison keeps that from ending the wait.
        return fs::file_size(file, ignored) > 200'000 && fs::file_size(file, ignored) != std::uintmax_t(-1);
    }));
    ::kill(static_cast<pid_t>(child.process().processId()), SIGKILL);
    // Waits until the child is really gone, so that the file no longer grows while it is read.
    child.process().waitForFinished();

    // Every line the child wrote is there, in order; at most a torn last one is gone.
    const std::vector<std::string> texts = textsIn(file);
    // Makes sure the loop below has something to check; with more than 200,000 bytes written, over
    // 100 records are there unless a line takes about 2,000 bytes.
    ASSERT_GT(texts.size(), 100u);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(texts[i], "record " + std::to_string(i));
    }
    const std::vector<std::string> lines = fileLines(file);
    // Header plus records. The file is read after textsIn has opened it as a database, so a torn
    // last line must by then be gone from the file itself and not merely skipped.
    EXPECT_EQ(lines.size(), texts.size() + 1);
}

} // namespace

TEST(LogThrottleTest, EachMessageAtMostOncePerInterval) {
    using namespace std::chrono_literals;
    auto now = std::chrono::steady_clock::time_point{} + 1h;
    // The clock lambda holds now by reference, so adding to now in the loop moves the throttle's
    // time without any waiting.
    LogThrottle throttle(1min, [&] { return now; });
    struct Step {
        std::chrono::seconds after; // since the step before
        const char* message;
        bool logged;
    };
    // For "refused" the times are 0 s logged, 59 s not, 60 s logged, 119 s not, 120 s logged. A
    // full interval is enough, and a suppressed call does not restart it, or the one at 60 s would
    // be held back by that at 59 s. "other" has an interval of its own.
    const Step steps[] = {
        {0s, "refused", true},    {0s, "refused", false}, {0s, "other", true},     {59s, "refused", false},
        {1s, "refused", true},    {0s, "other", true},    {59s, "refused", false}, {1s, "refused", true},
        {3600s, "refused", true}, {0s, "refused", false},
    };
    for (const auto& step : steps) {
        now += step.after;
        SCOPED_TRACE(step.message);
        // info() tells whether the message was logged, so the test needs neither the store nor the
        // printed output.
        EXPECT_EQ(throttle.info(QString::fromLatin1(step.message)), step.logged);
    }
}
