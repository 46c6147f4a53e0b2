// The client's setup sheet and its own pages: page order and wizard mode, the Addenda flag as
// new transactions see it, and the PIN pad test over its serial port against a simulated pad.
#include <gtest/gtest.h>
#include <termios.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hostsim/simulator.h"
#include "pages/record_fields.h"
#include "plugin_builder/plugin_builder.h"
#include "serial/port.h"
#include "serial/port_names.h"
#include "serial_port.h"
#include "setup/records.h"
#include "setup/workstation.h"
#include "setup_pages.h"
#include "shared/plugin_file.h"
#include "startup/pin_pad.h"
#include "tests/base_fixture.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"

namespace orlen::testing {
namespace {

namespace b = orlen::builder;
namespace sim = zov::hostsim;

std::string PluginBytes() {
    std::ifstream in(CLIENT_PLUGIN, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A serial port that notes the line it opened.
class NotingPort : public CSerialPort {
  public:
    explicit NotingPort(std::vector<serial::LineSettings>& opened) : opened_(opened) {}
    bool Open() override {
        if (!CSerialPort::Open()) return false;
        termios t{};
        tcgetattr(LineHandle()->port().native_handle(), &t);
        opened_.push_back(serial::from_termios(t));
        return true;
    }

  private:
    std::vector<serial::LineSettings>& opened_;
};

class PortHost : public Host {
  public:
    CConnection* MakeLine() override { return new NotingPort(opened); }
    std::vector<serial::LineSettings> opened;
};

class SetupSheetTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        SetHost(&host);
        station.context[1] = merchant;
        station.context[3] = services;
        station.printerRecord = printer;
        DefaultPrinterSettings(printer);
    }
    void TearDown() override {
        serial::clear_port_paths();
        FreePluginResources();
        EngineTest::TearDown();
    }
    PortHost host;
    CWorkStation station;
    Byte merchant[344] = {}, services[468] = {}, printer[518] = {};
};

TEST_F(SetupSheetTest, PagesComeInOrderAndTheWizardFinishesOnPersonal) {
    PluginResources().LoadBytes(PluginBytes());
    CPinPad& pad = PinPad();
    pad.LoadModels();
    ClientSetupSheet wizard({}, 54321, &station, &pad, true);
    EXPECT_EQ(wizard.Captions(),
              (std::vector<std::string>{"Orlenta*Hub Locator", "Receipts", "Services", "Addenda",
                                        "PIN Pad", "Personal"}));
    ui::CPropertySheet& sheet = wizard.Sheet();
    EXPECT_TRUE(sheet.IsWizardMode());
    // The locator page resolves its host on leaving.
    wizard.locator.hostText = "127.0.0.1";
    ASSERT_TRUE(sheet.SetActivePage(0));
    for (int page = 1; page < sheet.GetPageCount(); ++page) {
        EXPECT_EQ(wizard.EndButtonText(), "Next >") << page;
        ASSERT_TRUE(sheet.Next()) << page;
    }
    EXPECT_EQ(wizard.EndButtonText(), "Finish");
    ASSERT_TRUE(sheet.OnOK());

    ClientSetupSheet plain({}, 54321, &station, nullptr, false);
    EXPECT_EQ(plain.Captions(), (std::vector<std::string>{"Orlenta*Hub Locator", "Receipts",
                                                          "Services", "Addenda", "Personal"}));
    EXPECT_EQ(plain.EndButtonText(), "OK");
    ASSERT_TRUE(plain.Sheet().SetActivePage(4));
    EXPECT_EQ(plain.Sheet().FinishText(), "");
}

TEST_F(SetupSheetTest, TheAddendaFlagMakesCreditSalesMailOrders) {
    struct Case {
        int category, type;
        Byte presence;  // the services' sales type default
        Byte expected;
    };
    const Case cases[] = {
        {1, 1, 1, 2},  // Credit Card, Sale & Deposit: mail or phone order
        {3, 1, 1, 1},  // Debit/ATM keeps the default
        {1, 3, 1, 1},  // a Return/Credit is not affected
    };
    for (const Case& c : cases) {
        std::memset(services, 0, sizeof services);
        pages::SetRecordWord(services, 8, c.category);
        pages::SetRecordWord(services, 10, c.type);
        services[26] = c.presence;
        std::memset(services + 29, 1, 5);  // every type allowed
        CAddendumsPage page(services);
        EXPECT_EQ(page.flag, 0);
        page.flag = 1;
        page.SaveSettings(services);
        EXPECT_EQ(services[105], 1);
        CTransaction t;
        t.Attach(&station, nullptr);
        EXPECT_EQ(t.record[txn::kPresence], c.expected) << c.category << " " << c.type;
    }
}

TEST_F(SetupSheetTest, TestResetRunsTheModelsScriptOnTheChosenPortAt2400Baud8N1) {
    PluginResources().LoadBytes(PluginBytes());
    CPinPad& pad = PinPad();
    pad.LoadModels();
    ASSERT_EQ(pad.modelCount, 2);
    pad.modelIndex = 7;  // past the list
    win32::clock::use_real();

    sim::Simulator keypad;
    ASSERT_TRUE(keypad.ok());
    sim::HostScript answer;
    answer
        .ExpectText(
            "\x02"
            "72.\x03")
        .Send("\x06");
    ASSERT_TRUE(keypad.StartDirect(answer));
    ASSERT_TRUE(serial::set_port_path(3, keypad.slave_path()));

    const std::string question =
        "Do you wish to test and reset the PIN Pad?  It may take several minutes.";
    int answerBox = win32::kIdNo;
    win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        boxes.push_back(r);
        return answerBox;
    });
    {
        ClientSetupSheet setup({}, 54321, &station, &pad, false);
        CPINPadPage& page = *setup.pinPad;
        ASSERT_TRUE(setup.Sheet().SetActivePage(4));
        EXPECT_EQ(page.Controls()[CPINPadPage::kIdModel].value, 0);
        EXPECT_EQ(page.Controls()[CPINPadPage::kIdModel].items,
                  (std::vector<std::string>{"Keypad 100", "Keypad 200"}));
        page.Controls()[CPINPadPage::kIdPort].value = 2;  // "COM3"

        // No: nothing stored, nothing opened.
        page.OnClicked(CPINPadPage::kIdTest);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, question);
        EXPECT_EQ(pad.modelIndex, 7);
        EXPECT_EQ(pad.line.port, 1);
        EXPECT_TRUE(host.opened.empty());

        answerBox = win32::kIdYes;
        page.OnClicked(CPINPadPage::kIdTest);
        EXPECT_EQ(pad.modelIndex, 0);
        EXPECT_EQ(pad.line.port, 3);
        ASSERT_EQ(host.opened.size(), 1u);
        EXPECT_EQ(host.opened[0].baud, 2400u);
        EXPECT_EQ(host.opened[0].data_bits, 8);
        EXPECT_EQ(host.opened[0].parity, 'N');
        EXPECT_EQ(host.opened[0].stop_bits, 1);
        ASSERT_TRUE(keypad.WaitHostsEnded(1)) << keypad.log().Render();
        const auto results = keypad.results();
        ASSERT_FALSE(results.empty());
        for (const auto& step : results) EXPECT_TRUE(step.ok) << step.detail;
    }

    // The sheet cancelled after a change on the page: the CPinPad keeps its settings.
    ClientSetupSheet cancelled({}, 54321, &station, &pad, false);
    ASSERT_TRUE(cancelled.Sheet().SetActivePage(4));
    cancelled.pinPad->Controls()[CPINPadPage::kIdPort].value = 5;
    cancelled.pinPad->Controls()[CPINPadPage::kIdModel].value = 1;
    ASSERT_TRUE(cancelled.Sheet().OnOK());
    EXPECT_EQ(pad.line.port, 3);
    EXPECT_EQ(pad.modelIndex, 0);
    // Applied, the page's choice is the CPinPad's.
    HubAddress address;
    std::uint16_t port = 0;
    cancelled.Apply(address, port);
    EXPECT_EQ(pad.line.port, 6);
    EXPECT_EQ(pad.modelIndex, 1);
}

}  // namespace
}  // namespace orlen::testing
