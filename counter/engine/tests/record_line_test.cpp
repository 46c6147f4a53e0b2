#include "record/record_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "runtime/engine_globals.h"
#include "runtime/numbered_files.h"
#include "shared/scramble.h"

extern char** environ;

namespace zov {
namespace {

namespace fs = std::filesystem;

// A repeatable pick of 0 to n - 1, for tests over many made-up lines.
auto SeededPick(std::uint32_t seed) {
    return [seed](std::uint32_t n) mutable {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
}

struct RecordLineTest : testing::EngineTest {
    fs::path dir;

    void SetUp() override {
        EngineTest::SetUp();
        char pattern[] = "/tmp/zov-record-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        G().PathSeparator = "/";
    }
    void TearDown() override {
        fs::remove_all(dir);
        EngineTest::TearDown();
    }

    Str Path(const char* name) const { return (dir / name).string(); }

    static Str Slurp(const Str& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Spit(const Str& path, const Str& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    static std::int32_t Open(const Str& path, std::int32_t mode) {
        Str name = path;
        std::int32_t number = 0, status = 0;
        FileOpen(name, mode, number, status);
        EXPECT_EQ(status, 0) << path;
        return number;
    }

    // Writes the current record to a new file and returns the file's bytes.
    Str WriteToFile(const Str& path, std::int32_t extension, std::int32_t scramble) {
        std::int32_t number = Open(path, kOpenWrite);
        WriteRecord(number, extension, scramble);
        FileClose(number);
        return Slurp(path);
    }

    static void SetRecord(const Str& code, const std::vector<Str>& fields) {
        auto& g = G();
        g.WorkString = code;
        for (auto& f : g.FieldValueArray) f.clear();
        for (std::size_t i = 0; i < fields.size(); ++i) g.FieldValueArray[i] = fields[i];
    }

    static void ReadFromWorkString(const Str& line, std::int32_t mode = 0) {
        G().WorkString = line;
        std::int32_t zero = 0;
        ReadRecord(zero, mode);
    }
};

// The main line the writer makes of a code and fields 0 to 20.
Str MainLine(const Str& code, const std::vector<Str>& fields) {
    Str line = "\"" + code;
    for (std::size_t i = 0; i < 21; ++i) line += "\",\"" + (i < fields.size() ? fields[i] : Str());
    return line + "\"";
}

TEST_F(RecordLineTest, ReadsRequestTextsFromWorkString) {
    struct Case {
        const char* line;
        const char* code;
        std::vector<Str> fields;
    } cases[] = {
        {R"("CA","","1.00")", "CA", {"", "1.00"}},
        {"SA,1,2", "SA", {"1", "2"}},
        {"", "", {}},
        {R"("SA","a b","c,d"  )", "SA", {"a b", "c,d"}},  // trailing blanks after the last quote
        {R"("SA","x","last value)", "SA", {"x", "last value"}},  // no closing quote
        {R"("SA","","")", "SA", {"", ""}},
    };
    for (const auto& c : cases) {
        auto& g = G();
        for (auto& f : g.FieldValueArray) f = "stale";
        ReadFromWorkString(c.line);
        EXPECT_EQ(g.WorkString, c.code) << c.line;
        for (std::size_t i = 0; i < 27; ++i)
            EXPECT_EQ(g.FieldValueArray[i], i < c.fields.size() ? c.fields[i] : "")
                << c.line << " field " << i;
    }
}

TEST_F(RecordLineTest, ReadsAtMost28Items) {
    Str line = "\"K";
    for (int i = 0; i < 35; ++i) line += "\",\"v" + std::to_string(i);
    ReadFromWorkString(line + "\"");
    EXPECT_EQ(G().WorkString, "K");
    EXPECT_EQ(G().FieldValueArray[0], "v0");
    EXPECT_EQ(G().FieldValueArray[26], "v26");
}

// A record handed over as its two lines joined by a comma is read as any line would be read,
// whether or not it is in the writer's form (which is cut at its separators alone).
TEST_F(RecordLineTest, JoinedRecordLinesReadAsAnyLine) {
    const Str second = R"("12-26-2026","10:00:00","AUTH 1","A100","","000001")";
    Str extra = second.substr(0, second.size() - 1) + R"(","more")";
    const std::vector<Str> fields = {"4111", "1227", "1.00"};
    const Str main = MainLine("C1", fields);
    const Str cases[] = {
        main + "," + second,                                // the writer's form
        main + "," + extra,                                 // one value too many
        main + "," + R"("12-26-2026","10:00:00")",          // too few
        main + "," + second + "  ",                         // blanks after the last quote
        main + "," + R"("12-26","10"x"00","A","","","1")",  // a quote inside a value
        main + "," + R"("12-26","10:00","A)" + Str("\r") + R"(B","","","1")",
        R"(C1,4111,1227,1.00)",  // not quoted at all
    };
    auto& g = G();
    for (const Str& line : cases) {
        ReadFromWorkString(line);
        const Str code = g.WorkString;
        const auto expected = g.FieldValueArray;
        for (auto& f : g.FieldValueArray) f = "stale";
        ReadFromWorkString(line, kReadContinuation);
        EXPECT_EQ(code, g.WorkString) << line;
        for (std::size_t i = 0; i < 27; ++i)
            EXPECT_EQ(expected[i], g.FieldValueArray[i]) << line << " " << i;
        EXPECT_EQ(expected[23], g.ExtensionValue3) << line;
    }
}

// Lines near the writer's form, with values long enough to cross the reader's blocks and
// stray quotes, commas and line ends anywhere: each reads as the plain item-by-item reading does.
TEST_F(RecordLineTest, LinesNearTheWritersFormReadAsAnyLine) {
    auto next = SeededPick(12345);
    static const char kBytes[] = "ab19 ,\"\r\n";
    auto& g = G();
    for (int round = 0; round < 3000; ++round) {
        const std::uint32_t count = 26 + next(4);  // 28 is the writer's form
        Str line = "\"";
        for (std::uint32_t v = 0; v < count; ++v) {
            if (v > 0) line += "\",\"";
            const std::uint32_t length = next(4) == 0 ? next(40) : 0;
            for (std::uint32_t k = 0; k < length; ++k)
                line += next(30) == 0 ? kBytes[5 + next(4)] : kBytes[next(5)];
        }
        line += "\"";
        if (next(8) == 0)
            line.insert(next(static_cast<std::uint32_t>(line.size())), 1, kBytes[5 + next(4)]);
        ReadFromWorkString(line);
        const Str code = g.WorkString;
        const auto expected = g.FieldValueArray;
        for (auto& f : g.FieldValueArray) f = "stale";
        ReadFromWorkString(line, kReadContinuation);
        ASSERT_EQ(code, g.WorkString) << line;
        for (std::size_t i = 0; i < 27; ++i)
            ASSERT_EQ(expected[i], g.FieldValueArray[i]) << line << " " << i;
    }
}

TEST_F(RecordLineTest, WorkStringFormRoundTripsWithAndWithoutContinuation) {
    auto& g = G();
    std::vector<Str> fields;
    for (int i = 0; i < 21; ++i) fields.push_back(i % 3 ? std::to_string(i * 7) : Str());
    fields[5] = "12,5";
    SetRecord("SA", fields);
    std::int32_t memory = -1, extension = 0, scramble = 0;
    WriteRecord(memory, extension, scramble);
    EXPECT_EQ(g.WorkString, MainLine("SA", fields).substr(0, MainLine("SA", fields).size() - 1));
    ReadFromWorkString(g.WorkString);
    EXPECT_EQ(g.WorkString, "SA");
    for (std::size_t i = 0; i < 21; ++i) EXPECT_EQ(g.FieldValueArray[i], fields[i]) << i;

    g.ExtensionValue1 = "12-26-2026";
    g.ExtensionValue2 = "10:00:00";
    g.ExtensionValue3 = "APPROVED 123456 and more";
    g.ExtensionValue3Length = 15;
    g.ExtensionValue4 = "A~100";
    g.ExtensionValue6 = "17";
    extension = -1;
    WriteRecord(memory, extension, scramble);
    EXPECT_EQ(g.WorkString.back(), '"');
    g.ExtensionValue1.clear();
    g.ExtensionValue3.clear();
    ReadFromWorkString(g.WorkString, -1);
    EXPECT_EQ(g.WorkString, "SA");
    EXPECT_EQ(g.FieldValueArray[5], "12,5");
    EXPECT_EQ(g.ExtensionValue1, "12-26-2026");
    EXPECT_EQ(g.ExtensionValue3, "APPROVED 123456");
    EXPECT_EQ(g.ExtensionValue3Length, 15);
    EXPECT_EQ(g.ExtensionValue4, "A~100");
    EXPECT_EQ(g.ExtensionValue6, "17");
    EXPECT_EQ(g.FieldValueArray[21], "12-26-2026");
}

TEST_F(RecordLineTest, FileFormIsOneQuotedMainLineAndOneContinuationLine) {
    auto& g = G();
    SetRecord("SA", {"A", "", "B", "12,5"});
    g.ExtensionValue1 = "D";
    g.ExtensionValue2 = "T";
    g.ExtensionValue3 = "reply";
    g.ExtensionValue3Length = 3;
    g.ExtensionValue6 = "9";
    const Str bytes = WriteToFile(Path("a.000"), -1, 0);
    EXPECT_EQ(bytes, MainLine("SA", {"A", "", "B", "12,5"}) + "\r\n" +
                         R"("D","T","rep","","","9")" + "\r\n");

    std::int32_t number = Open(Path("a.000"), kOpenRead), mode = 0;
    for (auto& f : g.FieldValueArray) f = "stale";
    ReadRecord(number, mode);
    EXPECT_EQ(g.WorkString, "SA");
    EXPECT_EQ(g.FieldValueArray[3], "12,5");
    EXPECT_EQ(g.FieldValueArray[21], "");  // mode 0 reads the main line only
    ReadRecord(number, mode);              // the continuation line read as a line of its own
    EXPECT_EQ(g.WorkString, "D");
    EXPECT_EQ(g.FieldValueArray[4], "9");
    ReadRecord(number, mode);  // at the end: an empty record
    EXPECT_EQ(g.WorkString, "");
    EXPECT_EQ(g.FieldValueArray[4], "");
    FileClose(number);
}

// A data file as installations have it: two records of a main line and a continuation line, a
// scrambled card number, a hexadecimal binary field and a comma inside a value. The same file
// with LF line ends, as another program may leave it, reads the same and is written in CR LF.
TEST_F(RecordLineTest, GoldenDataFileReadsAndIsWrittenBackByteForByte) {
    auto& g = G();
    const Str golden = Slurp(ZOV_ENGINE_TESTDATA_DIR "/record/golden.000");
    ASSERT_NE(golden.find("\r\n"), Str::npos);
    Str lfOnly = golden;
    lfOnly.erase(std::remove(lfOnly.begin(), lfOnly.end(), '\r'), lfOnly.end());
    for (const Str& given : {golden, lfOnly}) {
        SCOPED_TRACE(given == golden ? "CR LF" : "LF");
        Spit(Path("golden.000"), given);
        std::int32_t in = Open(Path("golden.000"), kOpenRead);
        std::int32_t out = Open(Path("copy.000"), kOpenWrite);
        std::int32_t extension = -1, scramble = -1;

        std::int32_t mode = -1;
        ReadRecord(in, mode);
        EXPECT_EQ(g.WorkString, "CR");
        EXPECT_EQ(g.FieldValueArray[1], "ST 1, A");
        EXPECT_EQ(g.FieldValueArray[2], "4111111111111111");
        EXPECT_EQ(g.FieldValueArray[9], "CLERK 7");
        EXPECT_EQ(g.ExtensionValue3, "APPROVED 123456");
        EXPECT_EQ(g.ExtensionValue3Length, 15);
        EXPECT_EQ(g.ExtensionValue4, "A~100");
        EXPECT_EQ(g.ExtensionValue5, "\x01\xFFSIGNATURE");
        EXPECT_EQ(g.ExtensionValue6, "5");
        WriteRecord(out, extension, scramble);

        ReadRecord(in, mode);
        EXPECT_EQ(g.WorkString, "SA");
        EXPECT_EQ(g.FieldValueArray[0], "12,5");
        EXPECT_EQ(g.FieldValueArray[2], "5500");
        EXPECT_EQ(g.ExtensionValue1, "12-27-2026");
        EXPECT_EQ(g.ExtensionValue5, "Y");
        EXPECT_EQ(g.ExtensionValue6, "");
        WriteRecord(out, extension, scramble);
        FileClose(in);
        FileClose(out);
        EXPECT_EQ(Slurp(Path("copy.000")), golden);
    }
}

// A record copied as it was read is the writer's own bytes, and a line the writer would change
// is never copied so.
TEST_F(RecordLineTest, ARecordIsCopiedAsReadOnlyWhereTheWriterWouldGiveTheSameBytes) {
    const Str main = MainLine("C1", {"A", "4111111111111111", "1299", "1.00"});
    const Str second = "\"12-26-2026\",\"10:00:00\",\"APPROVED 1\",\"A\",\"\",\"7\"";
    Str scrambledWhole;
    std::int32_t wholeKey = 0;
    StrScrambleHex(scrambledWhole, wholeKey, main);
    struct Case {
        const char* what;
        Str lines;
        bool asRead;
    };
    const Case cases[] = {
        {"the writer's form", main + "\r\n" + second + "\r\n", true},
        {"line feeds only", main + "\n" + second + "\n", true},
        {"a value unquoted", "\"C1\",A,\"4111\"\r\n" + second + "\r\n", false},
        {"a space after a separator", main.substr(0, 5) + " " + main.substr(5) + "\r\n" + second,
         false},
        {"one value short", main.substr(0, main.size() - 4) + "\r\n" + second + "\r\n", false},
        {"a scrambled card field",
         MainLine("C1", {"A", "4111111111111111", "eE0102030405060708090A"}) + "\r\n" + second,
         false},
        {"a long binary value",
         main + "\r\n\"12-26-2026\",\"10:00:00\",\"R\",\"A\",\"0102030405060708090A0B\",\"7\"",
         false},
        {"a whole line scrambled", scrambledWhole + "\r\n" + second + "\r\n", false},
        {"no second line", main + "\r\n", false},
        {"more values than a record has", MainLine("C1", {"A"}) + ",\"X\"\r\n" + second, false},
        {"a second line of seven values", main + "\r\n" + second + ",\"8\"\r\n", false},
        {"a carriage return inside a value",
         MainLine("C1", {"A", "41111111\r1111111", "1299"}) + "\r\n" + second + "\r\n", false},
        {"a carriage return far into a long value",
         main + "\r\n\"12-26-2026\",\"10:00:00\",\"APPROVED 0123456789012\r3\",\"A\",\"\",\"7\"",
         false},
        {"long values",
         MainLine("C1", {"A", "4111111111111111111111111111111111", "1299"}) +
             "\r\n\"12-26-2026\",\"10:00:00\",\"APPROVED 0123456789012345678\",\"A\",\"\","
             "\"7\"\r\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spit(Path("in.000"), c.lines);
        std::int32_t in = Open(Path("in.000"), kOpenRead);
        std::int32_t mode = kReadContinuation;
        ReadRecord(in, mode);
        FileClose(in);
        const std::uint64_t read = RecordReadNumber();
        std::int32_t copy = Open(Path("copy.000"), kOpenWrite);
        const bool asRead = WriteRecordAsRead(copy, read);
        FileClose(copy);
        EXPECT_EQ(c.asRead, asRead);
        // The record is the one the line form gives, whichever way the lines were cut (a line
        // scrambled whole is read as its plain form).
        {
            const auto fields = G().FieldValueArray;
            const Str code = G().WorkString, reply = G().ExtensionValue3;
            Str joined = c.lines == cases[7].lines ? main + "\r\n" + second : c.lines;
            while (!joined.empty() && (joined.back() == '\n' || joined.back() == '\r'))
                joined.pop_back();
            const std::size_t end = joined.find('\n');
            if (end != Str::npos)
                joined = joined.substr(0, end - (joined[end - 1] == '\r' ? 1 : 0)) + "," +
                         joined.substr(end + 1);
            ReadFromWorkString(joined, kReadContinuation);
            EXPECT_EQ(code, G().WorkString);
            EXPECT_EQ(fields, G().FieldValueArray);
            EXPECT_EQ(reply, G().ExtensionValue3);
        }
        if (asRead) {
            EXPECT_EQ(WriteToFile(Path("written.000"), -1, 0), Slurp(Path("copy.000")));
        }
        // A later read of any kind ends what the earlier one kept.
        ReadFromWorkString(main);
        copy = Open(Path("copy.000"), kOpenWrite);
        EXPECT_FALSE(WriteRecordAsRead(copy, read));
        FileClose(copy);
    }
}

TEST_F(RecordLineTest, QuotesAndLineEndsInValuesCannotShiftLaterFields) {
    auto& g = G();
    SetRecord("S\"A", {"say \"hi\"", "two\r\nlines", "after"});
    g.ExtensionValue3 = "host \"reply\"\n";
    g.ExtensionValue3Length = 13;
    const Str bytes = WriteToFile(Path("q.000"), -1, 0);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 2);

    std::int32_t number = Open(Path("q.000"), kOpenRead), mode = -1;
    ReadRecord(number, mode);
    FileClose(number);
    EXPECT_EQ(g.WorkString, "S~A");
    EXPECT_EQ(g.FieldValueArray[0], "say ~hi~");
    EXPECT_EQ(g.FieldValueArray[1], "two~~lines");
    EXPECT_EQ(g.FieldValueArray[2], "after");
    EXPECT_EQ(g.ExtensionValue3, "host ~reply~~");

    std::int32_t memory = -1, extension = 0, scramble = 0;
    SetRecord("SA", {"a\"b", "c"});
    WriteRecord(memory, extension, scramble);
    ReadFromWorkString(g.WorkString);
    EXPECT_EQ(g.FieldValueArray[0], "a~b");
    EXPECT_EQ(g.FieldValueArray[1], "c");
}

TEST_F(RecordLineTest, CompareModeAnswersWithoutChangingTheRecord) {
    auto& g = G();
    SetRecord("SA", {"1", "2,5"});
    WriteToFile(Path("c.000"), 0, 0);
    struct Case {
        std::vector<Str> fields;
        std::int32_t expected;
    } cases[] = {{{"1", "2,5"}, -1}, {{"1", "2,6"}, 0}, {{"1", "2,5", "x"}, 0}};
    for (const auto& c : cases) {
        SetRecord("SA", c.fields);
        std::int32_t number = Open(Path("c.000"), kOpenRead), mode = 1;
        ReadRecord(number, mode);
        FileClose(number);
        EXPECT_EQ(mode, c.expected);
        EXPECT_EQ(g.WorkString, "SA");
        for (std::size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(g.FieldValueArray[i], c.fields[i]);
    }
    // Fields the line does not reach count as equal.
    SetRecord("SA", {"1"});
    Spit(Path("short.000"), "\"SA\",\"1\"\n");
    g.FieldValueArray[5] = "beyond";
    std::int32_t number = Open(Path("short.000"), kOpenRead), mode = 1;
    ReadRecord(number, mode);
    FileClose(number);
    EXPECT_EQ(mode, -1);
    EXPECT_EQ(g.FieldValueArray[5], "beyond");
}

TEST_F(RecordLineTest, LongCardFieldsOfCreditAndDebitRecordsAreStoredScrambled) {
    auto& g = G();
    const Str card = "4111111111111111";
    SetRecord("CR", {"", "", card, "1234567890", "rest"});
    g.ExtensionValue6 = "5";
    const Str bytes = WriteToFile(Path("s.000"), -1, -1);
    const Str first = bytes.substr(0, bytes.find('\n'));
    const auto at = first.find("\"eE");
    ASSERT_NE(at, Str::npos) << first;
    const Str stored = first.substr(at + 3, 32);
    EXPECT_EQ(stored.find_first_not_of("0123456789ABCDEF"), Str::npos) << stored;
    EXPECT_EQ(first.substr(at + 35, 16), "\",\"1234567890\",\"");  // 10 characters stay plain
    EXPECT_EQ(first.find(card), Str::npos);

    std::int32_t number = Open(Path("s.000"), kOpenRead), mode = -1;
    SetRecord("", {});
    g.ExtensionValue6.clear();
    ReadRecord(number, mode);
    FileClose(number);
    EXPECT_EQ(g.WorkString, "CR");
    EXPECT_EQ(g.FieldValueArray[2], card);
    EXPECT_EQ(g.FieldValueArray[3], "1234567890");
    EXPECT_EQ(g.FieldValueArray[4], "rest");

    number = Open(Path("s.000"), kOpenRead);
    mode = 0;
    ReadRecord(number, mode);
    FileClose(number);
    EXPECT_EQ(g.FieldValueArray[2], "eE" + stored);

    // 11 characters are scrambled; other record kinds and writes without both flags are not.
    struct Case {
        const char* code;
        Str field;
        std::int32_t extension, scramble;
        bool scrambled;
    } cases[] = {{"DB", "12345678901", -1, -1, true},
                 {"SA", card, -1, -1, false},
                 {"CR", card, 0, -1, false},
                 {"CR", card, -1, 0, false}};
    for (const auto& c : cases) {
        SetRecord(c.code, {"", "", c.field});
        const Str written = WriteToFile(Path("k.000"), c.extension, c.scramble);
        EXPECT_EQ(written.find("\"eE") != Str::npos, c.scrambled) << c.code << " " << c.field;
        EXPECT_EQ(written.find(c.field) == Str::npos, c.scrambled) << c.code;
    }
}

TEST_F(RecordLineTest, ScrambledFieldsUseTheRecordKeyAndTheFieldIndex) {
    auto& g = G();
    const Str value = "5500000000000004";
    SetRecord("CR", {"", "", value, value});
    g.ExtensionValue6 = "40";
    std::int32_t memory = -1, extension = -1, scramble = -1;
    WriteRecord(memory, extension, scramble);
    Str expected2, expected3;
    std::int32_t key2 = 42, key3 = 43;
    StrScrambleHex(expected2, key2, value);
    StrScrambleHex(expected3, key3, value);
    EXPECT_NE(g.WorkString.find("\"eE" + expected2 + "\",\"eE" + expected3 + "\""), Str::npos);
    ReadFromWorkString(g.WorkString, -1);
    EXPECT_EQ(g.FieldValueArray[2], value);
    EXPECT_EQ(g.FieldValueArray[3], value);

    // A key at the 32-bit limit still gives each field its own key, and reads back.
    for (const char* key : {"2147483647", "99999999999"}) {
        SetRecord("CR", {"", "", value, value});
        g.ExtensionValue6 = key;
        WriteRecord(memory, extension, scramble);
        const Str line = g.WorkString;
        const auto at = line.find("\"eE");
        ASSERT_NE(at, Str::npos) << line;
        EXPECT_NE(line.substr(at + 3, 32), line.substr(at + 40, 32)) << line;
        ReadFromWorkString(line, -1);
        EXPECT_EQ(g.FieldValueArray[2], value) << key;
        EXPECT_EQ(g.FieldValueArray[3], value) << key;
    }
}

TEST_F(RecordLineTest, LongBinaryFieldTravelsAsUpperCaseHexadecimal) {
    auto& g = G();
    Str binary = "\x01\xFF";
    binary += Str("\0\"\r\n,~ab\x7f\x80", 10);
    SetRecord("CR", {"x"});
    g.ExtensionValue5 = binary;
    const Str bytes = WriteToFile(Path("b.000"), -1, 0);
    const Str second = bytes.substr(bytes.find('\n') + 1);
    EXPECT_EQ(second, "\"\",\"\",\"\",\"\",\"01FF00220D0A2C7E61627F80\",\"\"\r\n");

    g.ExtensionValue5.clear();
    std::int32_t number = Open(Path("b.000"), kOpenRead), mode = -1;
    ReadRecord(number, mode);
    FileClose(number);
    EXPECT_EQ(g.ExtensionValue5, binary);
    EXPECT_EQ(g.FieldValueArray[25], "01FF00220D0A2C7E61627F80");

    // Short values are written as they stand and come back as they were.
    g.ExtensionValue5 = "Y";
    WriteToFile(Path("b.000"), -1, 0);
    g.ExtensionValue5.clear();
    number = Open(Path("b.000"), kOpenRead);
    ReadRecord(number, mode);
    FileClose(number);
    EXPECT_EQ(g.ExtensionValue5, "Y");

    // Device type 4 keeps every binary value plain.
    g.DeviceType = 4;
    g.ExtensionValue5 = "SIGNATURE-DATA";
    const Str plain = WriteToFile(Path("b.000"), -1, 0);
    EXPECT_NE(plain.find("\"SIGNATURE-DATA\""), Str::npos);
    g.ExtensionValue5.clear();
    number = Open(Path("b.000"), kOpenRead);
    ReadRecord(number, mode);
    FileClose(number);
    EXPECT_EQ(g.ExtensionValue5, "SIGNATURE-DATA");
}

TEST_F(RecordLineTest, BinaryHexReadsDigitPairsAsFarAsTheyAreHexadecimal) {
    auto& g = G();
    Str line = "\"SA";
    for (int i = 0; i < 21; ++i) line += "\",\"";
    ReadFromWorkString(line + R"(","d","t","r","f","414GG1414243F","k")", -1);
    EXPECT_EQ(g.ExtensionValue1, "d");
    EXPECT_EQ(g.ExtensionValue6, "k");
    EXPECT_EQ(g.ExtensionValue5, Str("A\x04\0ABC", 6));  // "4G" is 4, "G1" 0, the odd "F" dropped
}

TEST_F(RecordLineTest, NoWriteModeWritesNothingToFilesButStillComposesAnswers) {
    auto& g = G();
    g.NoWriteMode = 1;
    SetRecord("SA", {"1"});
    EXPECT_EQ(WriteToFile(Path("n.000"), -1, 0), "");
    std::int32_t memory = -1, extension = 0, scramble = 0;
    WriteRecord(memory, extension, scramble);
    EXPECT_EQ(g.WorkString.substr(0, 10), "\"SA\",\"1\",\"");
}

TEST_F(RecordLineTest, ScrambledWholeLinesAreUnscrambledBeforeParsing) {
    auto& g = G();
    const Str plain = R"("ST","1","2")";
    Str scrambled;
    std::int32_t key = 0;
    StrScrambleHex(scrambled, key, plain);
    Spit(Path("w.000"), scrambled + "\n" + plain + "\n");
    std::int32_t number = Open(Path("w.000"), kOpenRead), mode = 0;
    ReadRecord(number, mode);
    EXPECT_EQ(g.WorkString, "ST");
    EXPECT_EQ(g.FieldValueArray[1], "2");
    g.WorkString.clear();
    ReadRecord(number, mode);
    EXPECT_EQ(g.WorkString, "ST");
    FileClose(number);
}

TEST_F(RecordLineTest, ReadScrambledRecordSkipsEmptyLinesAndReportsTheEnd) {
    auto& g = G();
    Str scrambled;
    std::int32_t key = 0;
    StrScrambleHex(scrambled, key, R"("K2","b")");
    Spit(Path("r.txt"), "\n\"K1\",\"a\"\n\n\n" + scrambled + "\n" + MainLine("K3", {"c"}) +
                            "\n\"x\",\"y\"\n" + MainLine("K4", {}) + "\n");
    Str name = Path("r.txt");
    std::int32_t mode = 0, status = 5;
    ReadScrambledRecord(name, mode, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(g.WorkString, "K1");
    EXPECT_EQ(g.FieldValueArray[0], "a");
    ReadScrambledRecord(name, mode, status);
    EXPECT_EQ(g.WorkString, "K2");
    EXPECT_EQ(g.FieldValueArray[0], "b");

    mode = -1;  // main line and continuation line
    ReadScrambledRecord(name, mode, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(mode, -1);
    EXPECT_EQ(g.WorkString, "K3");
    EXPECT_EQ(g.FieldValueArray[21], "x");
    EXPECT_EQ(g.ExtensionValue2, "y");

    // The last main line has no continuation: still parsed, with the end status.
    ReadScrambledRecord(name, mode, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(g.WorkString, "K4");
    EXPECT_EQ(g.ExtensionValue1, "");

    mode = 0;
    ReadScrambledRecord(name, mode, status);  // starts the file again
    EXPECT_EQ(g.WorkString, "K1");
    Str none;
    ReadScrambledRecord(none, mode, status);  // an empty name closes it
    EXPECT_EQ(status, -1);
    EXPECT_EQ(g.WorkString, "");
    ReadScrambledRecord(name, mode, status);
    EXPECT_EQ(g.WorkString, "K1");

    mode = 2;  // the plain line, unparsed
    ReadScrambledRecord(name, mode, status);
    EXPECT_EQ(g.WorkString, R"("K2","b")");
    EXPECT_EQ(g.FieldValueArray[0], "a");
}

// The continuation read gives the record, the status and the line reader's state of reading
// its two lines one by one (plain-line mode) and parsing them joined by a comma.
TEST_F(RecordLineTest, AContinuationReadIsItsTwoLinesReadAndJoined) {
    auto& g = G();
    const Str main = MainLine("C1", {"4111111111111111", "1227", "12.34"});
    const Str second = R"("12-26-2026","10:00:00","APPROVED 1","A","","")";
    Str scrambled;
    std::int32_t key = 0;
    StrScrambleHex(scrambled, key, R"("12-26-2026","10:00:00","OK,2","A","","7")");
    const Str files[] = {
        main + "\r\n" + second + "\r\n" + main + "\r\n" + second + "\r\n",
        main + "\n\n" + second + "\n\n\n" + main + "\r\n\r\n" + second,  // no last line end
        main + "\r\n" + scrambled + "\r\n" + main + "\r\n" + second + "\x1a",
        main + "\r\n" + second + "\r\n" + main + "\r\n",  // no last continuation line
        main + "\r\n\r\n",
        main + "\r\n" + main + "\x1a",
    };
    auto seen = [&g](std::int32_t status) {
        Str all = g.WorkString;
        for (const Str& f : g.FieldValueArray) all += "|" + f;
        for (const Str* e : {&g.ExtensionValue1, &g.ExtensionValue2, &g.ExtensionValue3,
                             &g.ExtensionValue4, &g.ExtensionValue5, &g.ExtensionValue6})
            all += "|" + *e;
        for (std::int64_t n :
             {std::int64_t{g.ExtensionValue3Length}, std::int64_t{status},
              std::int64_t{g.LineReaderOpen}, std::int64_t{g.LineReaderFilePos},
              std::int64_t{g.LineReaderSepPos}, std::int64_t{g.LineReaderSearchPos},
              std::int64_t{g.LineReaderBytesLeft}, std::int64_t{g.LineReaderNumber}})
            all += "|" + std::to_string(n);
        return all + "|" + g.LineReaderBlock;
    };
    for (const std::int32_t kind : {0, -2}) {
        g.SystemKind = kind;  // the text reader, then the block reader
        for (const Str& bytes : files) {
            Spit(Path("joined.txt"), bytes);
            Str name = (kind < 0 ? "C:" : "") + Path("joined.txt"), none;
            std::vector<Str> expected, got;
            std::int32_t mode = kReadPlainLine, status = 0;
            ReadScrambledRecord(none, mode, status);  // the reader starts afresh
            status = 0;
            for (int guard = 0; guard < 10 && status == 0; ++guard) {
                mode = kReadPlainLine;
                ReadScrambledRecord(name, mode, status);
                Str joined = g.WorkString;
                if (status == 0) {
                    ReadScrambledRecord(name, mode, status);
                    joined += "," + g.WorkString;
                }
                g.WorkString = joined;
                std::int32_t fromWorkString = 0, continuation = kReadContinuation;
                ReadRecord(fromWorkString, continuation);
                expected.push_back(seen(status));
            }
            mode = kReadPlainLine;
            ReadScrambledRecord(none, mode, status);
            status = 0;
            for (int guard = 0; guard < 10 && status == 0; ++guard) {
                mode = kReadContinuation;
                ReadScrambledRecord(name, mode, status);
                got.push_back(seen(status));
            }
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(expected, got) << kind << " " << bytes;
        }
    }
}

// A read that keeps what a glance finds leaves what a read that keeps nothing leaves, and a
// glance that takes the kept facts finds what one that cuts the lines finds, also where the
// glanced file is not the one read.
TEST_F(RecordLineTest, GlancesTakingAReadsFactsFindWhatTheyFindAlone) {
    auto& g = G();
    auto next = SeededPick(2718);
    // Lines in the writer's form and near it: a value count one off, a stray quote or comma.
    auto line = [&](std::uint32_t values, bool card) {
        static const char kBytes[] = "ab19 eE,\"";
        Str out = "\"";
        const std::uint32_t count = values + (next(10) == 0 ? next(3) : 1) - 1;
        for (std::uint32_t v = 0; v < count; ++v) {
            if (v > 0) out += next(60) == 0 ? "\"," : "\",\"";
            Str value;
            if (card && v == 0) value.append(next(3) == 0 ? "GA" : "C1", 2);
            const std::uint32_t length = next(3) == 0 ? next(24) : 0;
            for (std::uint32_t k = 0; k < length; ++k) value += kBytes[next(next(40) == 0 ? 9 : 7)];
            if (next(8) == 0) value = "eE" + value;
            out += value;
        }
        return out + "\"";
    };
    Str scrambled;
    std::int32_t key = 0;
    StrScrambleHex(scrambled, key, R"("12-26-2026","10:00:00","OK,2","A","","7")");
    const Str main = MainLine("C1", {"", "4111111111111111", "1227", "12.34"});
    const Str second = R"("12-26-2026","10:00:00","APPROVED 1","A","","")";
    std::vector<Str> files = {
        main + "\r\n" + second + "\r\n" + main + "\r\n" + second + "\r\n",
        main + "\r\n" + scrambled + "\r\n" + main + "\r\n" + second + "\x1a",
        main + "\n\n" + second + "\n" + main + "\r\n",  // an empty line, no last continuation
        MainLine("C1", {"", "4111111111111111", "eE0102030405060708090A"}) + "\r\n" +
            R"("d","t","R","C","0102030405060708090A0B","7")" + "\r\n",
        MainLine("C1", {"A"}) + ",\"X\"\r\n\"a\",\"b\",\"c\",\"d\",\"e\"\r\n",  // 23 and 5
    };
    {
        // More than one block of kept lines.
        Str bytes;
        const Str longMain = MainLine("C1", {"", "4111111111111111", "1227", Str(200, 'x')});
        for (int r = 0; r < 1500; ++r) bytes += longMain + "\r\n" + second + "\r\n";
        files.push_back(bytes);
    }
    for (int f = 0; f < 40; ++f) {
        Str bytes;
        for (int r = 0; r < 12; ++r) bytes += line(22, true) + "\r\n" + line(6, false) + "\r\n";
        files.push_back(bytes);
    }
    auto readAll = [&g](const Str& path) {
        std::vector<Str> seen;
        Str name = path, none;
        std::int32_t mode = kReadPlainLine, status = 0;
        ReadScrambledRecord(none, mode, status);
        status = 0;
        for (int guard = 0; guard < 2000 && status == 0; ++guard) {
            mode = kReadContinuation;
            ReadScrambledRecord(name, mode, status);
            Str all = g.WorkString + "|" + std::to_string(status);
            for (const Str& v : g.FieldValueArray) all += "|" + v;
            for (const Str* e : {&g.ExtensionValue1, &g.ExtensionValue2, &g.ExtensionValue3,
                                 &g.ExtensionValue4, &g.ExtensionValue5, &g.ExtensionValue6})
                all += "|" + *e;
            seen.push_back(all);
        }
        return seen;
    };
    auto glanceAll = [this](const Str& path) {
        std::vector<Str> seen;
        std::int32_t in = Open(path, kOpenRead);
        while (FileEof(in) == 0) {
            RecordGlance glance;
            // What a glance holds counts only when it gives true.
            if (!GlanceRecord(in, glance)) {
                seen.push_back("no|" + std::to_string(glance.start));
                continue;
            }
            seen.push_back(Str(glance.code) + "|" + Str(glance.flags) + "|" +
                           std::to_string(glance.field0Empty) +
                           std::to_string(glance.scramblingChanges) + "|" +
                           std::to_string(glance.start));
        }
        FileClose(in);
        return seen;
    };
    for (const std::int32_t device : {0, 4}) {  // 4 keeps a long binary value plain
        g.DeviceType = device;
        for (const Str& bytes : files) {
            Spit(Path("read.000"), bytes);
            const std::vector<Str> plainRead = readAll(Path("read.000"));
            const std::vector<Str> plainGlances = glanceAll(Path("read.000"));
            KeepGlancesOfReads(true);
            EXPECT_EQ(readAll(Path("read.000")), plainRead) << bytes;
            KeepGlancesOfReads(false);
            EXPECT_EQ(glanceAll(Path("read.000")), plainGlances) << bytes;
            // Another file of the same line lengths: the first record's code and flags differ.
            Str changed = bytes;
            for (const auto& [from, to] :
                 {std::pair{"\"C1\"", "\"GA\""}, std::pair{"\"A\"", "\"D\""}})
                if (const std::size_t at = changed.find(from); at != Str::npos)
                    changed.replace(at, 4, to);
            Spit(Path("glanced.000"), changed);
            DropKeptGlances();
            const std::vector<Str> alone = glanceAll(Path("glanced.000"));
            KeepGlancesOfReads(true);
            readAll(Path("read.000"));
            KeepGlancesOfReads(false);
            EXPECT_EQ(glanceAll(Path("glanced.000")), alone) << changed;
            DropKeptGlances();
        }
    }
}

TEST_F(RecordLineTest, KeptLinesAreWipedWhereverTheGlancesStopped) {
    const Str main = MainLine("C1", {"", "4111111111111111", "1227", Str(200, 'x')});
    const Str second = R"("12-26-2026","10:00:00","APPROVED 1","A","","")";
    Str bytes;
    for (int r = 0; r < 1500; ++r) bytes += main + "\r\n" + second + "\r\n";
    Spit(Path("kept.000"), bytes);
    // None, one, part of the blocks, all: the glances wipe what they compared, the drop the rest.
    for (const int glances : {0, 1, 700, 1500}) {
        Str name = Path("kept.000"), none;
        std::int32_t mode = kReadPlainLine, status = 0;
        ReadScrambledRecord(none, mode, status);
        status = 0;
        KeepGlancesOfReads(true);
        for (int guard = 0; guard < 2000 && status == 0; ++guard) {
            mode = kReadContinuation;
            ReadScrambledRecord(name, mode, status);
        }
        KeepGlancesOfReads(false);
        std::int32_t in = Open(name, kOpenRead);
        for (int r = 0; r < glances; ++r) {
            RecordGlance glance;
            EXPECT_TRUE(GlanceRecord(in, glance)) << r;
        }
        FileClose(in);
        if (glances < 1500) {
            EXPECT_GT(KeptGlanceBytesUnwiped(), 0u) << glances;
        }
        DropKeptGlances();
        EXPECT_EQ(KeptGlanceBytesUnwiped(), 0u) << glances;
    }
}

// A read writes a value over the field's old text where the lengths agree and empties the fields
// the line left empty: whatever the fields held before, it leaves what a read onto emptied
// fields leaves. Records differ from the one before them in value lengths (longer, shorter,
// the same, empty), value counts, scrambled lines and lines that leave the writer's form late.
TEST_F(RecordLineTest, ReadsOverTheLastRecordsFieldsLeaveWhatReadsOntoEmptyFieldsLeave) {
    auto& g = G();
    auto next = SeededPick(31415);
    auto text = [&next](std::size_t length) {
        static const char kBytes[] = "ab19 .-X";
        Str out;
        for (std::size_t k = 0; k < length; ++k) out += kBytes[next(8)];
        return out;
    };
    // Each value keeps its length from the record before most of the time.
    std::vector<std::size_t> lengths(28, 0);
    auto values = [&](std::size_t from, std::size_t count) {
        std::vector<Str> out;
        for (std::size_t i = from; i < from + count; ++i) {
            switch (next(10)) {
                case 0: lengths[i] = 0; break;
                case 1: lengths[i] += 1 + next(20); break;
                case 2: lengths[i] = lengths[i] > 0 ? next(static_cast<std::uint32_t>(lengths[i])) : 0; break;
                default: break;
            }
            out.push_back(text(lengths[i]));
        }
        if (next(12) == 0) out[2] = "eE" + out[2];  // read as scrambled
        return out;
    };
    auto quoted = [](const std::vector<Str>& items) {
        Str out = "\"";
        for (std::size_t i = 0; i < items.size(); ++i) out += (i > 0 ? "\",\"" : "") + items[i];
        return out + "\"";
    };
    for (std::size_t i = 0; i < lengths.size(); ++i) lengths[i] = next(3) == 0 ? 0 : next(18);
    Str bytes;
    for (int r = 0; r < 400; ++r) {
        std::vector<Str> main = values(0, 22), second = values(22, 6);
        if (next(4) == 0) main[0] = r % 2 ? "C1" : "GA";
        switch (next(15)) {
            case 0: main.resize(1 + next(21)); break;   // fewer values
            case 1: second.resize(next(6)); break;
            case 2: second.push_back("x"); break;       // one value too many, found at the end
            case 3: second[4] += "a\"b"; break;         // a quote inside, late in the line
            case 4: main[20] += ",\"q"; break;          // a stray quote after a comma
            case 6:                                     // 23 and 5 values, 28 when joined
                main.push_back("q");
                second.pop_back();
                break;
            case 5: second[3] = Str(24, 'f'); break;    // a long binary value
            default: break;
        }
        Str secondLine = quoted(second);
        if (next(20) == 0) {  // stored scrambled whole
            Str scrambled;
            std::int32_t key = 0;
            StrScrambleHex(scrambled, key, secondLine);
            secondLine = scrambled;
        }
        bytes += quoted(main) + "\r\n" + secondLine + "\r\n";
    }
    Spit(Path("batch.000"), bytes);

    auto seen = [&g](std::int32_t status) {
        Str all = g.WorkString + "|" + std::to_string(status);
        for (const Str& f : g.FieldValueArray) all += "|" + f;
        for (const Str* e : {&g.ExtensionValue1, &g.ExtensionValue2, &g.ExtensionValue3,
                             &g.ExtensionValue4, &g.ExtensionValue5, &g.ExtensionValue6})
            all += "|" + *e;
        for (std::int64_t n :
             {std::int64_t{g.ExtensionValue3Length}, std::int64_t{g.LineReaderOpen},
              std::int64_t{g.LineReaderFilePos}, std::int64_t{g.LineReaderSepPos},
              std::int64_t{g.LineReaderSearchPos}, std::int64_t{g.LineReaderBytesLeft}})
            all += "|" + std::to_string(n);
        return all;
    };
    // What each read leaves, the fields before it emptied or scribbled over.
    auto readAll = [&](bool scribble, bool keeping, bool joined) {
        std::vector<Str> out;
        Str name = Path("batch.000"), none;
        std::int32_t mode = kReadPlainLine, status = 0;
        ReadScrambledRecord(none, mode, status);
        status = 0;
        KeepGlancesOfReads(keeping);
        for (int guard = 0; guard < 1000 && status == 0; ++guard) {
            if (scribble) {
                for (Str& f : g.FieldValueArray)
                    if (next(3) == 0) f = text(next(3) == 0 ? next(30) : f.size());
                g.WorkString = text(next(4));
            } else {
                for (Str& f : g.FieldValueArray) f.clear();
                g.WorkString.clear();
            }
            const std::uint64_t before = RecordReadNumber();
            if (joined) {  // the stored-answer walk's form: the two lines joined in WorkString
                mode = kReadPlainLine;
                ReadScrambledRecord(name, mode, status);
                Str line = g.WorkString;
                if (status == 0) {
                    ReadScrambledRecord(name, mode, status);
                    line += "," + g.WorkString;
                }
                if (scribble) {
                    for (Str& f : g.FieldValueArray)
                        if (next(3) == 0) f = text(f.size());
                } else {
                    for (Str& f : g.FieldValueArray) f.clear();
                }
                g.WorkString = line;
                std::int32_t fromWorkString = 0, continuation = kReadContinuation;
                ReadRecord(fromWorkString, continuation);
            } else {
                mode = kReadContinuation;
                ReadScrambledRecord(name, mode, status);
            }
            out.push_back(seen(status) + "|" + std::to_string(RecordReadNumber() > before));
        }
        KeepGlancesOfReads(false);
        DropKeptGlances();
        return out;
    };
    for (const std::int32_t device : {0, 4}) {
        g.DeviceType = device;
        for (const bool keeping : {false, true}) {
            for (const bool joined : {false, true}) {
                const std::vector<Str> onEmpty = readAll(false, keeping, joined);
                ASSERT_GE(onEmpty.size(), 400u);
                const std::vector<Str> over = readAll(true, keeping, joined);
                ASSERT_EQ(over.size(), onEmpty.size());
                for (std::size_t r = 0; r < over.size(); ++r)
                    ASSERT_EQ(over[r], onEmpty[r])
                        << "record " << r << " device " << device << " keeping " << keeping
                        << " joined " << joined;
            }
        }
    }
}

TEST_F(RecordLineTest, ALineOfTheLastLinesLengthIsCutWhereItsOwnSeparatorsLie) {
    auto& g = G();
    const Str second = "\"12-26-2026\",\"10:00:00\",\"APPROVED 1\",\"A\",\"\",\"\"";
    // Of one length, each with its quotes, commas or line ends elsewhere.
    std::vector<Str> mains = {
        MainLine("C1", {"1234", "56"}),  MainLine("C1", {"12", "3456"}),
        MainLine("C1", {"12,4", "56"}),  MainLine("C1", {"1234", "5\r"}),
        MainLine("C1", {"12\"4", "56"}), MainLine("C1", {"123456", ""}),
        MainLine("C1", {"", "123456"}),  MainLine("C", {"1234", "567"}),
    };
    // Commas where a separator's quotes were, a line end or another byte where its comma was.
    for (const char* with : {",,,", "\",\r", "\"\n\"", "\"x\""}) {
        Str line = mains[0];
        line.replace(line.find("\",\"56"), 3, with);
        mains.push_back(line);
    }
    auto seen = [&g] {
        Str all = g.WorkString;
        for (const Str& f : g.FieldValueArray) all += "|" + f;
        return all;
    };
    // Each line read after one of its length shaped unlike every other, whose cut it cannot take.
    const Str unlike = MainLine("C1", {"", "", "123456"});
    const Str other = unlike + "," + second;
    std::vector<Str> alone;
    for (const Str& main : mains) {
        ReadFromWorkString(other, kReadContinuation);
        ReadFromWorkString(main + "," + second, kReadContinuation);
        alone.push_back(seen());
    }
    const std::vector<std::size_t> order = {0, 1, 0, 2, 1, 3, 0, 3,  4, 5,  6,
                                            5, 7, 0, 8, 0, 9, 0, 10, 0, 11, 1};
    for (std::size_t k = 0; k < order.size(); ++k) {
        ReadFromWorkString(mains[order[k]] + "," + second, kReadContinuation);
        EXPECT_EQ(seen(), alone[order[k]]) << "joined, read " << k;
    }
    // The same from a file, each record's two lines cut one by one; a line with a carriage
    // return in a value cannot be copied as it was read.
    auto fromFile = [&](const std::vector<Str>& lines) {
        Str bytes;
        for (const Str& main : lines) bytes += main + "\r\n" + second + "\r\n";
        Spit(Path("shapes.000"), bytes);
        std::int32_t file = Open(Path("shapes.000"), kOpenRead);
        std::int32_t copy = Open(Path("copy.000"), kOpenWrite);
        std::vector<Str> out;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            std::int32_t mode = kReadContinuation;
            ReadRecord(file, mode);
            out.push_back(seen() + "|" +
                          std::to_string(WriteRecordAsRead(copy, RecordReadNumber())));
        }
        FileClose(copy);
        FileClose(file);
        return out;
    };
    // A line feed ends a file's line: that line is read from WorkString only.
    std::vector<Str> inOrder;
    for (std::size_t i : order)
        if (mains[i].find('\n') == Str::npos) inOrder.push_back(mains[i]);
    const std::vector<Str> read = fromFile(inOrder);
    for (std::size_t k = 0; k < inOrder.size(); ++k)
        EXPECT_EQ(read[k], fromFile({unlike, inOrder[k]})[1]) << "from the file, read " << k;
}

TEST_F(RecordLineTest, ReadScrambledRecordAtTheEndGivesAnEmptyRecord) {
    auto& g = G();
    Spit(Path("one.txt"), "\"K1\",\"a\"\n");
    Str name = Path("one.txt");
    std::int32_t mode = 0, status = 0;
    ReadScrambledRecord(name, mode, status);
    EXPECT_EQ(g.WorkString, "K1");
    ReadScrambledRecord(name, mode, status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(g.WorkString, "");
    EXPECT_EQ(g.FieldValueArray[0], "");
}

TEST_F(RecordLineTest, AppendMovesTheOverflowFileInFrontOfTheNewRecord) {
    auto& g = G();
    Spit(Path("X.000"), "\"old\"\n");
    Spit(Path("X.001"), "\"over1\",\"a\"\n\"over2\",\"b\"\n");
    SetRecord("SA", {"new"});
    g.ExtensionValue1 = "d";
    Str name = Path("X.000");
    std::int32_t extension = -1;
    EXPECT_EQ(FileAppendRecord(name, extension), 0);
    EXPECT_EQ(extension, -1);
    EXPECT_EQ(Slurp(Path("X.000")), "\"old\"\n\"over1\",\"a\"\r\n\"over2\",\"b\"\r\n" +
                                        MainLine("SA", {"new"}) +
                                        "\r\n\"d\",\"\",\"\",\"\",\"\",\"\"\r\n");
    EXPECT_FALSE(fs::exists(Path("X.001")));

    // Without the extension flag the overflow file is left alone.
    Spit(Path("X.001"), "\"over3\"\n");
    extension = 0;
    EXPECT_EQ(FileAppendRecord(name, extension), 0);
    EXPECT_TRUE(fs::exists(Path("X.001")));
    EXPECT_EQ(AppendRecordToFile(name), 0);
    const Str bytes = Slurp(Path("X.000"));
    EXPECT_EQ(bytes.substr(bytes.size() - 2 * (MainLine("SA", {"new"}).size() + 2)),
              MainLine("SA", {"new"}) + "\r\n" + MainLine("SA", {"new"}) + "\r\n");
}

TEST_F(RecordLineTest, AppendEndsALastLineThatHasNoLineEndFirst) {
    const struct {
        Str before, after;
    } cases[] = {
        {"\"old\"", "\"old\"\r\n"},  // as another program may leave it
        {"\"old\"\r", "\"old\"\r\n"},
        {"\"old\"\n", "\"old\"\n"},  // an LF file keeps its lines; the record ends in CR LF
    };
    SetRecord("SA", {"new"});
    for (const auto& c : cases) {
        Spit(Path("X.TXT"), c.before);
        Str name = Path("X.TXT");
        EXPECT_EQ(AppendRecordToFile(name), 0);
        EXPECT_EQ(Slurp(Path("X.TXT")), c.after + MainLine("SA", {"new"}) + "\r\n") << c.before;
    }
}

TEST_F(RecordLineTest, AppendGoesToTheOverflowFileWhenTheDataFileCannotBeOpened) {
    SetRecord("SA", {"1"});
    // A data file whose directory has gone cannot be opened for appending.
    fs::create_symlink(dir / "gone" / "X.000", Path("X.000"));
    Str name = Path("X.000");
    std::int32_t extension = -1;
    EXPECT_EQ(FileAppendRecord(name, extension), 0);
    EXPECT_EQ(Slurp(Path("X.001")).substr(0, 9), "\"SA\",\"1\",");

    fs::remove(Path("X.001"));
    fs::create_symlink(dir / "gone" / "X.001", Path("X.001"));
    EXPECT_EQ(FileAppendRecord(name, extension), -1);
}

TEST_F(RecordLineTest, NewDataFilesAreReadableByTheirOwnerOnly) {
    SetRecord("CR", {"", "", "4111111111111111"});
    Str name = Path("C.000");
    std::int32_t extension = -1;
    ASSERT_EQ(FileAppendRecord(name, extension), 0);
    struct stat st {};
    ASSERT_EQ(stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    Str result = Path("R.TXT");
    ASSERT_EQ(AppendRecordToFile(result), 0);
    ASSERT_EQ(stat(result.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Runs python3 with an argument vector and gives its standard output.
Str RunPython(const std::vector<Str>& args, const Str& outputPath) {
    std::vector<char*> argv;
    Str program = "python3";
    argv.push_back(program.data());
    std::vector<Str> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return "spawn failed";
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) return "python failed";
    std::ifstream in(outputPath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Str Hex(const Str& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    Str out;
    for (unsigned char c : bytes) {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out;
}

TEST_F(RecordLineTest, DataFilesReadBackThroughPythonsCsvModuleAsTheSameValues) {
    auto& g = G();
    const Str path = Path("csv.000");
    std::int32_t number = Open(path, kOpenWrite);
    auto write = [&](std::int32_t extension, std::int32_t scramble) {
        WriteRecord(number, extension, scramble);
    };
    SetRecord("CR", {"", "12,5", "4111111111111111", "2512", "a \"quoted\" word", "x\r\ny"});
    g.ExtensionValue1 = "12-26-2026";
    g.ExtensionValue3 = "APPROVED, REF 1";
    g.ExtensionValue3Length = 15;
    g.ExtensionValue5 = Str("\x01\xFF\0 signature bytes", 19);
    g.ExtensionValue6 = "3";
    write(-1, -1);
    SetRecord("SA", {"1.00", "", "", "comma, inside"});
    write(0, 0);
    FileClose(number);

    // Python's csv module rows, each value in hexadecimal, one row a line.
    const Str rows =
        RunPython({"-c",
                   "import csv,sys\n"
                   "for row in csv.reader(open(sys.argv[1], newline='', encoding='latin-1')):\n"
                   "    print(' '.join(v.encode('latin-1').hex() or '-' for v in row))\n",
                   path},
                  Path("rows.txt"));

    // Our reader's values, line by line.
    Str ours;
    number = Open(path, kOpenRead);
    std::int32_t mode = 0;
    for (int line = 0; line < 3; ++line) {
        ReadRecord(number, mode);
        const std::size_t count = line == 1 ? 6 : 22;
        ours += Hex(g.WorkString).empty() ? "-" : Hex(g.WorkString);
        for (std::size_t i = 0; i + 1 < count; ++i) {
            const Str h = Hex(g.FieldValueArray[i]);
            ours += " " + (h.empty() ? Str("-") : h);
        }
        ours += "\n";
    }
    FileClose(number);
    EXPECT_EQ(rows, ours);
    EXPECT_NE(rows.find(Hex("12,5")), Str::npos);
    EXPECT_NE(rows.find(Hex("a ~quoted~ word")), Str::npos);
    EXPECT_NE(rows.find(Hex("APPROVED, REF 1")), Str::npos);
    EXPECT_NE(rows.find(Hex("01FF00")), Str::npos);
}

}  // namespace
}  // namespace zov
