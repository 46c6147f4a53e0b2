#include "windows/setup_sheet_window.h"

#include <functional>
#include <string>
#include <vector>

#include "pages/page_layouts.h"
#include "setup_pages.h"
#include "ui/sheet_window.h"

namespace orlen {

namespace {

using Kind = ui::ControlKind;
using ui::PageLayout;

const PageLayout kLocator = {{Kind::kLabel, 0, "IP address or Host name:"},
                             {Kind::kEdit, CHubLocator::kIdHostText, ""},
                             {Kind::kLabel, 0, "Well known socket address:"},
                             {Kind::kEdit, CHubLocator::kIdPort, ""},
                             {Kind::kLabel, CHubLocator::kIdStatus, ""}};

const PageLayout kAddenda = {
    {Kind::kGroup, 0, "Options"},
    {Kind::kCheck, CAddendumsPage::kIdFlag, "&Address Verification/Direct Marketing"},
    {Kind::kLabel, 0,
     "To qualify for the best discount rate, check this box if you take mail or phone orders.  "
     "When you enter a transaction, be sure to complete the address, zip and invoice number."}};

const PageLayout kPinPad = {
    {Kind::kGroup, 0, "Setup"},
    {Kind::kLabel, 0, "Type:"},
    {Kind::kList, CPINPadPage::kIdModel, ""},
    {Kind::kLabel, 0, "Port:"},
    {Kind::kList, CPINPadPage::kIdPort, ""},
    {Kind::kLabel, 0, "Use Test/Reset to insure the PIN Pad is operational."},
    {Kind::kButton, CPINPadPage::kIdTest, "Test/Reset"},
    {Kind::kLabel, 0,
     "Use Initialize only if instructed by your merchant service provider (bank)."},
    {Kind::kButton, CPINPadPage::kIdInitialize, "Initialize"}};

// A page's clicks go to its model; other events change nothing.
std::function<bool(int, ui::PageEvent)> Clicks(std::function<bool(int)> clicked) {
    return [clicked = std::move(clicked)](int id, ui::PageEvent event) {
        return event == ui::PageEvent::kClicked && clicked && clicked(id);
    };
}

}  // namespace

bool RunSetupSheetWindow(wxWindow* parent, ClientSetupSheet& setup, wxDialog*& shown) {
    std::vector<ui::SheetWindowPage> pages;
    auto add = [&](ui::CPropertyPage& model, PageLayout layout, std::function<bool(int)> click) {
        pages.push_back({&model, std::move(layout), setup.Caption(int(pages.size())),
                         Clicks(std::move(click))});
    };
    add(setup.locatorPage, kLocator, {});
    add(setup.receipts, ReceiptsLayout(), [&](int id) { return setup.receipts.OnClicked(id); });
    add(setup.services, ServicesLayout(), {});
    add(setup.addenda, kAddenda, {});
    if (setup.pinPad) {
        CPINPadPage& pad = *setup.pinPad;
        add(pad, kPinPad, [&pad](int id) { return pad.OnClicked(id); });
    }
    add(setup.personal, PersonalLayout(), {});
    return ui::RunSheetWindow(parent, setup.Sheet(), pages, [&] { return setup.EndButtonText(); },
                              shown);
}

}  // namespace orlen
