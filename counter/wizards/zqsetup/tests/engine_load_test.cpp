// A set file the setup program writes loads in the engine.
#include "engine_load.h"

#include "setup_fixture.h"

namespace zqsetup::testing {
namespace {

TEST_F(SetupTest, AWrittenSetFileLoadsInTheEngine) {
    data.SetFieldText(2, 0, "CORNER SHOP", true);
    data.SetFieldText(1, 11, "V", true);
    const EngineLoad load = LoadInEngine(data.WriteSetFile(), {"\"UI\",\"1\"", "\"UI\",\"32\""});
    EXPECT_EQ(0, load.initResult);
    EXPECT_EQ((std::vector<std::string>{"Initializing DLL...", "DLL successfully initialized"}),
              load.notices);
    EXPECT_EQ((std::vector<std::string>{"YCORNER SHOP", "YV"}), load.answers);
}

}  // namespace
}  // namespace zqsetup::testing
