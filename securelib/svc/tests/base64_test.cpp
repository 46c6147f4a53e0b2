#include "svc/base64.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>

#include "crypto_fixtures.h"
#include "run_program.h"

namespace {

std::string Encoded(const std::string& bytes) {
    CVKLItem in = Item(bytes), out;
    EXPECT_EQ(CVKLBase64::Encode(&out, &in), eVKL_OK);
    return Text(out);
}

TEST(Base64, EncodesAndDecodesWithPadding) {
    struct Case {
        std::string bytes, text;
    };
    const Case cases[] = {{"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""},
                          {std::string("\0\xff\x80", 3), "AP+A"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Encoded(c.bytes), c.text);
        CVKLItem in = Item(c.text), out;
        ASSERT_EQ(CVKLBase64::Decode(&out, &in), eVKL_OK) << c.text;
        EXPECT_EQ(Text(out), c.bytes);
        EXPECT_NE(out.GetBuffer(), nullptr);
    }
}

TEST(Base64, LinesEndedByCrLfDecodeAsOne) {
    std::string bytes;
    for (int i = 0; i < 200; ++i) bytes += static_cast<char>(i * 13);
    const std::string flat = Encoded(bytes);
    std::string lines;
    for (std::size_t i = 0; i < flat.size(); i += 76) lines += flat.substr(i, 76) + "\r\n";
    CVKLItem in = Item(lines), out;
    ASSERT_EQ(CVKLBase64::Decode(&out, &in), eVKL_OK);
    EXPECT_EQ(Text(out), bytes);

    // The text ends at its first NUL.
    CVKLItem withNul = Item(std::string("YWJj\0garbage", 12));
    ASSERT_EQ(CVKLBase64::Decode(&out, &withNul), eVKL_OK);
    EXPECT_EQ(Text(out), "abc");
}

TEST(Base64, RefusesForeignCharactersAndShortGroups) {
    for (const std::string text : {"YW*j", "YWJ", "YWJjY", "YWJj\nYWJj", "=WJj", "Y\x80Jj",
                                   "YW=*", "YWJj\r\r\nYWJj"}) {
        CVKLItem in = Item(text), out = Item("kept");
        EXPECT_EQ(CVKLBase64::Decode(&out, &in), eVKL_InvalidArgument) << text;
        EXPECT_EQ(Text(out), "kept");
    }
}

TEST(Base64, MatchesPythonsBase64BothWays) {
    std::mt19937 generator(83);
    std::string bytes(1000, '\0');
    for (auto& b : bytes) b = static_cast<char>(generator());
    char pattern[] = "/tmp/securelib-base64-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path dir = pattern;
    WriteFile((dir / "bytes").string(), bytes);
    const std::string ours = Encoded(bytes);
    WriteFile((dir / "ours").string(), ours);

    std::string theirs;
    ASSERT_EQ(RunProgram({"python3", "-c",
                          "import base64,sys; sys.stdout.write(base64.b64encode("
                          "open(sys.argv[1],'rb').read()).decode())",
                          (dir / "bytes").string()},
                         &theirs),
              0);
    EXPECT_EQ(ours, theirs);
    std::string same;
    ASSERT_EQ(RunProgram({"python3", "-c",
                          "import base64,sys; print(base64.b64decode(open(sys.argv[1]).read(),"
                          " validate=True) == open(sys.argv[2],'rb').read())",
                          (dir / "ours").string(), (dir / "bytes").string()},
                         &same),
              0);
    EXPECT_EQ(same, "True\n");
    CVKLItem text = Item(theirs), back;
    ASSERT_EQ(CVKLBase64::Decode(&back, &text), eVKL_OK);
    EXPECT_EQ(Text(back), bytes);
    std::filesystem::remove_all(dir);
}

}  // namespace
