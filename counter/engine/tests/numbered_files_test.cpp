// The numbered-file runtime as the engine's programs see it: numbers, opens, reads by line and by
// field, the line reader of named files, and the file-system utilities.
#include "runtime/numbered_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "config/station_requests.h"
#include "files_test_support.h"
#include "runtime/keyboard.h"
#include "win32/last_error.h"

namespace zov::testing {
namespace {

using NumberedFilesTest = FilesTest;

std::int32_t Open(Str name, std::int32_t mode, std::int32_t& number) {
    std::int32_t status = 99;
    FileOpen(name, mode, number, status);
    return status;
}

void PrintLine(std::int32_t number, const Str& text, std::int32_t quote = 0) {
    FilePrintLine(number, text, quote);
}

// Every (line, status) the line reader hands out until the end.
std::vector<std::pair<Str, std::int32_t>> ReadAll(Str name) {
    std::vector<std::pair<Str, std::int32_t>> out;
    for (int guard = 0; guard < 100; ++guard) {
        std::int32_t status = 0;
        Str line;
        FileReadNextLine(name, status, line);
        out.emplace_back(line, status);
        if (status != 0) break;
    }
    return out;
}

TEST_F(NumberedFilesTest, NumberZeroTakesTheLowestFreeNumberUntilAllNineteenAreInUse) {
    std::vector<std::int32_t> numbers;
    for (int i = 0; i < 3; ++i) {
        std::int32_t n = 0;
        ASSERT_EQ(0, Open(root + "f" + std::to_string(i), kOpenWrite, n));
        numbers.push_back(n);
    }
    EXPECT_EQ((std::vector<std::int32_t>{1, 2, 3}), numbers);
    std::int32_t two = 2;
    FileClose(two);
    EXPECT_EQ(0, two);
    std::int32_t again = 0;
    ASSERT_EQ(0, Open(root + "g", kOpenWrite, again));
    EXPECT_EQ(2, again);

    for (std::int32_t n = 4; n <= kMaxFileNumber; ++n) {
        std::int32_t number = 0;
        ASSERT_EQ(0, Open(root + "h" + std::to_string(n), kOpenWrite, number));
        ASSERT_EQ(n, number);
    }
    EXPECT_EQ(-1, FileFreeNumber());
    EXPECT_EQ(18u, win32::last_error());
    std::int32_t none = 0;
    EXPECT_EQ(-1, Open(root + "one-too-many", kOpenWrite, none));
    EXPECT_EQ(0, none);  // the caller never holds a number without a file
    EXPECT_FALSE(Exists("one-too-many"));

    std::int32_t seven = 7;
    FileClose(seven);
    EXPECT_EQ(7, FileFreeNumber());
    EXPECT_EQ(0u, win32::last_error());
}

TEST_F(NumberedFilesTest, OpeningAnOpenNumberClosesItsFileFirst) {
    std::int32_t n = 5;
    ASSERT_EQ(0, Open(root + "a.txt", kOpenWrite, n));
    PrintLine(n, "first");
    ASSERT_EQ(0, Open(root + "b.txt", kOpenWrite, n));
    EXPECT_EQ(5, n);
    EXPECT_EQ("first\r\n", Read("a.txt"));  // closed, so written out
    PrintLine(n, "second");
    FileClose(n);
    EXPECT_EQ("second\r\n", Read("b.txt"));
}

TEST_F(NumberedFilesTest, MissingFileOpensOnlyForWritingOrAppending) {
    for (std::int32_t mode : {kOpenRead, kOpenReadBinary, kOpenUpdateBinary}) {
        std::int32_t n = 0;
        EXPECT_EQ(-1, Open(root + "missing.dat", mode, n)) << mode;
        EXPECT_EQ(0, n);
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(0, G().RtErrorFlag);
    std::int32_t n = 0;
    EXPECT_EQ(0, Open(root + "created.dat", kOpenWrite, n));
    EXPECT_TRUE(Exists("created.dat"));
}

TEST_F(NumberedFilesTest, AppendInAMissingDataDirectoryCreatesTheDirectory) {
    ASSERT_FALSE(Exists("data"));
    std::int32_t n = 0;
    ASSERT_EQ(0, Open("batch.dat", kOpenAppend, n));  // a relative name lands in DataDirectory
    PrintLine(n, "line");
    FileClose(n);
    EXPECT_EQ("line\r\n", Read("data/batch.dat"));
    EXPECT_EQ(0, G().RtErrorFlag);
    EXPECT_TRUE(boxes.empty());

    // Only the data directory itself is made, one level, once.
    std::int32_t m = 0;
    EXPECT_EQ(-1, Open(root + "nowhere/deeper/x.dat", kOpenAppend, m));
    EXPECT_EQ(0, m);
    EXPECT_FALSE(Exists("nowhere"));
}

TEST_F(NumberedFilesTest, RelativeDataDirectoryIsResolvedOnceAcrossTheRetry) {
    std::string here = std::filesystem::current_path().string();
    std::filesystem::current_path(root);
    G().DataDirectory = "rel/";
    std::int32_t n = 0;
    std::int32_t status = Open("x.dat", kOpenWrite, n);
    std::filesystem::current_path(here);
    EXPECT_EQ(0, status);
    EXPECT_TRUE(Exists("rel/x.dat"));
}

TEST_F(NumberedFilesTest, NamesWrittenForWindowsFindTheFileWithoutRegardToCase) {
    Write("Sub/Prices.TXT", "1\n");
    std::int32_t n = 0;
    Str windowsName = root + "SUB\\prices.txt";
    ASSERT_EQ(0, Open(windowsName, kOpenRead, n));
    std::int32_t mode = -1;
    Str line;
    FileReadItem(n, line, mode);
    EXPECT_EQ("1", line);
    EXPECT_EQ(1, FileExists(root + "sub\\PRICES.txt"));
}

TEST_F(NumberedFilesTest, LinesAndQuotedLinesReadBackWithTheEndOfFileMark) {
    std::int32_t n = 0;
    ASSERT_EQ(0, Open(root + "lines.txt", kOpenWrite, n));
    EXPECT_EQ(1, FileEof(n));  // a new file is at its end at once
    PrintLine(n, "plain");
    PrintLine(n, "with, comma", -1);
    FileClose(n);
    EXPECT_EQ("plain\r\n\"with, comma\"\r\n", Read("lines.txt"));

    ASSERT_EQ(0, Open(root + "lines.txt", kOpenRead, n));
    EXPECT_EQ(0, FileEof(n));
    EXPECT_EQ(22, FileLof(n));
    Str target;
    std::int32_t mode = -1;
    FileReadItem(n, target, mode);
    EXPECT_EQ("plain", target);
    EXPECT_EQ(0, mode);
    EXPECT_EQ(7, FileLoc(n));
    mode = -1;
    FileReadItem(n, target, mode);
    EXPECT_EQ("\"with, comma\"", target);
    EXPECT_EQ(-1, mode);
    mode = -1;
    FileReadItem(n, target, mode);  // past the end: nothing, still the end
    EXPECT_EQ("", target);
    EXPECT_EQ(-1, mode);

    std::int32_t empty = 0;
    Write("empty.txt", "");
    ASSERT_EQ(0, Open(root + "empty.txt", kOpenRead, empty));
    EXPECT_EQ(1, FileEof(empty));
    EXPECT_EQ(0, FileEof(12));  // not open
    EXPECT_EQ(0, FileEof(25));  // out of range
}

// Lines of every size around the stream buffer's room, some longer than the buffer itself, go
// out as the bytes a plain write gives.
TEST_F(NumberedFilesTest, LinesOfEverySizeAroundTheBufferGoOutWhole) {
    std::int32_t n = 0;
    ASSERT_EQ(0, Open(root + "sizes.txt", kOpenWrite, n));
    std::string expected;
    for (int i = 0; i < 700; ++i) {
        const std::size_t length = static_cast<std::size_t>((i * 613) % 9001);
        const Str text(length, static_cast<char>('a' + i % 26));
        const std::int32_t quote = i % 3 == 0 ? -1 : 0;
        PrintLine(n, text, quote);
        expected += quote != 0 ? "\"" + text + "\"\r\n" : text + "\r\n";
    }
    FileClose(n);
    EXPECT_EQ(expected, Read("sizes.txt"));
}

// Written lines wait in the stream's own buffer, not the C library's block-sized one: a file
// written in 4 KiB pieces costs a system call every 20 records of a batch.
TEST_F(NumberedFilesTest, WrittenLinesWaitInABufferLargerThanABlock) {
    for (const std::int32_t mode : {kOpenWrite, kOpenAppend}) {
        std::int32_t n = 0;
        ASSERT_EQ(0, Open(root + "held.txt", mode, n));
        for (int i = 0; i < 100; ++i) PrintLine(n, Str(98, 'x'));  // 10,000 bytes
        struct stat st {};
        ASSERT_EQ(0, ::stat((root + "held.txt").c_str(), &st));
        EXPECT_EQ(mode == kOpenWrite ? 0 : 10000, st.st_size) << mode;
        FileClose(n);
    }
    EXPECT_EQ(20000u, Read("held.txt").size());
}

// An error flag left by an earlier call is still reported and taken by the next line written.
TEST_F(NumberedFilesTest, AStaleErrorFlagIsTakenByTheNextLineWritten) {
    std::int32_t n = 0;
    ASSERT_EQ(0, Open(root + "stale.txt", kOpenWrite, n));
    PrintLine(n, "first");  // the stream's buffer now has room
    G().RtErrorFlag = -1;
    G().RtMessageText.clear();
    PrintLine(n, "second");
    EXPECT_EQ(0, G().RtErrorFlag);
    EXPECT_FALSE(G().RtMessageText.empty());
    FileClose(n);
    EXPECT_EQ("first\r\nsecond\r\n", Read("stale.txt"));
}

TEST_F(NumberedFilesTest, LongFilesReadAcrossBufferRefillsAndLongLinesAreCutAtTheLimit) {
    std::string bytes;
    for (int i = 0; i < 50; ++i) bytes += std::string(999, static_cast<char>('A' + i % 26)) + "\n";
    bytes += std::string(5000, 'z') + "\n" + "tail";
    Write("long.txt", bytes);
    std::int32_t n = 0;
    ASSERT_EQ(0, Open(root + "long.txt", kOpenRead, n));
    std::vector<std::size_t> sizes;
    Str line, chars;
    std::int32_t mode = 0;
    while (mode == 0) {
        mode = -1;
        FileReadItem(n, line, mode);
        sizes.push_back(line.size());
        if (sizes.size() == 10) {
            FileInputChars(chars, 1, n);  // other reads in between keep the end mark right
            EXPECT_EQ("K", chars);
        }
        ASSERT_LT(sizes.size(), 100u);
    }
    ASSERT_EQ(53u, sizes.size());
    EXPECT_EQ(998u, sizes[10]);
    EXPECT_EQ(999u, sizes[49]);
    EXPECT_EQ(4095u, sizes[50]);  // the limit of 4096 less one
    EXPECT_EQ(905u, sizes[51]);
    EXPECT_EQ(4u, sizes[52]);
    EXPECT_EQ(static_cast<std::int32_t>(bytes.size()), FileLoc(n));
}

TEST_F(NumberedFilesTest, FieldModeReadsQuotedAndBlankSeparatedFields) {
    struct Case {
        const char* bytes;
        std::vector<Str> fields;
    } cases[] = {
        {"\"Smith, John\",12\r\n", {"Smith, John", "12"}},
        {"abc,def ghi\n", {"abc,def", "ghi"}},
        // The quote after a comma is skipped with it, so the next field reads as unquoted.
        {"\"a\",\"b\"\r\n", {"a", "b\""}},
        {"\"open quote\n", {"open quote"}},
        {"one  two\r\n\r\nthree", {"one", "two", "three"}},
        {"\"\",x\n", {"", "x"}},
    };
    for (const auto& c : cases) {
        Write("fields.txt", c.bytes);
        std::int32_t n = 0;
        ASSERT_EQ(0, Open(root + "fields.txt", kOpenRead, n));
        std::vector<Str> got;
        for (int guard = 0; guard < 10; ++guard) {
            Str field;
            std::int32_t mode = 0;
            FileReadItem(n, field, mode);
            got.push_back(field);
            if (mode == -1) break;
        }
        EXPECT_EQ(c.fields, got) << c.bytes;
        FileClose(n);
    }
}

TEST_F(NumberedFilesTest, FileInputCharsPadsWithBlanksAndPagesCountKilobytes) {
    Write("chars.bin", std::string("AB\0C", 4));
    std::int32_t n = 0;
    ASSERT_EQ(0, Open(root + "chars.bin", kOpenReadBinary, n));
    Str result;
    FileInputChars(result, 3, n);
    EXPECT_EQ(std::string("AB\0", 3), result);
    FileInputChars(result, 3, n);
    EXPECT_EQ("C  ", result);
    FileInputChars(result, 0, n);
    EXPECT_EQ("", result);

    Write("pages.bin", std::string(2500, 'x'));
    std::int32_t p = 0;
    ASSERT_EQ(0, Open(root + "pages.bin", kOpenReadBinary, p));
    std::vector<std::int32_t> sizes;
    for (std::int32_t page = 0; page < 4; ++page) sizes.push_back(FilePageSize(p, page));
    EXPECT_EQ((std::vector<std::int32_t>{1024, 1024, 452, 0}), sizes);
}

TEST_F(NumberedFilesTest, ReadAndWriteOnANumberThatIsNotOpenFailWithTheErrorFlag) {
    std::int32_t n = 9;
    Str target = "old";
    std::int32_t mode = -1;
    FileReadItem(n, target, mode);
    EXPECT_EQ("", target);
    EXPECT_EQ(-1, mode);  // a reading loop ends
    EXPECT_EQ(kErrBadFileNumber, ErrTakeFlag());

    PrintLine(n, "lost");
    EXPECT_EQ(kErrBadFileNumber, ErrTakeFlag());
    FileInputChars(target, 4, n);
    EXPECT_EQ("", target);
    EXPECT_EQ(kErrBadFileNumber, ErrTakeFlag());
    PrintLine(0, "lost");
    PrintLine(40, "lost");
    EXPECT_EQ(kErrBadFileNumber, ErrTakeFlag());
    EXPECT_EQ(0, ErrTakeFlag());  // taking the flag clears it
}

TEST_F(NumberedFilesTest, LineReaderHandsOutLinesAndTheLastOneWithTheEndStatus) {
    struct Case {
        const char* bytes;
        std::vector<std::pair<Str, std::int32_t>> expected;
    } cases[] = {
        {"a\nb\n", {{"a", 0}, {"b", 0}, {"", -1}}},
        {"a\r\nb", {{"a", 0}, {"b", -1}}},
        {"a\nb\x1a", {{"a", 0}, {"b", -1}}},
        {"a\r\n\x1a", {{"a", 0}, {"", -1}}},
        {"", {{"", -1}}},
        {"\n\nx\n", {{"", 0}, {"", 0}, {"x", 0}, {"", -1}}},
    };
    for (const auto& c : cases) {
        Write("lines.txt", c.bytes);
        EXPECT_EQ(c.expected, ReadAll(root + "lines.txt")) << c.bytes;
        EXPECT_EQ(1, FileFreeNumber());  // the reader closed its file
    }
    std::vector<std::pair<Str, std::int32_t>> missing = {{"", -1}};
    EXPECT_EQ(missing, ReadAll(root + "missing.txt"));
}

TEST_F(NumberedFilesTest, LineReaderStartsAnotherFileAndAnEmptyNameEndsIt) {
    Write("one.txt", "1a\n1b\n");
    Write("two.txt", "2a\n2b\n");
    Str one = root + "one.txt", two = root + "two.txt", none;
    std::int32_t status = 5;
    Str line;
    FileReadNextLine(one, status, line);
    EXPECT_EQ("1a", line);
    EXPECT_EQ(0, status);
    FileReadNextLine(two, status, line);
    EXPECT_EQ("2a", line);
    EXPECT_EQ(2, FileFreeNumber());  // one.txt was closed, two.txt holds number 1
    FileReadNextLine(none, status, line);
    EXPECT_EQ("", line);
    EXPECT_EQ(-1, status);
    FileReadNextLine(one, status, line);  // after the end the file starts again from the top
    EXPECT_EQ("1a", line);
    EXPECT_EQ(0, status);
}

TEST_F(NumberedFilesTest, BlockModeSplitsAtLineEndsWithOrWithoutCarriageReturn) {
    G().SystemKind = -2;  // a name with a drive keeps its form
    std::string drive = "C:" + root;
    std::string exact(1022, 'e');   // with its separator exactly one block
    std::string longer(3000, 'l');  // longer than a block
    Write("blocks.txt", exact + "\r\nshort\r\n" + longer + "\r\nx\ny\r\nlast\x1a");
    auto got = ReadAll(drive + "blocks.txt");
    ASSERT_EQ(6u, got.size());
    EXPECT_TRUE(got[0].first == exact) << got[0].first.size();
    EXPECT_EQ((std::pair<Str, std::int32_t>("short", 0)), got[1]);
    EXPECT_TRUE(got[2].first == longer) << got[2].first.size();
    EXPECT_EQ((std::pair<Str, std::int32_t>("x", 0)), got[3]);  // a line feed alone ends it too
    EXPECT_EQ((std::pair<Str, std::int32_t>("y", 0)), got[4]);
    EXPECT_EQ((std::pair<Str, std::int32_t>("last", -1)), got[5]);

    Write("ends.txt", "a\r\nb\r\n");
    std::vector<std::pair<Str, std::int32_t>> expected = {{"a", 0}, {"b", 0}, {"", -1}};
    EXPECT_EQ(expected, ReadAll(drive + "ends.txt"));
    Write("empty.txt", "");
    expected = {{"", -1}};
    EXPECT_EQ(expected, ReadAll(drive + "empty.txt"));
}

TEST_F(NumberedFilesTest, DeleteRenameAndDirectoriesReportFailuresInTheFlag) {
    Write("a.txt", "a");
    Write("b.txt", "b");
    Str a = root + "a.txt", b = root + "b.txt", c = root + "c.txt";
    std::int32_t status = 9;
    FileRenameStatus(a, b, status);  // would replace b
    EXPECT_EQ(-1, status);
    EXPECT_EQ("b", Read("b.txt"));
    FileRenameStatus(a, c, status);
    EXPECT_EQ(0, status);
    EXPECT_EQ("a", Read("c.txt"));
    FileRenameStatus(a, c, status);  // a is gone: nothing to do
    EXPECT_EQ(0, status);

    FileKill((root + "C.TXT").c_str());
    EXPECT_FALSE(Exists("c.txt"));
    FileKill((root + "c.txt").c_str());  // already gone
    EXPECT_EQ(0, ErrTakeFlag());

    EXPECT_EQ(0, FileMakeDir((root + "made").c_str()));
    EXPECT_EQ(-1, FileMakeDir((root + "made").c_str()));
    EXPECT_EQ(-1, ErrTakeFlag());
    FileKill((root + "made").c_str());  // a directory is not a file
    EXPECT_EQ(-1, ErrTakeFlag());
}

TEST_F(NumberedFilesTest, CheckExistsResolvesIntoTheDataDirectory) {
    Write("data/here.dat", "");
    Str name = "here.dat";
    std::int32_t status = 9;
    FileCheckExists(name, status);
    EXPECT_EQ(root + "data/here.dat", name);
    EXPECT_EQ(0, status);
    name = "gone.dat";
    FileCheckExists(name, status);
    EXPECT_EQ(root + "data/gone.dat", name);
    EXPECT_EQ(-1, status);
}

TEST_F(NumberedFilesTest, DirectoryListingMatchesWildcardsWithoutRegardToCase) {
    for (const char* name : {"alpha.txt", "BETA.TXT", "gamma.dat", "ab.txt"}) Write(name, "");
    std::filesystem::create_directory(root + "dir.txt");  // directories are not listed
    struct Case {
        const char* pattern;
        std::vector<Str> names;
    } cases[] = {
        {"*.TXT", {"BETA.TXT", "ab.txt", "alpha.txt"}},
        {"?B*", {"ab.txt"}},
        {"*.*", {"BETA.TXT", "ab.txt", "alpha.txt", "gamma.dat"}},
        {"G*A.D?T", {"gamma.dat"}},
        {"*.doc", {}},
    };
    for (const auto& c : cases) {
        std::vector<Str> got;
        Str name;
        FileDir(name, root + c.pattern);
        while (!name.empty()) {
            got.push_back(name);
            FileDir(name, Str());
        }
        EXPECT_EQ(c.names, got) << c.pattern;
        FileDir(name, Str());  // the pattern is forgotten at the end
        EXPECT_EQ("", name);
    }
}

TEST_F(NumberedFilesTest, RequestFilesAreFoundByExtensionAndExchangeKind) {
    SetMessage(532, "REQ");
    SetMessage(512, "DBF");
    Str dir = root + "req/";
    Write("req/VANDR001.REQ", "");
    Write("req/vandr002.req", "");
    Write("req/VANDR003.ANS", "");
    Write("req/VAREQ009.DBF", "");
    Write("req/OTHER.REQ", "");

    Str name;
    RequestFileNext(dir, name);
    EXPECT_EQ("VANDR001.REQ", name);
    RequestFileNext(dir, name);  // the name holds ".REQ": the listing goes on
    EXPECT_EQ("vandr002.req", name);
    RequestFileNext(dir, name);  // no ".REQ" in it: a new listing
    EXPECT_EQ("VANDR001.REQ", name);

    G().ExchangeKind = 4;
    name.clear();
    RequestFileNext(dir, name);
    EXPECT_EQ("VAREQ009.DBF", name);
    RequestFileNext(dir, name);  // used up: a new listing finds it again
    EXPECT_EQ("VAREQ009.DBF", name);

    G().ExchangeKind = 9;
    RequestFileNext(dir, name);
    EXPECT_EQ("", name);
}

TEST_F(NumberedFilesTest, FileDateOfTheProgramIsTheBuildDate) {
    Str program;
    ProgramPath(program);
    std::int32_t record[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    FileDateTime(program, record);
    EXPECT_EQ((std::vector<std::int32_t>{1998, 1, 13, 13, 8, 14, 0, 0}),
              std::vector<std::int32_t>(record, record + 8));

    Write("sized.bin", std::string(1234, 'z'));
    FileDateTime(root + "SIZED.BIN", record);
    EXPECT_GE(record[0], 2000);
    EXPECT_EQ(1234, record[6]);
    record[1] = 77;
    FileDateTime(root + "missing", record);
    EXPECT_EQ(0, record[0]);
    EXPECT_EQ(77, record[1]);

    Str base, directory, code;
    RtProgramIdentity(base, directory, code);
    EXPECT_EQ("VANDRELL", base);
    EXPECT_EQ(program.substr(0, program.size() - 12), directory);
    EXPECT_EQ("AMMH", code);  // 64 + month 1, day 13, hour 13, minute 8
}

TEST_F(NumberedFilesTest, AStaleErrorFlagCostsOneRetryOfTheOpen) {
    G().RtErrorFlag = -1;  // left by an earlier failed delete
    std::int32_t n = 0;
    EXPECT_EQ(0, Open(root + "retried.txt", kOpenWrite, n));
    EXPECT_EQ(1, n);
    EXPECT_EQ(0, G().RtErrorFlag);
    EXPECT_NE(Str::npos, G().RtMessageText.find("msg# 131-1 0"));
}

// The length is the file's now, whatever the stream holds: bytes waiting to be written count,
// read-ahead and an end already seen change nothing, and reading goes on where it was.
TEST_F(NumberedFilesTest, TheLengthOfAnOpenFileIsWhatItHoldsNowInEveryStateOfItsStream) {
    auto append = [&](const std::string& bytes) {
        std::ofstream(root + "grow.txt", std::ios::app | std::ios::binary) << bytes;
    };
    Write("grow.txt", "ab\r\n");
    std::int32_t n = 0;
    ASSERT_EQ(0, Open(root + "grow.txt", kOpenRead, n));
    EXPECT_EQ(4, FileLof(n));
    append("cd\r\n");  // through another descriptor, while open
    EXPECT_EQ(8, FileLof(n));
    Str chars;
    FileInputChars(chars, 2, n);  // the stream reads ahead
    EXPECT_EQ(8, FileLof(n));
    FileInputChars(chars, 2, n);
    EXPECT_EQ("\r\n", chars);
    FileInputChars(chars, 6, n);  // to the end, which the stream marks
    EXPECT_EQ("cd\r\n  ", chars);
    append("ef\r\n");
    EXPECT_EQ(12, FileLof(n));
    FileInputChars(chars, 4, n);  // asking the length cleared the mark, as a seek does
    EXPECT_EQ("ef\r\n", chars);
    EXPECT_EQ(1, FileEof(n));  // the end stays the length at the open
    FileClose(n);

    Write("grow.txt", "x");  // shorter at the next open
    ASSERT_EQ(0, Open(root + "grow.txt", kOpenRead, n));
    EXPECT_EQ(1, FileLof(n));
    EXPECT_EQ(0, FileEof(n));
    FileClose(n);

    std::int32_t w = 0;
    ASSERT_EQ(0, Open(root + "grow.txt", kOpenAppend, w));
    EXPECT_EQ(1, FileLof(w));
    PrintLine(w, "12345678");  // waits in the stream's buffer
    EXPECT_EQ(11, FileLof(w));
    PrintLine(w, "9");
    FileClose(w);
    EXPECT_EQ("x12345678\r\n9\r\n", Read("grow.txt"));

    // A directory opens for reading; its length is where a seek to its end lands (none: 0).
    std::filesystem::create_directory(root + "folder");
    ASSERT_EQ(0, Open(root + "folder", kOpenRead, n));
    const int fd = ::open((root + "folder").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    const off_t end = ::lseek(fd, 0, SEEK_END);
    ::close(fd);
    EXPECT_EQ(static_cast<std::int32_t>(std::clamp<off_t>(end, 0, 0x7FFFFFFF)), FileLof(n));
}

// An open says once that its file is missing, when it first looks; each attempt traces itself.
TEST_F(NumberedFilesTest, AnOpenTracesAMissingFileOnceAndEachAttempt) {
    auto& g = G();
    g.TraceBaseName = root + "T";
    g.TraceLevel = 2;
    auto count = [&](const std::string& text) {
        const std::string trace = Read("TDBG");
        std::size_t found = 0;
        for (auto at = trace.find(text); at != std::string::npos; at = trace.find(text, at + 1))
            ++found;
        return found;
    };
    std::int32_t n = 0;
    EXPECT_EQ(-1, Open(root + "missing.dat", kOpenRead, n));
    EXPECT_EQ(1u, count("no file:" + root + "missing.dat"));
    EXPECT_EQ(0u, count("File:" + root + "missing.dat"));

    Write("here.dat", "1\r\n");
    ASSERT_EQ(0, Open(root + "here.dat", kOpenRead, n));
    EXPECT_EQ(0u, count("no file:" + root + "here.dat"));
    EXPECT_EQ(1u, count("File:" + root + "here.dat"));
    FileClose(n);

    // The missing data directory is made and the open tried again.
    ASSERT_EQ(0, Open("batch.dat", kOpenAppend, n));
    EXPECT_EQ(1u, count("no file:" + root + "data/batch.dat"));
    EXPECT_EQ(2u, count("File:" + root + "data/batch.dat"));
}

// The one-open touch leaves what an open for appending and a close leave: the file as it was but
// for access by others, the same trace and no error standing. Where it is not sure of that (a
// missing file, a name in another case, an error standing) it does nothing and says so.
TEST_F(NumberedFilesTest, ATouchOfAFileThatIsThereIsAnOpenForAppendingAndAClose) {
    auto& g = G();
    g.TraceBaseName = root + "T";
    g.TraceLevel = 7;
    auto traced = [&](auto&& touch) {
        const std::size_t before = Read("TDBG").size();
        touch();
        return Read("TDBG").substr(before);
    };
    auto mode = [&](const std::string& relative) {
        struct stat st {};
        EXPECT_EQ(0, ::stat((root + relative).c_str(), &st));
        return st.st_mode & 07777;
    };
    for (const char* name : {"data/TOUCHED.SLK", "data/TOUCHED.000"}) {
        SCOPED_TRACE(name);
        Write(name, "\"29/12/26\"\r\n");
        ::chmod((root + name).c_str(), 0644);
        const Str plain = Str(name).substr(5);
        const std::string opened = traced([&] {
            std::int32_t n = 0;
            ASSERT_EQ(0, Open(plain, kOpenAppend, n));
            FileClose(n);
        });
        const mode_t openedMode = mode(name);
        ::chmod((root + name).c_str(), 0644);
        const std::string touched = traced([&] { EXPECT_TRUE(FileTouchPresent(plain)); });
        EXPECT_EQ(opened, touched);
        EXPECT_NE(std::string::npos, touched.find("CLS:"));
        EXPECT_EQ(openedMode, mode(name));
        EXPECT_EQ(0600u, mode(name));
        EXPECT_EQ("\"29/12/26\"\r\n", Read(name));
        EXPECT_EQ(0, g.RtErrorFlag);
    }
    Write("data/Mixed.SLK", "");
    g.RtErrorFlag = -1;
    EXPECT_FALSE(FileTouchPresent("Mixed.SLK"));
    EXPECT_EQ(-1, g.RtErrorFlag);
    g.RtErrorFlag = 0;
    EXPECT_FALSE(FileTouchPresent("MIXED.SLK"));
    EXPECT_FALSE(FileTouchPresent("MISSING.SLK"));
    EXPECT_FALSE(Exists("data/MISSING.SLK"));
}

// The one-open read of a first field hands out what the open, the end check, the field read and
// the close hand out, with the same trace; where it is not sure of that it does nothing.
TEST_F(NumberedFilesTest, AFirstFieldReadWithOneOpenIsTheOpenTheReadAndTheClose) {
    auto& g = G();
    g.TraceBaseName = root + "T";
    g.TraceLevel = 7;
    auto traced = [&](auto&& read) {
        const std::size_t before = Read("TDBG").size();
        read();
        return Read("TDBG").substr(before);
    };
    const std::string kEmpty;
    for (const std::string& bytes :
         {std::string("\"    000   \"\r\n"), std::string("12 34\r\n"), std::string("\"a,b\",c"),
          kEmpty}) {
        SCOPED_TRACE(bytes);
        Write("data/VANDRELC.CNT", bytes);
        Str opened = "untouched", quick = "untouched";
        std::int32_t wasRead = 0;
        const std::string openTrace = traced([&] {
            std::int32_t n = 0;
            ASSERT_EQ(0, Open("VANDRELC.CNT", kOpenRead, n));
            if (FileEof(n) == 0) {
                std::int32_t mode = 0;
                FileReadItem(n, opened, mode);
                wasRead = 1;
            }
            FileClose(n);
        });
        const std::string quickTrace =
            traced([&] { EXPECT_EQ(wasRead, FileReadPresentField("VANDRELC.CNT", quick)); });
        EXPECT_EQ(opened, quick);
        EXPECT_EQ(openTrace, quickTrace);
    }
    Str field = "untouched";
    g.RtErrorFlag = -1;
    EXPECT_EQ(-1, FileReadPresentField("VANDRELC.CNT", field));
    EXPECT_EQ(-1, g.RtErrorFlag);
    g.RtErrorFlag = 0;
    EXPECT_EQ(-1, FileReadPresentField("vandrelc.cnt", field));
    EXPECT_EQ(-1, FileReadPresentField("MISSING.CNT", field));
    EXPECT_EQ("untouched", field);
}

// Folders the engine makes hold request, answer and data files: no access for others.
TEST_F(NumberedFilesTest, MadeFoldersAreOwnerAndGroupOnly) {
    const std::string folder = root + "requests";
    ASSERT_EQ(0, FileMakeDir(folder.c_str()));
    struct stat st {};
    ASSERT_EQ(0, ::stat(folder.c_str(), &st));
    EXPECT_EQ(0u, st.st_mode & S_IRWXO);
}

TEST_F(NumberedFilesTest, LineReaderStopsAtTheLengthTheFileHadWhenItOpened) {
    std::string bytes;
    for (int i = 0; i < 400; ++i) bytes += std::string(99, static_cast<char>('a' + i % 26)) + "\n";
    Write("grows.txt", bytes);
    Str name = root + "grows.txt";
    std::int32_t status = 0;
    Str line;
    FileReadNextLine(name, status, line);  // the first buffer holds 32 KiB of the 40,000 bytes
    std::ofstream(root + "grows.txt", std::ios::binary | std::ios::app) << "later\nlater\n";
    std::size_t lines = 1;
    while (status == 0) {
        FileReadNextLine(name, status, line);
        if (status == 0) ++lines;
        ASSERT_LT(lines, 500u);
    }
    EXPECT_EQ(400u, lines);
    EXPECT_EQ("", line);
}

// Lines are taken from the stream's buffer in one search where they can be; these check every
// reader against a byte-at-a-time reading of the same bytes, over files whose lines end every way
// and whose lengths fall around the read buffer (32 KiB) and the line limit (4095 bytes).
class LineReadersMatchByteReading : public NumberedFilesTest {
protected:
    static std::string RandomFile(std::mt19937& random) {
        static const char* const kEnds[] = {"\n", "\r\n", "\r", "\r\r\n", "\n\r", "", "\x1a", "\n\x1a"};
        static const std::size_t kLengths[] = {0, 1, 2, 150, 199, 4093, 4094, 4095, 4096, 5000,
                                               32766, 32767, 32768, 32769};
        std::string bytes;
        const std::size_t lines = random() % 60;
        for (std::size_t i = 0; i < lines; ++i) {
            std::size_t length = random() % 3 == 0 ? kLengths[random() % std::size(kLengths)]
                                                   : random() % 220;
            for (std::size_t k = 0; k < length; ++k) {
                const unsigned pick = random() % 40;
                bytes += pick == 0 ? '\0' : pick == 1 ? '\r' : static_cast<char>('a' + pick % 26);
            }
            bytes += kEnds[random() % std::size(kEnds)];
        }
        return bytes;
    }
    // The next line as a reader that takes one byte at a time finds it: up to and with the first
    // line feed, at most limit - 1 bytes.
    static std::string NextRaw(const std::string& bytes, std::size_t& at, std::size_t limit) {
        std::string raw;
        while (at < bytes.size() && raw.size() < limit - 1) {
            raw += bytes[at++];
            if (raw.back() == '\n') break;
        }
        return raw;
    }
    static std::string WithoutEnd(std::string line, std::size_t keep = 0) {
        while (line.size() > keep && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        return line;
    }
};

TEST_F(LineReadersMatchByteReading, TheNamedLineReader) {
    std::mt19937 random(25);
    for (int file = 0; file < 60; ++file) {
        const std::string bytes = RandomFile(random);
        Write("random.txt", bytes);
        Str name = root + "random.txt";
        std::size_t at = 0;
        for (std::size_t count = 0;; ++count) {
            // Some lines go after text already there, which must stay as it was.
            const Str before = count % 3 == 1 ? Str("kept\r") : Str();
            std::string expected = before;
            std::int32_t expectedStatus = 0;
            if (at >= bytes.size()) {
                expectedStatus = -1;
            } else {
                const std::string raw = NextRaw(bytes, at, 4096);
                expected = WithoutEnd(before + raw, before.size());
                if (raw.back() != '\n' && raw.back() != '\r' && at >= bytes.size()) {
                    if (expected.size() > before.size() && expected.back() == '\x1a')
                        expected.pop_back();
                    expectedStatus = -1;
                }
            }
            Str line = before;
            std::int32_t status = 0;
            FileReadNextLineOnto(name, status, line);
            ASSERT_EQ(expected, line) << "file " << file << " line " << count;
            ASSERT_EQ(expectedStatus, status) << "file " << file << " line " << count;
            if (status != 0) break;
        }
        EXPECT_EQ(1, FileFreeNumber());
    }
}

TEST_F(LineReadersMatchByteReading, ItemsAndLinesByNumberWithOtherReadsBetween) {
    std::mt19937 random(27);
    for (int file = 0; file < 60; ++file) {
        const std::string bytes = RandomFile(random);
        Write("random.txt", bytes);
        std::int32_t n = 0;
        ASSERT_EQ(0, Open(root + "random.txt", kOpenRead, n));
        std::size_t at = 0;
        for (int step = 0; step < 400; ++step) {
            const unsigned kind = random() % 8;
            if (kind == 0) {  // a few characters, which split the line in hand
                const std::int32_t count = static_cast<std::int32_t>(random() % 5 + 1);
                std::string expected = bytes.substr(std::min(at, bytes.size()), count);
                at += expected.size();
                expected.resize(static_cast<std::size_t>(count), ' ');
                Str chars;
                FileInputChars(chars, count, n);
                ASSERT_EQ(expected, chars) << "file " << file << " step " << step;
            } else if (kind == 1) {  // a line with its end, under a limit of its own
                const std::size_t limit = random() % 2 ? 4096 : random() % 300 + 2;
                const std::string expected = NextRaw(bytes, at, limit);
                Str line = "old";
                EXPECT_EQ(-1, FileReadLine(line, static_cast<std::int32_t>(limit), FileStream(n)));
                ASSERT_EQ(expected, line) << "file " << file << " step " << step;
            } else {
                std::string expected;
                if (at < bytes.size()) expected = WithoutEnd(NextRaw(bytes, at, 4096));
                Str item = "old";
                std::int32_t mode = 1;
                FileReadItem(n, item, mode);
                ASSERT_EQ(expected, item) << "file " << file << " step " << step;
                ASSERT_EQ(at >= bytes.size() ? -1 : 0, mode) << "file " << file << " step " << step;
            }
            ASSERT_EQ(static_cast<std::int32_t>(std::min(at, bytes.size())), FileLoc(n));
            if (at >= bytes.size()) break;
        }
        FileClose(n);
    }
}

TEST_F(LineReadersMatchByteReading, LinesReadOntoATextKeepIt) {
    std::mt19937 random(29);
    for (int file = 0; file < 60; ++file) {
        const std::string bytes = RandomFile(random);
        Write("random.txt", bytes);
        std::int32_t n = 0;
        ASSERT_EQ(0, Open(root + "random.txt", kOpenRead, n));
        std::size_t at = 0;
        Str text;
        std::string expected;
        for (int step = 0; step < 400 && at < bytes.size(); ++step) {
            // The limit counts the line alone, whatever the text before it holds.
            const std::size_t limit = random() % 2 ? 4096 : random() % 300 + 2;
            if (random() % 3 == 0) {
                expected += ',';
                text.push_back(',');
            }
            expected += NextRaw(bytes, at, limit);
            ASSERT_EQ(-1, FileReadLineOnto(text, static_cast<std::int32_t>(limit), FileStream(n)));
            ASSERT_EQ(expected, text) << "file " << file << " step " << step;
            ASSERT_EQ(static_cast<std::int32_t>(at), FileLoc(n));
        }
        // At the end nothing is added, and the read counts as made, as FileReadLine's does.
        EXPECT_EQ(-1, FileReadLineOnto(text, 4096, FileStream(n)));
        EXPECT_EQ(expected, text);
        FileClose(n);
        EXPECT_EQ(0, FileReadLineOnto(text, 4096, FileStream(n)));
        EXPECT_EQ(expected, text);
    }
}

}  // namespace
}  // namespace zov::testing
