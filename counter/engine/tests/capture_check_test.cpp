// The capture check of a host answer, processor by processor.
#include "hostmsg/capture_check.h"

#include <gtest/gtest.h>

#include "engine_fixture.h"

namespace zov::testing {
namespace {

using Capture = EngineTest;

TEST_F(Capture, RulesByProcessor) {
    const std::string fs = "\x1c";
    const std::string zerosAt46 = std::string(45, 'A') + "0000000" + "XYZ";
    const struct {
        char processor;
        const char* code;
        std::string reply;
        std::int32_t optionW, result;
    } cases[] = {
        {'M', "C1", "CAPTURED 123456", 0, 0},
        {'M', "C1", "APPROVED 123456", 0, -1},
        {'B', "CT", "APPROVED 123456", 0, -1},
        {'M', "C2", "APPROVED 123456", 0, 0},
        {'M', "C1", "", 0, -1},
        {'B', "C3", "", 0, -1},
        {'4', "CA", "0 HELD", 0, -1},
        {'4', "C1", "1 DONE", 0, 0},
        {'N', "C1", " 123456789", 0, 0},    // ten characters
        {'N', "C1", " 1234567890", 0, -1},  // eleven
        {'b', "C1", "X1234567890", 0, 0},
        {'W', "C1", zerosAt46, 0, 0},
        {'W', "C1", zerosAt46, -1, -1},
        {'W', "C1", "OK REF 000000", 0, -1},
        {'W', "C1", "OK REF 000001", 0, 0},
        {'g', "C1", "A" + fs + "0NC" + fs + "B", 0, -1},
        {'g', "C1", "A0NC" + fs + "B", 0, 0},
        {'V', "C1", "APPROVED", 0, 0},
        {'4', "C1", "", 0, 0},
        {'N', "C1", "", 0, 0},
        {'W', "C1", "", -1, 0},
        {'g', "C1", "", 0, 0},
    };
    for (const auto& c : cases) {
        auto& g = G();
        g.CurrentProcessorCode = static_cast<unsigned char>(c.processor);
        g.WorkString = c.code;
        g.ExtensionValue3 = c.reply;
        g.OptionWFlag = c.optionW;
        std::int32_t result = 7;
        ReplyNotCaptured(result);
        EXPECT_EQ(c.result, result) << c.processor << " " << c.code << " " << c.reply;
    }
}

}  // namespace
}  // namespace zov::testing
