#include "dialogs/batch_commands.h"
#include "station_fixture.h"

namespace station::testing {
namespace {

struct BatchCommandTest : StationTest {
    void SetUp() override {
        StationTest::SetUp();
        app->m_bEngineReady = true;
    }
    // The last request sent, after the start-up mode lines.
    std::string Last() const { return requests.empty() ? "" : requests.back().text; }
};

TEST_F(BatchCommandTest, RequestsAndTheirChecks) {
    EXPECT_EQ(0u, BatchNumberOk(*frame, 'V', " 0042 "));
    EXPECT_EQ(R"("U1","V","0042")", Last());
    EXPECT_EQ(0u, BatchNumberOk(*frame, 'V', ""));
    EXPECT_EQ(R"("U1","V","")", Last());

    const std::size_t sent = requests.size();
    EXPECT_EQ(14000u, ClearBatchOk(*frame, "   "));
    EXPECT_EQ(14012u, YmodemSendOk(*frame, "/data/file.txt", "555123"));
    EXPECT_EQ(14009u, YmodemSendOk(*frame, "  ", "5551234"));
    EXPECT_EQ(sent, requests.size()) << "a refused entry sends nothing";
    EXPECT_EQ((std::vector<std::string>{Msg(14000), Msg(14012), Msg(14009)}), boxes);
    EXPECT_EQ(0u, YmodemSendOk(*frame, " /data//file.txt ", "5551234"));
    EXPECT_EQ(R"("TR","/data/file.txt","5551234")", Last());
    EXPECT_EQ(0u, ClearBatchOk(*frame, " 77 "));
    EXPECT_EQ("\"" + S(11313) + "\",\"77\"", Last());
}

TEST_F(BatchCommandTest, DeleteAsksFirst) {
    win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return win32::kIdNo;
    });
    const std::size_t sent = requests.size();
    EXPECT_EQ(15053u, DeleteBatchOk(*frame, 'M'));
    EXPECT_EQ(sent, requests.size());
    win32::set_message_box_handler([](const win32::MessageBoxRequest&) { return win32::kIdYes; });
    EXPECT_EQ(0u, DeleteBatchOk(*frame, 'M'));
    EXPECT_EQ("\"" + S(11314) + "\",\"M\",\"Y\"", Last());
}

TEST_F(BatchCommandTest, OffLineGroupFiles) {
    OffLineGroupFiles files;
    EXPECT_EQ(0u, files.OnOk());
    files.defaultFile = false;
    files.input = "/data/in.DAT";
    EXPECT_EQ(14006u, files.OnOk());
    files.input.clear();
    files.results = "/data/out.DAT";
    EXPECT_EQ(14005u, files.OnOk());
    files.input = " /data/in.DAT ";
    EXPECT_EQ(0u, files.OnOk());
    TransmitOffLineGroup(*frame, files);
    EXPECT_EQ("\"" + S(11318) + R"(","","/data/in.DAT","/data/out.DAT")", Last());
    EXPECT_NE(std::string::npos, view.Log().find(S(15062)));
}

}  // namespace
}  // namespace station::testing

namespace station::testing {
namespace {

TEST_F(BatchCommandTest, CardTypeListFollowsTheViewsQuery) {
    struct CardView : PendingView {
        bool QueryCardTypes(std::vector<std::pair<char, std::string>>& types) override {
            types = {{'V', "0041"}, {'M', "0007"}};
            return true;
        }
    } cards;
    frame->AttachView(&cards);
    CardTypeChoice choice;
    choice.Load(*frame);
    ASSERT_EQ(2u, choice.types.size());
    EXPECT_EQ('V', choice.Letter());
    EXPECT_EQ("0041", choice.Current());
    choice.selected = 1;
    EXPECT_EQ('M', choice.Letter());
    // The stand-in view's query fails: the list opens empty.
    frame->AttachView(&view);
    choice.Load(*frame);
    EXPECT_TRUE(choice.types.empty());
    EXPECT_EQ("", choice.Current());
}

}  // namespace
}  // namespace station::testing
