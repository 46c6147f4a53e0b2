// A settlement of the sample installation through the request entry: processor "0" sends its
// header and details and then its closing record over the modem line to the simulated host.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../settle_test_support.h"
#include "sample_host_test.h"

namespace zov::testing {
namespace {

namespace sim = zov::hostsim;

std::string KeyedSale(const std::string& amount) {
    std::vector<std::string> main = {"C1", "4111111111111111", "1227", amount};
    main.resize(22);
    return Quoted(main) +
           Quoted({"12-26-2026", "10:00:00", "AUTHORIZATION 00123456", "A100", "", "000001"});
}

struct SettleTransmissionEndToEnd : SampleHostTest {
    void SetUp() override {
        SampleInstallationTest::SetUp();

        // The sample settles with processor "0"; its settlement lines run at 9600 baud.
        std::string set = Read("VANDRELL.SET");
        const std::string line = "\"5551235\",\"2400\"";
        for (std::size_t p = set.find(line); p != std::string::npos; p = set.find(line, p + 1))
            set.replace(p, line.size(), "\"5551235\",\"9600\"");
        const std::string options = "\"Y\",\"Y\",\"\",\"N\"";
        const std::size_t o = set.find(options);
        ASSERT_NE(std::string::npos, o);
        set.replace(o, options.size(), "\"Y\",\"Y\",\"\",\"L\"");
        Write("VANDRELL.SET", set);
        Write("VANDRELC.000",
              "\"12-26-2026\"\r\n" + KeyedSale("1.00") + KeyedSale("2.50") + KeyedSale("10.00"));
    }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string Archive() const {
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("VANDRELC.", 0) == 0 && name.size() == 12 &&
                std::isdigit(static_cast<unsigned char>(name[9])) && name != "VANDRELC.000")
                return Read(name);
        }
        return {};
    }
};

// The host takes the first record with "00" (no text for the run) and answers the closing
// record with the batch result; it opens each exchange of the held line with ENQ. The batch
// review is the installation's own.
TEST_F(SettleTransmissionEndToEnd, ProcessorZeroSendsHeaderDetailsAndClosingRecord) {
    sim::BatchReceive batch;
    batch.answer = [](const std::string&, int) { return std::string("00"); };
    batch.closing = [](const std::string& record) { return record.rfind("DATAF003", 0) == 0; };
    batch.result = "00B";
    sim::HostScript host;
    host.EvenParity().ReceiveBatch(batch).ExpectHangUp();
    Start(std::move(host));
    Answer("I1");
    // No printer is set: the review lists the batch to the screen, which shows nothing here.
    G().TraceLevel = 2;
    G().TraceBaseName = (dir / "ZQCOM").string();
    const std::string log = Read("VANDRELL.MLG");
    EXPECT_EQ("Y00B000001", Answer("\"ST\""));

    const auto results = simulator.results(0);
    ASSERT_FALSE(results.empty()) << simulator.failure();
    const auto& frames = results[0].records;
    ASSERT_EQ(2u, frames.size()) << simulator.failure();
    EXPECT_EQ(0u, frames[0].find("DATAF002")) << frames[0];
    ASSERT_GE(frames[0].size(), 228u);
    const std::string block = frames[0].substr(frames[0].size() - 228);
    EXPECT_EQ("1", block.substr(0, 1));
    EXPECT_EQ(
        "2"
        "4111111111111111"
        "1226"
        "0001000"
        "S",
        block.substr(188, 29))
        << block;
    EXPECT_EQ(
        "123456"
        "111"
        "  ",
        block.substr(217))
        << block;
    EXPECT_EQ(0u, frames[1].find("DATAF0033")) << "the closing record: 3 and the review's text";

    EXPECT_EQ("\"12-26-2026\"\r\n", Read("VANDRELC.000"));
    const std::string both = Read("VANDRELC.000") + Archive();
    for (const char* amount : {"\"1.00\"", "\"2.50\"", "\"10.00\""})
        EXPECT_EQ(1u, Count(both, amount)) << amount << "\n" << both;
    EXPECT_EQ(1u, Count(both, "\"ST\"")) << both;
    EXPECT_EQ(1u, Count(Read("VANDRELL.MLG"), "\"ST\"") - Count(log, "\"ST\""));
    const std::string trace = Read("ZQCOMDBG");
    EXPECT_NE(std::string::npos, trace.find("SEND MESSAGE:"));
    EXPECT_EQ(std::string::npos, trace.find("4111111111111111")) << "records are masked";
}

}  // namespace
}  // namespace zov::testing

namespace zov::testing {
namespace {

// The installation's first card line settles with "s" and no other line settles. The "s" line
// is framed by the engine's serial port (seven data bits and parity), so the host's bytes reach
// it as they are: no parity bits on the simulated line.
struct SettleLowerSEndToEnd : SettleTransmissionEndToEnd {
    void SetUp() override {
        SettleTransmissionEndToEnd::SetUp();
        std::string set = Read("VANDRELL.SET");
        for (std::size_t p = set.find("\"V\",\"0\""); p != std::string::npos;
             p = set.find("\"V\",\"0\"", p))
            set.replace(p, 7, "\"V\",\"-\"");
        set.replace(set.find("\"V\",\"-\",\"VISA\""), 7, "\"V\",\"s\"");
        Write("VANDRELL.SET", set);
        std::filesystem::remove(dir / "VANDRELC.000");
        Write("VANDRELV.000", "\"12-26-2026\"\r\n" + KeyedSale("1.00") + KeyedSale("2.50"));
    }
    // The archived batches of the "V" file letter.
    std::string ArchiveV() const {
        std::string archive;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("VANDRELV.", 0) == 0 && name != "VANDRELV.000" &&
                std::isdigit(static_cast<unsigned char>(name.back())))
                archive += Read(name);
        }
        return archive;
    }
};

// The host takes the block of both sales without a word (an empty answer lets the pass go on)
// and answers the closing record, the batch counter alone, with its approval. Each record
// starts with its type as the message code: "b" (98, the first and last block of the
// transactions), then "c" (99, the end of the batch).
TEST_F(SettleLowerSEndToEnd, BothDetailRecordsReachTheHostAndThePassCloses) {
    sim::BatchReceive batch;
    batch.answer = [](const std::string&, int) { return std::string(); };
    batch.closing = [](const std::string& record) { return record == "c0002"; };
    batch.result = "APPROVED 4411";
    sim::HostScript host;
    host.ReceiveBatch(batch).ExpectHangUp();
    Start(std::move(host));
    Answer("I1");
    G().PrinterSetting = (dir / "listing.prn").string();  // the review lists the batch there
    EXPECT_EQ("YAPPROVED 4411000001", Answer("\"ST\""));

    const auto results = simulator.results(0);
    ASSERT_FALSE(results.empty()) << simulator.failure();
    const auto& frames = results[0].records;
    ASSERT_EQ(2u, frames.size()) << simulator.failure();
    // The reference is the sales' PS/2000 data rearranged: the 13th character of the stored
    // response, its characters 1-3, the first stored amount (100 in both stored status fields),
    // 19-22 and 4-18.
    const auto detail = [](const std::string& amount) {
        return "0"
               "4111111111111111"
               "2712"
               "122626"
               "1000" +
               amount +
               "123456"
               "N"
               "A00"
               "0000100"
               "    " +
               std::string(15, '0') + "\x0b";
    };
    EXPECT_EQ(
        "b"
        "0001"
        "0002"
        "000000350"
        "\x1c"
        "0001" +
            detail("0000100") + detail("0000250"),
        frames[0]);
    EXPECT_EQ("c0002", frames[1]);

    EXPECT_EQ("\"12-26-2026\"\r\n", Read("VANDRELV.000"));
    const std::string archive = ArchiveV();
    for (const char* amount : {"\"1.00\"", "\"2.50\""})
        EXPECT_EQ(1u, Count(archive, amount)) << amount << "\n" << archive;
}

}  // namespace
}  // namespace zov::testing

namespace zov::testing {
namespace {

// The first card line settles with "V", the others do not settle.
struct SettleVEndToEnd : SettleLowerSEndToEnd {
    void SetUp() override {
        SettleLowerSEndToEnd::SetUp();
        Edit("VANDRELL.SET", "\"V\",\"s\"", "\"V\",\"V\"");
    }
};

// Every record but the last goes as a block ended by ETB and is taken with ACK alone (an answer
// would end the pass); the trailer ends with ETX and the host answers it with its approval. Each
// record starts with its type "51.": the header of the pass (its form with the pass option,
// "JE"), the two "5" records, and the trailer with its count and totals.
TEST_F(SettleVEndToEnd, EveryRecordReachesTheHostAndThePassCloses) {
    sim::BatchReceive batch;
    batch.block_end = sim::kEtb;
    batch.answer = [](const std::string&, int) { return std::string(); };
    batch.closing = [](const std::string& record) { return record.rfind("51.J50", 0) == 0; };
    batch.result = "APPROVED 4411";
    sim::HostScript host;
    host.ReceiveBatch(batch).ExpectHangUp();
    Start(std::move(host));
    Answer("I1");
    G().PrinterSetting = (dir / "listing.prn").string();  // the review lists the batch there
    EXPECT_EQ("YAPPROVED 4411000001", Answer("\"ST\""));

    const auto results = simulator.results(0);
    ASSERT_FALSE(results.empty()) << simulator.failure();
    const auto& records = results[0].records;
    const auto detail = [](const std::string& amount, char sequence) {
        return "51.JG512264111111111111111      X@" + amount + " T123456000" + sequence +
               "100000000000000000000A000000000000000    " + amount;
    };
    const std::vector<std::string> expected = {
        "51.JE01226ER001" + std::string(45, ' ') + "000000" + std::string(17, ' '),
        detail("000000000100", '1'),
        detail("000000000250", '2'),
        "51.J50"
        "1226"
        "00"
        "001"
        "000000005"
        "0000000000000350" +
            std::string(16, '0') + "0000000000000350" + std::string(11, '0'),
    };
    EXPECT_EQ(expected, records) << simulator.failure();
    const std::string line = simulator.log().Received();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const char end = i + 1 < records.size() ? sim::kEtb : sim::kEtx;
        EXPECT_NE(std::string::npos, line.find(sim::kStx + records[i] + end)) << i;
    }

    EXPECT_EQ("\"12-26-2026\"\r\n", Read("VANDRELV.000"));
    const std::string archive = ArchiveV();
    for (const char* amount : {"\"1.00\"", "\"2.50\""})
        EXPECT_EQ(1u, Count(archive, amount)) << amount << "\n" << archive;
}

}  // namespace
}  // namespace zov::testing
