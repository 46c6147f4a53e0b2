// A settlement request through the library entry on a copy of the sample installation.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "record/amounts_dates.h"
#include "settle_test_support.h"

namespace zov::testing {
namespace {

struct SettleEndToEnd : SettleInstallationTest {};

TEST_F(SettleEndToEnd, ASettlementClosesTheBatchIntoTheArchive) {
    SettleThroughG();
    const std::string today = DateTextLocal();
    const std::string stamp = "\"" + today + "\"\r\n";
    Write("VANDRELC.000", stamp + Sale("1.00", today) + Sale("2.50", today) + Sale("10.00", today));
    const std::string init = Answer("I1");
    ASSERT_EQ(1, G().EngineInitialized) << init;
    EXPECT_EQ("Y0001" + std::string(12, ' ') + "OK ", Answer("\"ST\""));

    EXPECT_EQ(stamp, Read("VANDRELC.000"));
    const std::string both = Read("VANDRELC.000") + Archive();
    for (const char* amount : {"\"1.00\"", "\"2.50\"", "\"10.00\""})
        EXPECT_EQ(1u, Count(both, amount)) << amount << "\n" << both;
    EXPECT_EQ(1u, Count(both, "\"ST\",\"13.50\",\"3\",\"0003\"")) << both;
    EXPECT_FALSE(std::filesystem::exists(dir / "VANDRELC.CLS"));
}

}  // namespace
}  // namespace zov::testing
