#include "entry/trx_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../../engine/tests/base_fixture.h"
#include "base/engine_state.h"
#include "batch/batch_list.h"
#include "client_batch.h"
#include "entry/auth_doc.h"
#include "plugins/plugin_tables.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "shared/plugin_file.h"
#include "shared/swipe_capture.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"
#include "win32/clock.h"
#include "win32/program_folder.h"

namespace orlen::testing {
namespace {

using namespace entry;

class TrxViewTest : public EngineTest, public AuthDocWindows {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        E().engineMode = 2;
        FreePluginResources();
        std::ifstream in(CLIENT_PLUGIN, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        PluginResources().LoadBytes(bytes.str());
        ASSERT_EQ(SetupFile().Open(SetupFilePath()), 0);
        ASSERT_TRUE(LoadGlobalOptions());
        SetWord(GlobalOptions(), 14, 50);
        SetupFile().PutResource(GlobalOptions(), "Opts", kGlobalOptionsId, kGlobalOptionsSize,
                                "Global");
        ASSERT_TRUE(LoadSetup()) << (boxes.empty() ? "" : boxes[0].text);
        station = LocalWorkStation();
        ASSERT_NE(station, nullptr);
        SetClientDownloadStarter([](bool) {});
        batch = std::make_unique<CClientBatch>(station, &list);
        doc = std::make_unique<CAuthDoc>("Batch.trx");
        doc->SetStation(station, batch.get());
        doc->SetWindows(this);
        ResetSwipeCapture();
        win32::take_tones();
    }
    void TearDown() override {
        views.clear();
        doc.reset();
        ResetSwipeCapture();
        SetClientDownloadStarter(nullptr);
        batch.reset();
        SetupFile().Close();
        FreePluginResources();
        win32::release_all_keys();
        EngineTest::TearDown();
    }
    CTrxView* NewTransactionWindow() override {
        views.push_back(std::make_unique<CTrxView>(doc.get()));
        return views.back().get();
    }
    void ActivateTransactionWindow(CTrxView* view) override { activated.push_back(view); }

    CTrxView& NewSale() {
        CTrxView* view = doc->OnNewTransaction();
        EXPECT_NE(view, nullptr);
        return *view;
    }
    // One tick per character, as a reader or a quick clerk types.
    static void Type(CTrxView& view, const std::string& text) {
        for (char c : text) {
            win32::clock::advance_ms(17);
            view.KeyChar(static_cast<unsigned char>(c));
        }
    }

    CWorkStation* station = nullptr;
    CBatchList list;
    std::unique_ptr<CClientBatch> batch;
    std::unique_ptr<CAuthDoc> doc;
    std::vector<std::unique_ptr<CTrxView>> views;
    std::vector<CTrxView*> activated;
};

TEST_F(TrxViewTest, TheStatusTellsWhyTheSaleCannotBeAuthorizedYet) {
    CTrxView& view = NewSale();
    EXPECT_EQ(view.Focus(), kCardNumber);
    Type(view, "4111111111111111");
    EXPECT_EQ(view.Field(kCardNumber)->text, "4111111111111111");
    EXPECT_EQ(view.StatusText(), "Amount is missing");
    EXPECT_FALSE(view.ButtonOf(Button::kAuthorize).enabled);
    Type(view, "\t1229");
    EXPECT_EQ(view.Focus(), kExpiry);
    view.FocusAmountCycle();
    Type(view, "1.00");
    EXPECT_EQ(view.Transaction()->Amount(txn::kLineAmount), 1.00);
    EXPECT_EQ(view.Field(kSubtotal)->text, "1.00");
    EXPECT_EQ(view.StatusText(), "");
    EXPECT_TRUE(view.ButtonOf(Button::kAuthorize).enabled);
}

TEST_F(TrxViewTest, TheStationsCardSettingsDecideHonourAndDeposit) {
    CTransaction probe(station, batch.get());
    probe.SetText(txn::kAccount, txn::kAccountSlot, "411111", 6);
    probe.ResolveIssuer();
    Byte* card = station->cardRecord + 8 + 36 * probe.GetCardTypeIndex();

    card[1] = 0;  // accepted, not deposited
    CTrxView& view = NewSale();
    Type(view, "41111");
    EXPECT_TRUE(win32::take_tones().empty());
    Type(view, "1");
    EXPECT_EQ(win32::take_tones(), (std::vector<win32::Tone>{{200, 200}}));
    EXPECT_EQ(view.Types().items[std::size_t(view.Types().selection)].first, "Auth Only NO DEPOSIT");
    Type(view, "1");
    EXPECT_TRUE(win32::take_tones().empty());

    card[0] = 0;  // not accepted
    CTrxView& refused = NewSale();
    Type(refused, "4111111111111111\t1229");
    refused.FocusAmountCycle();
    Type(refused, "1.00");
    EXPECT_EQ(refused.StatusText(), "Card type not honored");
    EXPECT_FALSE(refused.ButtonOf(Button::kAuthorize).enabled);
}

TEST_F(TrxViewTest, CategoriesChangeTheFieldsAndTheTabOrder) {
    CTrxView& view = NewSale();
    auto select = [&](int category) {
        for (std::size_t i = 0; i < view.Categories().items.size(); ++i)
            if (view.Categories().items[i].second == category) view.OnListChanged(kCategoryList, int(i));
        view.UpdateFields();
    };
    auto inSlots = [&](int id) {
        for (int s : view.Slots())
            if (s == id) return true;
        return false;
    };
    // Both check categories only where the agency offers them: put them in directly.
    view.Categories().items = {{"Credit Card", 1}, {"Check/MICR", 4}, {"Check/License", 5}};
    select(kCategoryMicr);
    EXPECT_TRUE(view.HasField(kCheckNumber));
    EXPECT_FALSE(view.HasField(kDriverState));
    EXPECT_FALSE(inSlots(kExpiry));
    EXPECT_EQ(view.Field(kCardNumber)->kind, 0);
    select(kCategoryLicense);
    EXPECT_TRUE(view.HasField(kCheckNumber));
    ASSERT_TRUE(view.HasField(kDriverState));
    EXPECT_EQ(view.Field(kDriverState)->limit, 2);
    EXPECT_TRUE(inSlots(kExpiry));
    select(kCategoryCredit);
    EXPECT_FALSE(view.HasField(kCheckNumber));
    EXPECT_FALSE(view.HasField(kDriverState));
    EXPECT_EQ(view.Field(kCardNumber)->kind, 3);
}

TEST_F(TrxViewTest, FocusWrapsAndCtrlSpaceWalksTheAmounts) {
    CTrxView& view = NewSale();
    int last = 0;
    for (int id : view.Slots())
        if (id && !view.Field(id)->readOnly) last = id;
    view.SetFocus(last);
    view.FocusNextField();
    EXPECT_EQ(view.Focus(), kCardNumber);
    view.FocusPreviousField();
    EXPECT_EQ(view.Focus(), last);

    win32::set_key_down(win32::kVkShift, true);
    view.SetFocus(kCardNumber);
    view.KeyChar('\t');
    EXPECT_EQ(view.Focus(), last);
    win32::set_key_down(win32::kVkShift, false);

    std::vector<int> walked;
    view.SetFocus(kCardNumber);
    for (int i = 0; i < 7; ++i) {
        view.FocusAmountCycle();
        walked.push_back(view.Focus());
    }
    EXPECT_EQ(walked, (std::vector<int>{kAmount1, kAmount2, kAmount3, kAmount4, kTax, kTip, kAmount1}));
    EXPECT_EQ(view.Field(kAmount1)->selEnd, view.Field(kAmount1)->text.size());
}

TEST_F(TrxViewTest, FieldsTakeWhatTheirKindAndLengthAllow) {
    CTrxView& view = NewSale();
    view.SetFocus(kInitials);
    Type(view, "abc");
    win32::take_tones();
    Type(view, "A");
    EXPECT_EQ(win32::take_tones(), (std::vector<win32::Tone>{{200, 200}}));
    Type(view, ".\b");
    EXPECT_TRUE(win32::take_tones().empty());
    EXPECT_EQ(view.Field(kInitials)->text, "abc");

    view.SetFocus(kCardNumber);
    Type(view, "4A1");
    EXPECT_TRUE(win32::take_tones().empty());
    EXPECT_EQ(view.Field(kCardNumber)->text, "41");

    view.SetFocus(kDepartment);
    EXPECT_FALSE(view.Paste("123456"));
    EXPECT_TRUE(view.Field(kDepartment)->text.empty());
    EXPECT_TRUE(view.Paste("12345"));
    EXPECT_EQ(view.Field(kDepartment)->text, "12345");

    Type(view, "\r");
    EXPECT_EQ(win32::take_tones(), (std::vector<win32::Tone>{{100, 100}}));
}

TEST_F(TrxViewTest, ABadAmountStopsTheExchangeAtItsField) {
    CTrxView& view = NewSale();
    view.Field(kAmount2)->text = "1,000.00";
    view.SetFocus(kCardNumber);
    EXPECT_FALSE(view.UpdateTransaction());
    EXPECT_EQ(view.Focus(), kAmount2);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Invalid dollar format");
}

TEST_F(TrxViewTest, ASwipeIntoTheBatchWindowOpensATransactionWindow) {
    const std::string track = ";4111111111111111=27121010000?";
    for (char c : track) {
        win32::clock::advance_ms(17);
        EXPECT_TRUE(doc->PreTranslateKey(static_cast<unsigned char>(c), nullptr)) << c;
    }
    ASSERT_EQ(views.size(), 1u);
    CTrxView& view = *views[0];
    EXPECT_EQ(view.Field(kCardNumber)->text, "4111111111111111");
    EXPECT_EQ(view.Field(kExpiry)->text, "1227");
    EXPECT_EQ(view.Focus(), kAmount1);
    EXPECT_TRUE(view.modified);
    EXPECT_FALSE(view.ButtonOf(Button::kEntryMode).enabled);
    // A lone start character, then a pause: the next keystroke is the clerk's again.
    EXPECT_TRUE(doc->PreTranslateKey(';', nullptr));
    win32::clock::advance_ms(1000);
    EXPECT_FALSE(doc->PreTranslateKey('5', nullptr));
}

}  // namespace
}  // namespace orlen::testing
