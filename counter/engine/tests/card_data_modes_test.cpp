// Card numbers stay with the owner of the installation: after the engine has rewritten its data
// files (a stored-transaction update, a day-end rollover, a sale), no file of the installation that
// holds a card number can be read by group or others, whatever the files were before.
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>

#include "entry/auto_settle.h"
#include "entry/transaction_update.h"
#include "sample_installation.h"

namespace zov::testing {
namespace {

constexpr const char* kCard = "4111111111111111";

std::string Quoted(const std::vector<std::string>& items) {
    std::string line;
    for (std::size_t i = 0; i < items.size(); ++i) line += (i ? ",\"" : "\"") + items[i] + "\"";
    return line + "\n";
}

// A stored sale on the card with its mark, as the data file holds it.
std::string Sale(const std::string& amount, const std::string& mark) {
    std::vector<std::string> main = {"C1", kCard, "1299", amount};
    main.resize(22);
    return Quoted(main) + Quoted({"12-25-2026", "10:00:00", "APPROVED 123456", mark, "", ""});
}

struct CardDataModesTest : SampleInstallationTest {
    mode_t umaskBefore = 0;
    void SetUp() override {
        umaskBefore = ::umask(022);  // the usual umask: new files readable by everyone
        SampleInstallationTest::SetUp();
    }
    void TearDown() override {
        SampleInstallationTest::TearDown();
        ::umask(umaskBefore);
    }
    // Each file of the installation that holds the card number, with its permission bits.
    std::map<std::string, mode_t> CardFiles() const {
        std::map<std::string, mode_t> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            if (bytes.str().find(kCard) == std::string::npos) continue;
            struct stat st {};
            ::stat(entry.path().c_str(), &st);
            found[entry.path().filename().string()] = st.st_mode & 0777;
        }
        return found;
    }
};

TEST_F(CardDataModesTest, NoFileHoldingACardNumberIsReadableByOthers) {
    Request init("I1");
    ASSERT_EQ(0, init.run());
    // Yesterday's data file of the installation's processor, left readable by everyone as an
    // older installation kept it: one sale marked for editing, one approved.
    const std::string data = (dir / "VANDRELC.000").string();
    std::ofstream(data, std::ios::binary)
        << "\"12-25-2026\"\n" + Sale("1.00", "E") + Sale("2.00", "A");
    ::chmod(data.c_str(), 0644);

    G().CardTypeSlot = -1;
    std::int32_t result = -1;
    TransactionFileUpdate(result, "CW");
    ASSERT_EQ(4, result) << "the edited sale is put back";
    EXPECT_EQ((std::map<std::string, mode_t>{{"VANDRELC.000", 0600}}), CardFiles());

    // The day change closes yesterday: its sales go to the monthly file, the old data file is
    // kept as the upload copy and a new one is begun.
    AutoSettleCheck();
    const auto files = CardFiles();
    EXPECT_TRUE(files.count("VANDRELC.612") && files.count("VANDRELC.UPD")) << files.size();
    for (const auto& [name, mode] : files) EXPECT_EQ(0600u, mode) << name;

    // A sale through the library entry leaves whatever it writes (trace, log, answer, data file)
    // owner-only as well.
    Request sale("\"C1\",\"" + std::string(kCard) + "\",\"1227\",\"1.00\"", 128);
    sale.run();
    EXPECT_FALSE(sale.answer().empty());
    for (const auto& [name, mode] : CardFiles()) EXPECT_EQ(0600u, mode) << name;
}

}  // namespace
}  // namespace zov::testing
