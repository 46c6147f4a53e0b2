// The text files the engine writes, byte by byte: the station and other programs read them as
// lines ended by CR LF.
#include <algorithm>

#include "dispatch_test_support.h"
#include "hostmsg/answer_handoff.h"
#include "hostmsg/sequence_numbers.h"

namespace zov::testing {
namespace {

// Empty when every line of the bytes ends in CR LF and no CR stands alone; else the first fault.
std::string LineEndFault(const std::string& bytes) {
    if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, "\r\n") != 0)
        return "the last line does not end in CR LF";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return "LF alone at " + std::to_string(i);
        if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n'))
            return "CR alone at " + std::to_string(i);
    }
    return "";
}

struct LineEndsTest : DispatchTest {};

TEST_F(LineEndsTest, DataSequenceAndAnswerFilesEndEveryLineInCrLf) {
    auto& g = G();
    // A data file: its date line and two records with their second lines.
    Write("data/VANC.000", "");
    Str dataFile = root + "data/VANC.000";
    std::int32_t number = 0, mode = kOpenAppend, status = 0;
    Str name = dataFile;
    FileOpen(name, mode, number, status);
    ASSERT_EQ(0, status);
    std::int32_t quote = -1;
    FilePrintLine(number, g.TodayText, quote);
    FileClose(number);
    for (const char* amount : {"1.00", "2.00"}) {
        LibraryRequest("\"C1\",\"4111111111111111\",\"1227\",\"" + std::string(amount) + "\"");
        g.ExtensionValue3 = "APPROVED 123456";
        g.ExtensionValue3Length = 15;
        std::int32_t extension = -1;
        ASSERT_EQ(0, FileAppendRecord(dataFile, extension));
    }

    // A sequence file, reset and then stepped.
    g.DataFileBase = root + "data/VAN";
    for (std::int32_t flag : {kSequenceReset, kSequenceStore}) {
        Str series = "Z", companion = "KEEP";
        ASSERT_EQ(0, NextSequenceNumber(series, companion, flag));
    }

    // An answer file of the record-and-answer-line mode.
    g.AnswerFileName = root + "hand.off";
    g.ExchangeKind = 1;
    g.AnswerText = "OK";
    std::int32_t code = 1, flag = 0;
    DeliverAnswer(code, flag);

    const struct {
        const char* file;
        long lines;
    } written[] = {{"data/VANC.000", 5}, {"data/VANZ.SEQ", 2}, {"hand.off", 2}};
    for (const auto& w : written) {
        const std::string bytes = Read(w.file);
        EXPECT_EQ("", LineEndFault(bytes)) << w.file << ":\n" << bytes;
        EXPECT_EQ(w.lines, std::count(bytes.begin(), bytes.end(), '\n')) << w.file;
    }
    EXPECT_EQ("\"000001\"\r\n\"KEEP\"\r\n", Read("data/VANZ.SEQ"));
}

}  // namespace
}  // namespace zov::testing
