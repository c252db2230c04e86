// The database file: its line layout, last line wins, compaction and its thresholds, recovery of the
// temporary file, undecodable and torn lines, failed writes, and the lock against a second process.

#include "my_logger/core/DocumentDatabase.h"

#include <QTemporaryDir>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Criterion = DocumentDatabase::Criterion;
using Comparison = Criterion::Comparison;

constexpr const char* header = R"({"version":1,"velumiStore":1})";

std::string recordLine(std::int64_t key, std::int64_t time, const std::string& text = "x") {
    return R"({"key":)" + std::to_string(key) + R"(,"store":"my_logger","value":{"text":")" + text +
           R"(","timeInMillis":)" + std::to_string(time) + "}}";
}

std::string deletionLine(std::int64_t key) {
    return R"({"key":)" + std::to_string(key) + R"(,"deleted":true,"store":"my_logger"})";
}

class DatabaseFile : public ::testing::Test {
protected:
    fs::path file() const { return fs::path(m_directory.path().toStdString()) / "my_logger.db"; }
    fs::path temporary() const { return fs::path(m_directory.path().toStdString()) / "~my_logger.db"; }

    static void writeFile(const fs::path& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string readFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> result;
        std::istringstream in(readFile(file()));
        for (std::string line; std::getline(in, line);) {
            result.push_back(line);
        }
        return result;
    }

    DocumentDatabase open() {
        return DocumentDatabase::open(file(), "timeInMillis",
                                      [this](const std::string& problem) { m_problems.push_back(problem); });
    }

    static std::vector<std::int64_t> keysOf(const std::vector<DocumentDatabase::Record>& records) {
        std::vector<std::int64_t> keys;
        for (const auto& record : records) {
            keys.push_back(record.key);
        }
        return keys;
    }
    static std::vector<std::int64_t> allKeys(DocumentDatabase& database) {
        return keysOf(database.find("my_logger", {}));
    }

    QTemporaryDir m_directory;
    std::vector<std::string> m_problems;
};

TEST_F(DatabaseFile, NewFileHasHeaderThenOneRecordLinePerWrite) {
    DocumentDatabase database = open();
    EXPECT_EQ(readFile(file()), std::string(header) + "\n");

    EXPECT_EQ(database.add("my_logger", Json{{"text", "a"}, {"timeInMillis", 5}}), 1);
    EXPECT_EQ(database.addAll("my_logger", std::vector<Json>{Json{{"text", "b"}}, Json{{"text", "c"}}}),
              (std::vector<std::int64_t>{2, 3}));
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           header,
                           R"({"key":1,"store":"my_logger","value":{"text":"a","timeInMillis":5}})",
                           R"({"key":2,"store":"my_logger","value":{"text":"b"}})",
                           R"({"key":3,"store":"my_logger","value":{"text":"c"}})",
                       }));
    EXPECT_EQ(database.version(), 1);
}

TEST_F(DatabaseFile, LastLineForAKeyWinsAndDeletionLinesRemove) {
    writeFile(file(), std::string(header) + "\n" + recordLine(1, 10, "old") + "\n" + recordLine(2, 20) +
                          "\n" + recordLine(1, 30, "new") + "\n" + deletionLine(2) + "\n" + recordLine(3, 5) +
                          "\n");
    const std::string before = readFile(file());
    DocumentDatabase database = open();

    const auto records = database.find("my_logger", {});
    ASSERT_EQ(keysOf(records), (std::vector<std::int64_t>{3, 1}));
    EXPECT_EQ(records[1].value["text"], "new");
    const auto statistics = database.statistics();
    EXPECT_EQ(statistics.lines, 6u);
    EXPECT_EQ(statistics.obsoleteLines, 2u);
    EXPECT_EQ(readFile(file()), before); // too little waste to rewrite
    EXPECT_EQ(database.add("my_logger", Json::object()), 4);
}

TEST_F(DatabaseFile, CompactsAtOpeningOnlyWhenMoreThanFiveAndMoreThanAFifthOfTheLinesAreObsolete) {
    struct Case {
        int records;
        int deletions;
        bool compacts;
    };
    const Case cases[] = {
        {10, 5, false}, // 5 obsolete: not more than 5
        {10, 6, true},  // 6 of 17 lines
        {23, 6, false}, // 6 of 30 lines: exactly a fifth
        {22, 6, true},  // 6 of 29 lines
        {30, 6, false},
    };
    for (const Case& c : cases) {
        std::string content = std::string(header) + "\n";
        for (int key = 1; key <= c.records; ++key) {
            content += recordLine(key, key) + "\n";
        }
        for (int key = 1; key <= c.deletions; ++key) {
            content += deletionLine(key) + "\n";
        }
        writeFile(file(), content);
        {
            DocumentDatabase database = open();
            const auto live = static_cast<std::size_t>(c.records - c.deletions);
            EXPECT_EQ(database.find("my_logger", {}).size(), live);
            if (c.compacts) {
                EXPECT_EQ(lines().size(), 1 + live) << c.records << "/" << c.deletions;
                EXPECT_EQ(lines().at(1), recordLine(c.deletions + 1, c.deletions + 1));
                EXPECT_EQ(database.statistics().obsoleteLines, 0u);
            } else {
                EXPECT_EQ(readFile(file()), content) << c.records << "/" << c.deletions;
            }
        }
        fs::remove(file());
    }
}

TEST_F(DatabaseFile, ManyDeletionsShrinkTheFileBackToHeaderAndLiveRecords) {
    DocumentDatabase database = open();
    std::vector<Json> values;
    for (int i = 1; i <= 10; ++i) {
        values.push_back(Json{{"n", i}, {"timeInMillis", i * 100}});
    }
    database.addAll("my_logger", values);

    const Criterion belowSeven[] = {{Comparison::lessThan, 700}};
    EXPECT_EQ(database.remove("my_logger", belowSeven), 6u);
    EXPECT_EQ(lines().size(), 5u); // header and the four live records
    EXPECT_EQ(allKeys(database), (std::vector<std::int64_t>{7, 8, 9, 10}));
    EXPECT_EQ(database.add("my_logger", Json{{"timeInMillis", 1}}), 11); // keys are never handed out twice
    database.add("my_logger", Json{{"timeInMillis", 2}});

    EXPECT_EQ(database.remove("my_logger", {}), 6u);
    EXPECT_EQ(lines(), std::vector<std::string>{header});
}

TEST_F(DatabaseFile, FindFiltersByBoundsAndOrdersByTimeThenKey) {
    writeFile(file(), std::string(header) + "\n" + recordLine(1, 300) + "\n" + recordLine(2, 100) + "\n" +
                          R"({"key":3,"store":"my_logger","value":{"text":"no time"}})" + "\n" +
                          recordLine(4, 300) + "\n" + recordLine(5, 200) + "\n" +
                          R"({"key":6,"store":"my_logger","value":{"timeInMillis":"250"}})" + "\n" +
                          R"({"key":7,"store":"other","value":{"timeInMillis":150}})" + "\n");
    DocumentDatabase database = open();
    EXPECT_EQ(allKeys(database), (std::vector<std::int64_t>{3, 6, 2, 5, 1, 4}));
    const Criterion between[] = {{Comparison::greaterThan, 100}, {Comparison::lessThan, 300}};
    EXPECT_EQ(keysOf(database.find("my_logger", between)), (std::vector<std::int64_t>{5}));
    const Criterion after[] = {{Comparison::greaterThan, 199}};
    EXPECT_EQ(keysOf(database.find("my_logger", after)), (std::vector<std::int64_t>{5, 1, 4}));
    EXPECT_EQ(keysOf(database.find("other", {})), (std::vector<std::int64_t>{7}));
    EXPECT_TRUE(database.find("missing", {}).empty());
}

TEST_F(DatabaseFile, RecordsOfOtherStoresSurviveCompaction) {
    std::string content =
        std::string(header) + "\n" + R"({"key":1,"store":"other","value":{"keep":true}})" + "\n";
    for (int key = 1; key <= 8; ++key) {
        content += recordLine(key, key) + "\n" + deletionLine(key) + "\n";
    }
    writeFile(file(), content);
    DocumentDatabase database = open();
    EXPECT_EQ(lines(),
              (std::vector<std::string>{header, R"({"key":1,"store":"other","value":{"keep":true}})"}));
    EXPECT_EQ(database.find("other", {}).at(0).value, Json({{"keep", true}}));
}

TEST_F(DatabaseFile, MovesTheTemporaryFileIntoPlaceWhenTheFileIsMissing) {
    writeFile(temporary(), std::string(header) + "\n" + recordLine(1, 1) + "\n" + recordLine(2, 2) + "\n");
    DocumentDatabase database = open();
    EXPECT_FALSE(fs::exists(temporary()));
    EXPECT_EQ(allKeys(database), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(lines().size(), 3u);
}

TEST_F(DatabaseFile, DropsATemporaryFileLeftNextToTheFile) {
    writeFile(file(), std::string(header) + "\n" + recordLine(1, 1) + "\n");
    writeFile(temporary(), std::string(header) + "\n" + recordLine(1, 1) + "\n" + recordLine(2, 2));
    DocumentDatabase database = open();
    EXPECT_FALSE(fs::exists(temporary()));
    EXPECT_EQ(allKeys(database), (std::vector<std::int64_t>{1}));
}

TEST_F(DatabaseFile, SkipsUndecodableLinesAndRewritesWithoutThem) {
    const std::string torn = recordLine(3, 3).substr(0, 30);
    const std::string cases[] = {
        // a last line cut short by a kill
        std::string(header) + "\n" + recordLine(1, 1) + "\n" + recordLine(2, 2) + "\n" + torn,
        // garbage and a blank line in the middle, a second header, a record without store
        std::string(header) + "\n" + recordLine(1, 1) + "\n\xff\xfe garbage\n\n" + header + "\n" +
            R"({"key":9,"value":{}})" + "\n" + recordLine(2, 2) + "\n",
        // no header at all
        recordLine(1, 1) + "\n" + recordLine(2, 2) + "\n",
        // a key that is no 64-bit integer
        std::string(header) + "\n" + recordLine(1, 1) + "\n" +
            R"({"key":18446744073709551615,"store":"my_logger","value":{}})" + "\n" + recordLine(2, 2) + "\n",
    };
    for (const std::string& content : cases) {
        writeFile(file(), content);
        {
            DocumentDatabase database = open();
            EXPECT_EQ(allKeys(database), (std::vector<std::int64_t>{1, 2})) << content;
            EXPECT_EQ(lines(), (std::vector<std::string>{header, recordLine(1, 1), recordLine(2, 2)}))
                << content;
            EXPECT_EQ(database.add("my_logger", Json::object()), 3);
        }
        fs::remove(file());
    }
    EXPECT_TRUE(m_problems.empty());
}

// A file of several of opening's read blocks, each read in parts: damaged lines, a superseded key,
// a deletion and a line longer than a block wherever they fall, read as in a small file.
TEST_F(DatabaseFile, LargeFileReadsAsASmallOne) {
    const std::string padding(200, 'p');
    std::string content = std::string(header) + "\n";
    std::vector<std::int64_t> expected;
    std::int64_t key = 0;
    const auto records = [&](int count) {
        for (int i = 0; i < count; ++i) {
            ++key;
            content += recordLine(key, key, padding) + "\n";
            expected.push_back(key);
        }
    };
    records(30'000);
    content += "\xff\xfe garbage\n" + recordLine(7, 7, "again") + "\n" + deletionLine(8) + "\n";
    std::erase(expected, 8);
    records(10'000);
    ++key;
    content += recordLine(key, key, std::string(9 << 20, 'l')) + "\n";
    expected.push_back(key);
    records(20'000);
    content += "{\"key\":1,\"store\":\"my_logger\"\n"; // torn, then written on
    records(5'000);
    content += recordLine(key + 1, key + 1).substr(0, 40); // torn at the end
    writeFile(file(), content);

    const std::vector<std::int64_t> keys = [&] {
        DocumentDatabase database = open();
        const auto found = database.find("my_logger", {});
        EXPECT_EQ(found.at(6).value["text"], "again");
        return keysOf(found);
    }();
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(lines().size(), 1 + expected.size()) << "the damaged and superseded lines are gone";
    EXPECT_TRUE(m_problems.empty());
}

// Opening reads a record line's order member without parsing the document; what it finds must be what
// a JSON parser reads, whatever else the document holds.
TEST_F(DatabaseFile, OpeningFindsTheOrderMemberAsAParserReadsIt) {
    constexpr std::int64_t none = INT64_MIN + 1; // stands for "no order"
    const struct {
        const char* value;
        std::int64_t order;
    } cases[] = {
        {R"({"text":"a","timeInMillis":5})", 5},
        {R"({"timeInMillis":-5,"text":"a"})", -5},
        {R"({"timeInMillis":123456789})", 123456789},
        {R"({"timeInMillis":12345678901234567})", 12345678901234567},
        {R"({"timeInMillis":9223372036854775807})", INT64_MAX},
        {R"({"timeInMillis":-9223372036854775808})", INT64_MIN},
        {R"({"timeInMillis":9223372036854775808})", none},
        {R"({"timeInMillis":5.0})", none},
        {R"({"timeInMillis":1e3})", none},
        {R"({"timeInMillis":"5"})", none},
        {R"({"timeInMillis":9,"timeInMillis":5})", 5}, // the last one counts
        {R"({"timeInMillis":5,"timeInMillis":null})", none},
        {R"({"meta":{"timeInMillis":9},"timeInMillis":5})", 5}, // only the value's own members
        {R"({"meta":[{"timeInMillis":9}]})", none},
        {R"({"text":"\"timeInMillis\":9","timeInMillis":5})", 5}, // inside a string
        {R"({"text":"\"timeInMillis\":9"})", none},
        {R"({"name":"timeInMillis","timeInMillis":5})", 5},
        {R"({"text":"[{ }]","timeInMillis":5})", 5},
        {R"({"time\u0049nMillis":5})", 5}, // an escaped name
        {R"({"timeInMillis" : 5})", 5},
        {R"({"timeInMillis":	5})", 5},
        {R"({ "timeInMillis":5 })", 5},
    };
    const auto found = [](DocumentDatabase& database, Comparison comparison, std::int64_t bound) {
        const Criterion criteria[] = {{comparison, bound}};
        return !database.find("my_logger", criteria).empty();
    };
    for (const auto& item : cases) {
        writeFile(file(), std::string(header) + "\n" + R"({"key":1,"store":"my_logger","value":)" +
                              item.value + "}\n");
        {
            DocumentDatabase database = open();
            ASSERT_EQ(allKeys(database), (std::vector<std::int64_t>{1})) << item.value;
            const bool ordered = found(database, Comparison::greaterThan, INT64_MIN) ||
                                 found(database, Comparison::lessThan, INT64_MAX);
            if (item.order == none) {
                EXPECT_FALSE(ordered) << item.value;
            } else {
                EXPECT_TRUE(ordered) << item.value;
                EXPECT_FALSE(found(database, Comparison::greaterThan, item.order)) << item.value;
                EXPECT_FALSE(found(database, Comparison::lessThan, item.order)) << item.value;
            }
        }
        fs::remove(file());
    }
    EXPECT_TRUE(m_problems.empty());
}

// Opening reads only the shape of a record line; a document damaged within that shape shows when it is
// read: it is skipped and reported once, the records around it stay, and the next rewrite leaves it out.
TEST_F(DatabaseFile, ARecordDamagedWithinItsShapeIsSkippedWhenRead) {
    const std::string damaged[] = {
        R"({"key":2,"store":"my_logger","value":{"text":")"
        "\xff\xfe"
        R"(","timeInMillis":2}})", // no UTF-8
        R"({"key":3,"store":"my_logger","value":{"text":tru,"timeInMillis":3}})",
        R"({"key":4,"store":"my_logger","value":{"text":"x","timeInMillis":4,}})",
        R"({"key":5,"store":"my_logger","value":{"text":"x}})", // a string never closed
        R"({"key":6,"store":"my_logger","value":{"text":"\q","timeInMillis":6}})",
        R"({"key":7,"store":"my_logger","value":{"count":01,"timeInMillis":7}})",
    };
    std::string content = std::string(header) + "\n" + recordLine(1, 1) + "\n";
    for (const std::string& line : damaged) {
        content += line + "\n";
    }
    content += recordLine(8, 8) + "\n";
    writeFile(file(), content);

    DocumentDatabase database = open();
    EXPECT_EQ(allKeys(database), (std::vector<std::int64_t>{1, 8}));
    ASSERT_EQ(m_problems.size(), std::size(damaged));
    for (std::size_t i = 0; i < m_problems.size(); ++i) {
        EXPECT_NE(m_problems[i].find("record " + std::to_string(i + 2) + " "), std::string::npos)
            << m_problems[i];
    }
    EXPECT_EQ(allKeys(database), (std::vector<std::int64_t>{1, 8}));
    EXPECT_EQ(m_problems.size(), std::size(damaged)) << "reported once";
    EXPECT_EQ(database.statistics().liveRecords, 2u);

    EXPECT_EQ(database.add("my_logger", Json{{"timeInMillis", 9}}), 9); // rewrites: 6 of 9 lines obsolete
    EXPECT_EQ(lines(),
              (std::vector<std::string>{header, recordLine(1, 1), recordLine(8, 8),
                                        R"({"key":9,"store":"my_logger","value":{"timeInMillis":9}})"}));
}

TEST_F(DatabaseFile, AppendsOnAFreshLineWhenATornLineCannotBeRewrittenAway) {
    writeFile(file(), std::string(header) + "\n" + recordLine(1, 1) + "\n" + recordLine(2, 2).substr(0, 20));
    fs::create_directory(temporary()); // blocks the rewrite
    {
        DocumentDatabase database = open();
        ASSERT_EQ(m_problems.size(), 1u);
        EXPECT_NE(m_problems[0].find("cannot rewrite"), std::string::npos) << m_problems[0];
        EXPECT_EQ(database.add("my_logger", Json{{"timeInMillis", 7}}), 2);
    }
    fs::remove(temporary());
    DocumentDatabase database = open();
    EXPECT_EQ(allKeys(database), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(lines().size(), 3u);
}

TEST_F(DatabaseFile, AFailedWriteLeavesNoPartialLineBehind) {
    DocumentDatabase database = open();
    database.add("my_logger", Json{{"timeInMillis", 1}});
    const std::string before = readFile(file());

    // Let the file grow by a few bytes only, so that the next write stops halfway.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &previous);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = before.size() + 10;
    setrlimit(RLIMIT_FSIZE, &small);
    EXPECT_THROW(database.add("my_logger", Json{{"text", std::string(100, 'x')}}), std::system_error);
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_EQ(readFile(file()), before);
    EXPECT_EQ(database.add("my_logger", Json{{"timeInMillis", 3}}), 2);
    DocumentDatabase::Statistics statistics = database.statistics();
    EXPECT_EQ(statistics.lines, 3u);
    EXPECT_EQ(statistics.fileSize, fs::file_size(file()));
}

TEST_F(DatabaseFile, RefusesNewKeysBeyondTheLargestInteger) {
    writeFile(file(), std::string(header) + "\n" +
                          R"({"key":9223372036854775807,"store":"my_logger","value":{}})" + "\n");
    DocumentDatabase database = open();
    const std::string before = readFile(file());
    EXPECT_THROW(database.add("my_logger", Json::object()), std::overflow_error);
    EXPECT_EQ(readFile(file()), before);
}

TEST_F(DatabaseFile, OneOwnerAtATime) {
    DocumentDatabase first = open();
    try {
        open();
        FAIL() << "opened twice";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("in use by another process"), std::string::npos)
            << error.what();
    }
}

TEST_F(DatabaseFile, KeepsTheLockAcrossCompaction) {
    DocumentDatabase database = open();
    for (int i = 0; i < 10; ++i) {
        database.add("my_logger", Json{{"timeInMillis", i}});
    }
    EXPECT_EQ(database.remove("my_logger", {}), 10u); // rewrites the file
    EXPECT_EQ(lines().size(), 1u);
    EXPECT_THROW(open(), std::runtime_error);
}

TEST_F(DatabaseFile, TextSurvivesTheRoundTrip) {
    const Json value = {{"text", "Zeile 1\nZeile 2 \"Grüße\" \t ✓ \u0001"}, {"timeInMillis", 1}};
    {
        DocumentDatabase database = open();
        database.add("my_logger", value);
        EXPECT_EQ(lines().size(), 2u); // line breaks inside values are escaped
    }
    DocumentDatabase database = open();
    EXPECT_EQ(database.find("my_logger", {}).at(0).value, value);
}

} // namespace
