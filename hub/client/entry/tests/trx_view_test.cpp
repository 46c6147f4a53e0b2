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
#include "plugin_builder/plugin_builder.h"
#include "plugins/plugin_tables.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "shared/plugin_file.h"
#include "shared/swipe_capture.h"
#include "shared/utilities.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"
#include "engine_hooks.h"
#include "host.h"
#include "printer/page_device.h"
#include "serial/port_names.h"
#include "serial/pty_pair.h"
#include "serial_port.h"
#include "net/tcp_socket.h"
#include "net/ui_loop.h"
#include "shared/hub_socket.h"
#include "shared/socket_errors.h"
#include "win32/clock.h"
#include "win32/program_folder.h"

namespace orlen::testing {
namespace {

using namespace entry;

// What the form asks of its window.
struct PrintingHost : TrxViewHost {
    bool confirm = true;
    std::vector<std::string> confirmations;
    int closed = 0;
    bool Confirm(const std::string& text) override {
        confirmations.push_back(text);
        return confirm;
    }
    void CloseFrame() override { ++closed; }

    bool answer = true;
    std::vector<ui::PrintSetup> asked;
    std::vector<ui::PrintPreview> previews;
    bool AskPrint(ui::PrintSetup& setup) override {
        asked.push_back(setup);
        return answer;
    }
    void ShowPreview(ui::PrintPreview preview) override { previews.push_back(std::move(preview)); }
};

// The program's hooks for printing: the engine's serial lines, with the clock moved on while it
// waits, and its text boxes onto the print surface.
struct PrintHooks : Host {
    CConnection* MakeLine() override { return new CSerialPort(); }
    void PumpMessages() override { win32::clock::advance_ms(20); }
    void DrawTextBox(const Byte* text, int length, const std::int16_t* r, int align) override {
        DrawEngineTextBox(text, length, r, align);
    }
};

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
        printer::record_page_documents(true);
        printer::clear_recorded_page_documents();
        SetHost(&hooks);
    }
    void TearDown() override {
        SetHost(nullptr);
        printer::record_page_documents(false);
        printer::clear_recorded_page_documents();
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

    // The receipt printer: its kind, copies, automatic and dialog flags and header.
    void SetPrinter(int kind, int copies, bool automatic, bool dialog) {
        Byte* printer = station->printerRecord;
        SetWord(printer, 22, std::uint16_t(kind));
        SetWord(printer, 20, std::uint16_t(copies));
        SetWord(printer, 10, 1);
        printer[452] = automatic;
        printer[454] = dialog;
        printer[34] = 10;
        std::memcpy(printer + 35, "ORLEN CAFE", 10);
    }

    PrintHooks hooks;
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

TEST_F(TrxViewTest, ThePluginsCheckTextsWordTheStatus) {
    // A list loaded ahead of the client's plug-in is found first.
    std::vector<std::string> checks(7, "?");
    checks[6] = "Key the amount";
    std::ifstream in(CLIENT_PLUGIN, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    PluginResources().Clear();
    builder::PluginFile first;
    first.Add("STR#", 402, "Checks", builder::StringList(checks));
    PluginResources().LoadBytes(first.bytes());
    PluginResources().LoadBytes(bytes.str());
    CTrxView& view = NewSale();
    Type(view, "4111111111111111\t1229");
    EXPECT_EQ(view.StatusText(), "Key the amount");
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

TEST(TransactionFrame, StaysWithinTheMainWindowOrGoesToItsCorner) {
    const ui::Rect main{0, 0, 800, 600};
    const struct {
        ui::Rect frame;
        ui::Rect placed;
    } cases[] = {
        {{10, 10, 622, 370}, {10, 10, 622, 10 + 22 * 16}},
        {{300, 300, 912, 660}, {4, 4, 616, 4 + 22 * 16}},
        {{-700, 10, -88, 370}, {4, 4, 616, 4 + 22 * 16}},
    };
    for (const auto& c : cases) {
        const ui::Rect placed = PlaceTransactionFrame(c.frame, main, 16);
        EXPECT_EQ(placed.left, c.placed.left);
        EXPECT_EQ(placed.top, c.placed.top);
        EXPECT_EQ(placed.right, c.placed.right);
        EXPECT_EQ(placed.bottom, c.placed.bottom);
    }
}

// A hub on loopback that answers every request with the reply it was given.
class AuthorizeTest : public TrxViewTest, public HubSocketHost {
  protected:
    void SetUp() override {
        TrxViewTest::SetUp();
        E().keepRunning = 1;
        listener = std::make_unique<net::TcpListener>(net::UiLoop::Main());
        ASSERT_EQ(listener->Listen(0), 0);
        port = listener->LocalPort();
        listener->onAccept = [this] {
            auto peer = std::make_unique<net::TcpSocket>(net::UiLoop::Main());
            if (listener->Accept(*peer) != 0) return;
            net::TcpSocket* p = peer.get();
            const std::size_t index = requests.size();
            requests.emplace_back();
            p->onReceive = [this, p, index](int) {
                char bytes[512];
                const int n = p->Receive(bytes, sizeof bytes);
                if (n <= 0) return;
                requests[index].append(bytes, std::size_t(n));
                if (requests[index].back() == '\x1e') p->Send(reply.data(), int(reply.size()));
            };
            peers.push_back(std::move(peer));
        };
        net::UiLoop::Main().SetPumpHook([] { win32::clock::advance_ms(10); });
        HubAddress address;
        ASSERT_TRUE(ParseDottedAddress("127.0.0.1", address.address));
        address.SetName("Server");
        doc->SetHubLine(address, this);
    }
    void TearDown() override {
        net::UiLoop::Main().SetPumpHook(nullptr);
        peers.clear();
        listener.reset();
        TrxViewTest::TearDown();
    }
    std::uint16_t HubPort() override { return port; }
    void ReportSocketError(int error) override { shown.push_back(SocketErrorText(error)); }

    CTrxView& KeyedSale() {
        CTrxView& view = NewSale();
        Type(view, "4111111111111111\t1229");
        view.FocusAmountCycle();
        Type(view, "1.00");
        return view;
    }

    std::unique_ptr<net::TcpListener> listener;
    std::vector<std::unique_ptr<net::TcpSocket>> peers;
    std::vector<std::string> requests;
    std::vector<std::string> shown;
    std::string reply = "KifaRT002011\tSTAT=1\tAUTH=123456\tRSPT=APPROVED 123456\tREFN=000042\t\x1e";
    std::uint16_t port = 0;
};

TEST_F(AuthorizeTest, TheHubsApprovalFillsTheForm) {
    CTrxView& view = KeyedSale();
    ASSERT_TRUE(view.ButtonOf(Button::kAuthorize).enabled);
    view.OnAuthorize();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0],
              "KifaIT002011\tTYPE=NA\tPANN=4111111111111111\tEXPD=1229\tAMNT=1.00\tSEQN=1\x1e");
    const CTransaction& t = *view.Transaction();
    EXPECT_EQ(t.Field16(txn::kStatus), kStatusApproved);
    EXPECT_EQ(view.StatusText(), "APPROVED 123456");
    EXPECT_EQ(view.Field(kAuthCode)->text, "123456");
    EXPECT_EQ(S(t.record + txn::kReference), "000042");
    EXPECT_FALSE(view.ButtonOf(Button::kAuthorize).enabled);
    EXPECT_TRUE(view.ButtonOf(Button::kVoid).enabled);
    EXPECT_TRUE(view.Field(kCardNumber)->readOnly);
    // An approved transaction takes no more keys.
    win32::take_tones();
    view.SetFocus(kInitials);
    Type(view, "a");
    EXPECT_EQ(win32::take_tones(), (std::vector<win32::Tone>{{200, 200}}));
}

TEST_F(AuthorizeTest, TheAnswerIsReadByItsKeysInAnyOrder) {
    const char* const replies[] = {
        "KifaRT002011\tAUTH=123456\tSTAT=1\tRSPT=APPROVED 123456\tREFN=000042\t\x1e",
        "KifaRT002011\trefn=000042\tRSPT=APPROVED 123456\tMRCH=M1\tAUTH=123456\tSTAT=1\x1e",
        "KifaRT002011\tTYPE=NA\tPANN=4111111111111111\tSEQN=1\tITMN=7\tAUTH=123456"
        "\tRSPT=APPROVED 123456\tREFN=000042\tSTAT=1\t\x1e",
    };
    for (const char* r : replies) {
        reply = r;
        CTrxView& view = KeyedSale();
        view.OnAuthorize();
        const CTransaction& t = *view.Transaction();
        EXPECT_EQ(t.Field16(txn::kStatus), kStatusApproved) << r;
        EXPECT_EQ(view.Field(kAuthCode)->text, "123456") << r;
        EXPECT_EQ(view.StatusText(), "APPROVED 123456") << r;
        EXPECT_EQ(S(t.record + txn::kReference), "000042") << r;
        // Approved: the same sale cannot be sent a second time.
        EXPECT_FALSE(view.ButtonOf(Button::kAuthorize).enabled) << r;
    }
}

TEST_F(AuthorizeTest, NoHubListeningLeavesTheTransactionPending) {
    listener.reset();
    CTrxView& view = KeyedSale();
    view.OnAuthorize();
    EXPECT_EQ(shown, std::vector<std::string>{"Network error 10061: Connection refused"});
    EXPECT_EQ(view.Transaction()->Field16(txn::kStatus), kStatusPending);
    EXPECT_TRUE(view.ButtonOf(Button::kAuthorize).enabled);
}

// The texts a paint draws, and the picture it shows.
std::vector<std::string> Texts(const ui::Drawing& drawing) {
    std::vector<std::string> texts;
    for (const auto& e : drawing)
        if (e.kind == ui::DrawElement::Kind::kText) texts.push_back(e.text);
    return texts;
}
bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST_F(TrxViewTest, ThePaintFollowsDeliveryCardAndStatus) {
    constexpr int h = 16;
    CTrxView& view = NewSale();
    CTransaction& t = *view.Transaction();
    const ui::Drawing first = view.Paint(h, 612, 22 * h);
    // The top row's first slot, and the date of the entry from the clock.
    EXPECT_EQ(first[0], ui::Polyline({{6, 20}, {220, 20}}, ui::kLightGray));
    EXPECT_EQ(first[6], ui::Text("01/05/03", {500, 18 - h, 600, 18}, 2));
    EXPECT_TRUE(Has(Texts(first), "Account Number"));
    EXPECT_TRUE(Has(Texts(first), "Exp Date"));

    t.record[txn::kPresence] = 2;
    const auto send = Texts(view.Paint(h, 612, 22 * h));
    EXPECT_TRUE(Has(send, "Shipping"));
    EXPECT_FALSE(Has(send, "Tip/Misc"));
    t.record[txn::kPresence] = 1;
    EXPECT_TRUE(Has(Texts(view.Paint(h, 612, 22 * h)), "Tip/Misc"));

    Type(view, "41");
    EXPECT_TRUE(Has(Texts(view.Paint(h, 612, 22 * h)), "Account Number"));
    Type(view, "1");
    const auto known = Texts(view.Paint(h, 612, 22 * h));
    EXPECT_TRUE(Has(known, "Visa"));
    EXPECT_FALSE(Has(known, "Account Number"));

    auto picture = [&](std::int16_t status) {
        t.SetField16(txn::kStatus, status);
        for (const auto& e : view.Paint(h, 612, 22 * h))
            if (e.kind == ui::DrawElement::Kind::kPicture) return e.id;
        return -1;
    };
    EXPECT_EQ(picture(7), 7);
    EXPECT_EQ(picture(9), 0);
    EXPECT_EQ(picture(-1), 0);
    t.SetField16(txn::kStatus, kStatusPending);

    // Check categories: the captions change and the expiry's goes for MICR.
    t.SetField16(txn::kCategory, kCategoryLicense);
    const auto license = Texts(view.Paint(h, 612, 22 * h));
    for (const char* text : {"Driver's License Number", "Birth Date", "Chk#", "State"})
        EXPECT_TRUE(Has(license, text)) << text;
    t.SetField16(txn::kCategory, kCategoryMicr);
    const auto micr = Texts(view.Paint(h, 612, 22 * h));
    EXPECT_TRUE(Has(micr, "MICR Number"));
    EXPECT_FALSE(Has(micr, "Exp Date") || Has(micr, "Birth Date") || Has(micr, "State"));
    EXPECT_TRUE(Has(micr, "Chk#"));
}

TEST_F(AuthorizeTest, AVoidIsConfirmedSentAndFollowedByAHeaderDownload) {
    std::vector<bool> downloads;
    SetClientDownloadStarter([&](bool headerOnly) { downloads.push_back(headerOnly); });
    station->ServicesRecord()[37] = 1;
    PrintingHost host;
    CTrxView& view = KeyedSale();
    view.SetHost(&host);
    view.OnAuthorize();
    const CTransaction& t = *view.Transaction();

    host.confirm = false;
    view.OnVoid();
    EXPECT_EQ(host.confirmations,
              std::vector<std::string>{"Do you really wish to void/delete the transaction?"});
    EXPECT_EQ(t.Field16(txn::kType), kTypeSale);
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_TRUE(downloads.empty());

    // The Visa issuer's void option 1: the voided transaction stays on screen.
    host.confirm = true;
    view.OnVoid();
    EXPECT_EQ(t.Field16(txn::kType), kTypeVoid);
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(downloads, std::vector<bool>{true});
    EXPECT_EQ(host.closed, 0);
    EXPECT_FALSE(view.ButtonOf(Button::kVoid).enabled);

    // Any other option closes the window.
    CTrxView& other = KeyedSale();
    other.SetHost(&host);
    other.OnAuthorize();
    const_cast<Byte*>(other.Transaction()->issuer)[20] = 2;
    other.OnVoid();
    EXPECT_EQ(host.closed, 1);
    EXPECT_EQ(downloads.size(), 2u);
}

TEST_F(AuthorizeTest, AnApprovalPrintsItsAutomaticReceiptOncePerCopy) {
    SetPrinter(1, 3, true, false);
    CTrxView& view = KeyedSale();
    view.OnAuthorize();
    const auto documents = printer::recorded_page_documents();
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0].name, "Receipt");
    ASSERT_EQ(documents[0].rows.size(), 3u);
    EXPECT_EQ(documents[0].rows[0], documents[0].rows[2]);
    const std::vector<std::string>& page = documents[0].rows[0];
    ASSERT_GE(page.size(), 4u);
    // The page is 80 columns wide: the header centred on it, the 40-column body too.
    EXPECT_EQ(page[0], std::string(35, ' ') + "ORLEN CAFE");
    EXPECT_NE(std::find(page.begin(), page.end(), std::string(20, ' ') + "SALE"), page.end());
    EXPECT_NE(std::find(page.begin(), page.end(), std::string(20, ' ') + "Total 1.00"), page.end());
    EXPECT_EQ(page.back().find("THANK YOU"), 20u);

    // A declined sale prints nothing.
    printer::clear_recorded_page_documents();
    reply = "KifaRT002011\tSTAT=2\tAUTH=\tRSPT=DECLINED\tREFN=000043\t\x1e";
    KeyedSale().OnAuthorize();
    EXPECT_TRUE(printer::recorded_page_documents().empty());
}

TEST_F(TrxViewTest, PrintAsksWhenTheSettingsSayAndPreviewShowsThePages) {
    SetPrinter(1, 2, false, true);
    PrintingHost host;
    CTrxView& view = NewSale();
    view.SetHost(&host);
    host.answer = false;
    view.OnFilePrint();
    ASSERT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(host.asked[0].max_page, 2);
    EXPECT_EQ(host.asked[0].to_page, 2);
    EXPECT_TRUE(printer::recorded_page_documents().empty());

    host.answer = true;
    view.OnFilePrint();
    ASSERT_EQ(printer::recorded_page_documents().size(), 1u);
    EXPECT_EQ(printer::recorded_page_documents()[0].pages.size(), 2u);
    EXPECT_EQ(printer::recorded_page_documents()[0].printer_name, "PRN");

    // The preview asks nothing and prints nothing; a direct print asks nothing.
    printer::clear_recorded_page_documents();
    view.OnFilePrint(true);
    EXPECT_EQ(host.asked.size(), 2u);
    EXPECT_TRUE(printer::recorded_page_documents().empty());
    ASSERT_EQ(host.previews.size(), 1u);
    EXPECT_EQ(host.previews[0].Pages(), 2);
    view.OnFilePrint(false, true);
    EXPECT_EQ(host.asked.size(), 2u);
    EXPECT_EQ(printer::recorded_page_documents().size(), 1u);

    // No copies set prints one.
    printer::clear_recorded_page_documents();
    SetPrinter(1, 0, false, false);
    view.OnFilePrint();
    ASSERT_EQ(printer::recorded_page_documents().size(), 1u);
    EXPECT_EQ(printer::recorded_page_documents()[0].pages.size(), 1u);
}

TEST_F(TrxViewTest, AReceiptPrinterGetsEveryCopyOverItsLineAndNoPageJobStarts) {
    serial::PtyPair pty;
    ASSERT_TRUE(serial::set_port_path(1, pty.device_path()));
    SetPrinter(2, 2, false, true);
    PrintingHost host;
    CTrxView& view = NewSale();
    view.SetHost(&host);
    for (const bool preview : {false, true}) {
        view.OnFilePrint(preview);
        const std::string printed = pty.read_available();
        std::size_t receipts = 0;
        for (std::size_t at = printed.find("ORLEN CAFE"); at != printed.npos;
             at = printed.find("ORLEN CAFE", at + 1))
            ++receipts;
        EXPECT_EQ(receipts, 2u) << preview;
    }
    EXPECT_TRUE(host.asked.empty());
    EXPECT_TRUE(host.previews.empty());
    EXPECT_TRUE(printer::recorded_page_documents().empty());
    serial::clear_port_paths();
}

}  // namespace
}  // namespace orlen::testing
