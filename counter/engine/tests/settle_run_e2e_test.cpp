// A settlement request through the library entry on a copy of the sample installation.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "program/amounts_dates.h"
#include "program/settle_batch.h"
#include "sample_installation.h"

namespace zov::testing {
namespace {

std::string Quoted(const std::vector<std::string>& items) {
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i) line += (i ? ",\"" : "\"") + items[i] + "\"";
    return line + "\r\n";
}

std::string Sale(const std::string& amount, const std::string& date) {
    return Quoted({"C1", "4111111111111111", "1227", amount}) +
           Quoted({date, "10:00:00", "APPROVED 123456", "A", "", ""});
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

// Stands in for the batch review's close split: every record of the slot's data file is settled,
// none stays pending, and the whole batch is taken.
void WholeBatchReview(Str& text1, std::int32_t& count, Str& net, std::int32_t& items,
                      std::int32_t& settle, Str& credit, std::int32_t& force) {
    auto& g = G();
    const Str data = g.DataFileBase + g.DataFileLetters[static_cast<std::size_t>(g.CardTypeSlot)] +
                     ".000";
    const std::string all = ReadFile(data);
    const std::string stamp = "\"" + g.TodayText + "\"\r\n";
    std::ofstream(g.FileDirectory + "PND", std::ios::binary) << stamp;
    std::ofstream(g.FileDirectory + "STL", std::ios::binary) << all;
    std::ofstream(g.FileDirectory + "INP", std::ios::binary) << all;
    const auto sales = static_cast<std::int32_t>(Count(all, "\"C1\""));
    text1.clear();
    count = items = settle = sales;
    net = sales == 0 ? "" : "1350";
    credit.clear();
    force = 0;
    g.ReviewFlag = -1;
}

struct SettleEndToEnd : SampleInstallationTest {
    SettleReviewFunction kept = nullptr;
    void SetUp() override {
        SampleInstallationTest::SetUp();
        kept = SettleReview();
        SettleReview() = &WholeBatchReview;
    }
    void TearDown() override {
        SettleReview() = kept;
        SampleInstallationTest::TearDown();
    }
    std::string Answer(const std::string& request) {
        Request r(request, 128);
        r.run();
        return r.answer();
    }
    std::string Read(const std::string& name) const { return ReadFile(dir / name); }
    void Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    // The five card lines settle through processor "G"; the options line selects the list log.
    void SettleThroughG() {
        std::string set = Read("VANDRELL.SET");
        for (std::size_t p = set.find("\"V\",\"V\""); p != std::string::npos;
             p = set.find("\"V\",\"V\"", p))
            set.replace(p, 7, "\"V\",\"G\"");
        const std::string options = "\"Y\",\"Y\",\"\",\"N\"";
        const std::size_t o = set.find(options);
        ASSERT_NE(std::string::npos, o);
        set.replace(o, options.size(), "\"Y\",\"Y\",\"L\",\"N\"");
        Write("VANDRELL.SET", set);
    }
    std::string Archive() const {
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("VANDRELX.", 0) == 0 && name.size() == 12 &&
                std::isdigit(static_cast<unsigned char>(name[9])) && name != "VANDRELX.000")
                return ReadFile(e.path());
        }
        return {};
    }
};

TEST_F(SettleEndToEnd, ASettlementClosesTheBatchIntoTheArchive) {
    SettleThroughG();
    const std::string today = DateTextLocal();
    const std::string stamp = "\"" + today + "\"\r\n";
    Write("VANDRELX.000", stamp + Sale("1.00", today) + Sale("2.50", today) + Sale("10.00", today));
    const std::string init = Answer("I1");
    ASSERT_EQ(1, G().EngineInitialized) << init;
    EXPECT_EQ("Y0001" + std::string(12, ' ') + "OK ", Answer("\"ST\""));

    EXPECT_EQ(stamp, Read("VANDRELX.000"));
    const std::string both = Read("VANDRELX.000") + Archive();
    for (const char* amount : {"\"1.00\"", "\"2.50\"", "\"10.00\""})
        EXPECT_EQ(1u, Count(both, amount)) << amount << "\n" << both;
    EXPECT_EQ(1u, Count(both, "\"ST\",\"13.50\",\"3\",\"0003\"")) << both;
    EXPECT_FALSE(std::filesystem::exists(dir / "VANDRELX.CLS"));
}

}  // namespace
}  // namespace zov::testing
