// The line-item grid dialogs as the program opens them, on a purchase database built from the
// product's SQL text. Runs under a virtual display.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/combobox.h>

#include <filesystem>
#include <fstream>

#include "form/pending_view.h"
#include "purchase/line_items.h"
#include "purchase/mc_grid.h"
#include "purchase/purchase_database.h"
#include "purchase/visa_grid.h"
#include "purchase/windows/purchase_windows.h"
#include "shell/station_strings.h"
#include "win32/message_box.h"
#include "win32/resource_module.h"

namespace station {
namespace {

namespace fs = std::filesystem;

// Picks a drop-down entry through the cell's own editor, as a click in its list does.
void Pick(LineItemGrid& grid, int row, int col, const char* entry) {
    grid.SetGridCursor(row, col);
    grid.EnableCellEditControl();
    wxGridCellEditor* editor = grid.GetCellEditor(row, col);
    auto* box = dynamic_cast<wxComboBox*>(editor->GetControl());
    ASSERT_NE(nullptr, box);
    box->SetValue(entry);
    editor->DecRef();
    grid.SaveEditControlValue();
    grid.DisableCellEditControl();
    wxTheApp->ProcessPendingEvents();
}

TEST(LineItemWindow, TheVisaGridDialogFillsAPickedItemAndHandsTheLineToTheView) {
    std::string pattern = (fs::temp_directory_path() / "zov-purchase-XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    const fs::path dir = pattern;
    ASSERT_TRUE(win32::load_module(kResourceModuleName,
                                   std::string(ZOV_STATION_DATA_DIR) + "/vandrell.dll"));
    std::vector<std::string> boxes;
    win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return win32::default_button_answer(r.style);
    });
    const fs::path db = dir / "purchase.mdb";
    fs::copy_file(fs::path(ZOV_STATION_BUILD_DIR) / "purchase.mdb", db);
    {
        CPurchaseDatabase file;
        ASSERT_EQ(0, file.Open(db.string()));
        ASSERT_TRUE(file.AddRecord("TP-9\nTape\nBOX\nUOM\n4.50\nGoods\n5678\n", kInventoryRows));
    }
    RegisterLineItemGrids();
    EXPECT_TRUE(CVisaGridWnd::IsRegistered());
    EXPECT_TRUE(CMCGridWnd::IsRegistered());

    PendingView view;
    view.OpenPurchaseDatabase(db.string());
    view.SetVatRates({"0.00", "8.25"});
    bool checked = false;
    const bool ok = RunVisaLineItemDlg(nullptr, &view, [&](wxDialog& dialog) {
        auto* grid = dynamic_cast<LineItemGrid*>(dialog.FindWindow(CVisaLineItemDlg::kGrid));
        ASSERT_NE(nullptr, grid);
        EXPECT_EQ(1, grid->GetNumberRows());
        EXPECT_EQ(11, grid->GetNumberCols());
        EXPECT_EQ("Description", grid->GetColLabelValue(0));
        EXPECT_EQ("1.0000", grid->GetCellValue(0, 2));
        EXPECT_EQ("<- Delete", grid->GetCellValue(0, 10));
        EXPECT_TRUE(grid->IsReadOnly(0, 4));
        Pick(*grid, 0, 0, "Tape");
        EXPECT_EQ("TP-9", grid->GetCellValue(0, 1));
        EXPECT_EQ("4.50", grid->GetCellValue(0, 4));
        EXPECT_EQ("4.50", grid->GetCellValue(0, 9));
        Pick(*grid, 0, 6, "8.25");
        checked = true;
        wxCommandEvent click(wxEVT_BUTTON, CVisaLineItemDlg::kOk);
        click.SetEventObject(dialog.FindWindow(CVisaLineItemDlg::kOk));
        dialog.FindWindow(CVisaLineItemDlg::kOk)->ProcessWindowEvent(click);
    });
    EXPECT_TRUE(checked);
    EXPECT_TRUE(ok);
    ASSERT_EQ(1u, view.lineItems.rows.size());
    EXPECT_EQ("Tape", view.lineItems.rows[0][0]);
    EXPECT_EQ("4.87", view.lineItems.rows[0][10]);
    EXPECT_EQ("00.37", view.lineItems.rows[0][11]);
    EXPECT_TRUE(boxes.empty()) << boxes[0];

    // The MasterCard dialog opens on the same database and Cancel leaves the list.
    const bool mcOk = RunMCLineItemDlg(nullptr, &view, [&](wxDialog& dialog) {
        auto* grid = dynamic_cast<LineItemGrid*>(dialog.FindWindow(CMCLineItemDlg::kGrid));
        ASSERT_NE(nullptr, grid);
        EXPECT_EQ(8, grid->GetNumberCols());
        EXPECT_EQ("none", grid->GetCellValue(0, 3));
        Pick(*grid, 0, 1, "TP-9");
        EXPECT_EQ("Tape", grid->GetCellValue(0, 0));
        wxCommandEvent click(wxEVT_BUTTON, CMCLineItemDlg::kCancel);
        dialog.FindWindow(CMCLineItemDlg::kCancel)->ProcessWindowEvent(click);
    });
    EXPECT_FALSE(mcOk);
    EXPECT_EQ(1u, view.lineItems.rows.size());

    win32::set_message_box_handler({});
    fs::remove_all(dir);
}

}  // namespace
}  // namespace station
