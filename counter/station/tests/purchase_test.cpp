// The purchase-card line-item detail on a purchase database built from the product's SQL text:
// the database's rows, the Visa and MasterCard grids and the inventory pages.
#include "jet/jet.h"
#include "purchase/inventory_sheet.h"
#include "purchase/line_items.h"
#include "purchase/mc_grid.h"
#include "purchase/purchase_database.h"
#include "purchase/visa_grid.h"
#include "station_fixture.h"

namespace station::testing {
namespace {

struct PurchaseTest : StationTest {
    std::string path;
    CPurchaseDatabase* db = nullptr;

    void SetUp() override {
        StationTest::SetUp();
        path = (dir / "purchase.mdb").string();
        std::string error;
        ASSERT_TRUE(jet::Database::Build(
            path,
            Read(fs::path(ZOV_STATION_DATA_DIR) / "purchase.sql") +
                "INSERT INTO InventoryTable VALUES"
                " ('TP-9', 'Tape', 'BOX', 'UOM', '4.50', 'Goods', '5678'),"
                " ('AB-1', 'Anvil', 'Each', 'UOM', '100.00', 'Goods', '1234'),"
                " ('CD-2', 'O''Brien''s Tape', 'Each', 'UOM', '5.00', 'Services', '5678');"
                "INSERT INTO UnitOfMeasure VALUES ('Each', 'EA', '001'), ('BOX', 'BOX', '002');"
                "INSERT INTO CommodityCode VALUES ('5678', 'Tapes'), ('1234', 'Tools');",
            &error))
            << error;
        view.OpenPurchaseDatabase(path);
        db = view.PurchaseDatabase();
        ASSERT_TRUE(db->IsOpen());
        view.SetVatRates({"0.00", "8.00", "8.25"});
    }

    std::vector<std::string> Rows(int table) {
        std::vector<std::string> rows;
        std::string text;
        const int count = db->GetRecordCount(table);
        for (int n = 1; n <= count; ++n) rows.push_back(db->GetRecord(n, text, table) ? text : "!");
        return rows;
    }
};

TEST(PurchaseRecordField, TakesOneLineFeedFieldFirstCutTo32) {
    const std::string forty(40, 'x');
    EXPECT_EQ(std::string(32, 'x'), GetRecordField(forty + "\nb\n", 0));
    EXPECT_EQ("", GetRecordField("a\nb\n", 2));
    EXPECT_EQ("b", GetRecordField("a\nb\n", 1));
    EXPECT_EQ("c", GetRecordField("a\nb\nc", 2));
    EXPECT_EQ("", GetRecordField("a\nb\nc\n", 3));
    // Later fields are not cut.
    EXPECT_EQ(forty, GetRecordField("a\n" + forty + "\n", 1));
}

TEST_F(PurchaseTest, RowsReadInSortOrderAndWriteThrough) {
    EXPECT_EQ((std::vector<std::string>{"BOX\nBOX\n002\n", "Each\nEA\n001\n"}), Rows(kUnitRows));
    EXPECT_EQ(3, db->GetRecordCount(kInventoryRows));
    // Any other selector counts the commodity codes.
    EXPECT_EQ(2, db->GetRecordCount(7));
    std::string first, again;
    ASSERT_TRUE(db->GetRecord(2, first, kInventoryRows));
    ASSERT_TRUE(db->GetRecord(2, again, kInventoryRows));
    EXPECT_EQ("CD-2\nO'Brien's Tape\nEach\nUOM\n5.00\nServices\n5678\n", first);
    EXPECT_EQ(first, again);
    // Past the end: false, and the next read starts from a known place.
    EXPECT_FALSE(db->GetRecord(9, again, kInventoryRows));
    EXPECT_EQ("", again);
    ASSERT_TRUE(db->GetRecord(1, again, kInventoryRows));
    EXPECT_EQ("AB-1", GetRecordField(again, 0));

    // An empty middle field leaves its column empty.
    ASSERT_TRUE(db->AddRecord("Dozen\n\n012\n", kUnitRows));
    EXPECT_EQ(3, db->GetRecordCount(kUnitRows));
    EXPECT_EQ("Dozen\n\n012\n", Rows(kUnitRows)[1]);
    ASSERT_TRUE(db->EditRecord(3, "Each\nEA\n009", kUnitRows));
    EXPECT_EQ("Each\nEA\n009\n", Rows(kUnitRows)[2]);
    EXPECT_FALSE(db->EditRecord(0, "x\ny\nz\n", kUnitRows));
    ASSERT_TRUE(db->DeleteRecord(1, kUnitRows));
    EXPECT_EQ((std::vector<std::string>{"Dozen\n\n012\n", "Each\nEA\n009\n"}), Rows(kUnitRows));
    // Another database object on the file sees the changes.
    CPurchaseDatabase other;
    ASSERT_EQ(0, other.Open(path));
    EXPECT_EQ(2, other.GetRecordCount(kUnitRows));
}

TEST_F(PurchaseTest, FindBindsItsKeyAndAFailedFindKeepsTheText) {
    std::string text = "kept";
    ASSERT_TRUE(db->GetRecord(3, text, kInventoryRows));
    ASSERT_TRUE(db->FindRecord("O'Brien's Tape", text, kInventoryRows, 2));
    EXPECT_EQ("CD-2", GetRecordField(text, 0));
    ASSERT_TRUE(db->FindRecord("tp-9", text, kInventoryRows, 1));
    EXPECT_EQ("Tape", GetRecordField(text, 1));
    text = "kept";
    EXPECT_FALSE(db->FindRecord("x' OR '1'='1", text, kInventoryRows, 1));
    EXPECT_FALSE(db->FindRecord("Tape", text, kInventoryRows, 1));
    EXPECT_EQ("kept", text);
    // The search leaves the recordset unfiltered on its first row.
    ASSERT_TRUE(db->GetRecord(1, text, kInventoryRows));
    EXPECT_EQ("AB-1", GetRecordField(text, 0));
    ASSERT_TRUE(db->FindRecord("Tools", text, kCommodityRows) == false);
    ASSERT_TRUE(db->FindRecord("1234", text, kCommodityRows));
    EXPECT_EQ("1234\nTools\n", text);
}

TEST_F(PurchaseTest, ADatabaseThatDidNotOpenCountsMinusOneAndChangesNothing) {
    CPurchaseDatabase none;
    EXPECT_EQ(-1, none.Open((dir / "missing.mdb").string()));
    EXPECT_EQ(-1, none.GetRecordCount(kInventoryRows));
    std::string text = "kept";
    EXPECT_FALSE(none.GetRecord(1, text, kUnitRows));
    EXPECT_FALSE(none.AddRecord("a\nb\nc\n", kUnitRows));
    EXPECT_FALSE(none.FindRecord("a", text, kUnitRows));
    // A file without the tables.
    ASSERT_TRUE(jet::Database::Build((dir / "empty.mdb").string(), "CREATE TABLE X (A);", nullptr));
    EXPECT_EQ(-3, none.Open((dir / "empty.mdb").string()));
    EXPECT_EQ(-1, none.GetRecordCount(kUnitRows));
    // A view without a database: the grid's lists are empty.
    PendingView bare;
    bare.OpenPurchaseDatabase((dir / "missing.mdb").string());
    CVisaGridWnd grid(&bare);
    grid.InitGrid();
    EXPECT_EQ(-1, grid.m_nInventoryCount);
    EXPECT_EQ("", grid.GetStyle(1, 1).choices);
}

TEST_F(PurchaseTest, TheViewOpensTheDatabaseInTheStationsFolderOnFirstUse) {
    frame->ChangeSettings([&](StationSettings& s) { s.m_strProgramDir = dir.string(); });
    PendingView fresh;
    ASSERT_TRUE(fresh.PurchaseDatabase()->IsOpen());
    EXPECT_EQ(2, fresh.PurchaseDatabase()->GetRecordCount(kUnitRows));
    frame->ChangeSettings(
        [&](StationSettings& s) { s.m_strProgramDir = (dir / "elsewhere").string(); });
    PendingView none;
    EXPECT_EQ(-1, none.PurchaseDatabase()->GetRecordCount(kUnitRows));
}

// The Visa grid.

struct VisaGridTest : PurchaseTest {
    std::unique_ptr<CVisaLineItemDlg> dlg;
    CVisaGridWnd* grid = nullptr;
    void SetUp() override {
        PurchaseTest::SetUp();
        dlg = std::make_unique<CVisaLineItemDlg>(&view);
        dlg->OnInitDialog();
        grid = &dlg->grid;
    }
    std::vector<std::string> Line(int line) {
        std::vector<std::string> values;
        for (int c = 1; c <= 11; ++c) values.push_back(grid->GetValue(line, c));
        return values;
    }
};

TEST_F(VisaGridTest, ANewLineAndAChosenDescription) {
    EXPECT_EQ(1, grid->GetRowCount());
    EXPECT_EQ((std::vector<std::string>{"", "", "1.0000", "", "0.0000", "", "0.00", "0000", "0.00",
                                        "0.00", "<- Delete"}),
              Line(1));
    EXPECT_TRUE(view.lineItems.entered);
    EXPECT_EQ("Anvil\nO'Brien's Tape\nTape\n", grid->GetStyle(1, 1).choices);
    EXPECT_EQ("AB-1\nCD-2\nTP-9\n", grid->GetStyle(1, 2).choices);
    EXPECT_EQ("0.00\n8.00\n8.25\n", grid->GetStyle(1, 7).choices);
    EXPECT_EQ("Delete Row", grid->GetHeader(11));
    EXPECT_EQ(0, grid->GetColWidth(6));

    ASSERT_TRUE(grid->EnterCell(1, 3, "2"));
    // No item yet: its unit cost is 0, so no discount passes.
    EXPECT_FALSE(grid->EnterCell(1, 9, "0.50"));
    ASSERT_TRUE(grid->EnterCell(1, 9, "0.00"));
    ASSERT_TRUE(grid->EnterCell(1, 1, "Tape"));
    ASSERT_TRUE(grid->EnterCell(1, 9, "0.50"));
    EXPECT_EQ((std::vector<std::string>{"Tape", "TP-9", "2", "BOX", "4.50", "Goods", "0.00", "5678",
                                        "0.50", "8.00", "<- Delete"}),
              Line(1));
    // A product code fills the description.
    grid->AddLineRow();
    ASSERT_TRUE(grid->EnterCell(2, 2, "CD-2"));
    EXPECT_EQ("O'Brien's Tape", grid->GetValue(2, 1));
    EXPECT_EQ("Services", grid->GetValue(2, 6));
    EXPECT_EQ("5.00", grid->GetValue(2, 10));
    // Delete of the last of several lines keeps the others; of the only line, a fresh line.
    grid->ClickButton(2, 11);
    EXPECT_EQ(1, grid->GetRowCount());
    EXPECT_EQ("Tape", grid->GetValue(1, 1));
    grid->ClickButton(1, 11);
    EXPECT_EQ(1, grid->GetRowCount());
    EXPECT_EQ("", grid->GetValue(1, 1));
    EXPECT_EQ("1.0000", grid->GetValue(1, 3));
}

TEST_F(VisaGridTest, QuantityAndDiscountChecks) {
    const std::string quantity = "Please enter a positive number 1 or greater.";
    const std::string discount = "Please enter a positive number 0 or greater.";
    ASSERT_TRUE(grid->EnterCell(1, 1, "Anvil"));
    struct Case {
        int col;
        const char* text;
        bool accepted;
        std::string box;
        const char* after;
    };
    const Case cases[] = {
        {3, ".5", false, quantity, "1.0000"},
        {3, "0.5", false, quantity, "1.0000"},
        {3, "1.5", true, "", "1.5"},
        {3, "2x", false, quantity, "1.0000"},
        {3, "1000001", false, quantity, "1.0000"},
        {9, "1000001", false, discount, "1000001"},
        {9, "-1", false, discount, "0.00"},
        {9, "100.01", false, "The discount cannot exceed the unit cost.", "100.01"},
        {9, "", true, "", ""},
        {1, "", false, "This field MUST contain data.", ""}};
    for (const Case& c : cases) {
        boxes.clear();
        EXPECT_EQ(c.accepted, grid->EnterCell(1, c.col, c.text)) << c.text;
        EXPECT_EQ(c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box},
                  boxes)
            << c.text;
        EXPECT_EQ(c.after, grid->GetValue(1, c.col)) << c.text;
        EXPECT_EQ((std::pair<int, int>{1, c.col}), grid->GetCurrentCell());
    }
    // One and a half is used as 1.5.
    grid->SetValue(1, 1, "Anvil");
    ASSERT_TRUE(grid->EnterCell(1, 3, "1.5"));
    ASSERT_TRUE(grid->EnterCell(1, 9, "10"));
    EXPECT_EQ("135.00", grid->GetValue(1, 10));
}

TEST_F(VisaGridTest, OkCopiesTheLinesWithTaxAndTotals) {
    // One empty line: the view's list stays.
    view.lineItems.rows = {{"kept"}};
    EXPECT_TRUE(dlg->OnOK());
    EXPECT_EQ(1u, view.lineItems.rows.size());

    ASSERT_TRUE(grid->EnterCell(1, 1, "Anvil"));
    ASSERT_TRUE(grid->EnterCell(1, 7, "8.25"));
    grid->AddLineRow();
    ASSERT_TRUE(grid->EnterCell(2, 2, "CD-2"));
    grid->SetValue(2, 2, "");
    boxes.clear();
    EXPECT_FALSE(dlg->OnOK());
    EXPECT_EQ((std::vector<std::string>{"Row 2 and Column 2 MUST contain data."}), boxes);
    EXPECT_EQ((std::pair<int, int>{2, 2}), grid->GetCurrentCell());
    EXPECT_EQ(1u, view.lineItems.rows.size());
    ASSERT_TRUE(grid->EnterCell(2, 2, "CD-2"));
    ASSERT_TRUE(grid->EnterCell(2, 7, "8.00"));
    ASSERT_TRUE(dlg->OnOK());
    ASSERT_EQ(2u, view.lineItems.rows.size());
    EXPECT_EQ((std::vector<std::string>{"Anvil", "AB-1", "1.0000", "Each", "100.00", "Goods",
                                        "8.25", "1234", "0.00", "100.00", "108.25", "8.25"}),
              view.lineItems.rows[0]);
    EXPECT_EQ("5.40", view.lineItems.rows[1][10]);
    EXPECT_EQ("00.40", view.lineItems.rows[1][11]);
    EXPECT_EQ("113.65", view.lineItems.grandTotal);

    // Opened again, the grid shows the list.
    view.lineItems.countAtOpen = 2;
    CVisaLineItemDlg again(&view);
    again.OnInitDialog();
    EXPECT_EQ(2, again.grid.GetRowCount());
    EXPECT_EQ("CD-2", again.grid.GetValue(2, 2));
    // A list text loaded back is cut to 99 characters.
    view.lineItems.rows[0][0] = std::string(120, 'd');
    CVisaLineItemDlg cut(&view);
    cut.OnInitDialog();
    EXPECT_EQ(std::string(99, 'd'), cut.grid.GetValue(1, 1));
    // Delete all asks first, then empties the list and the grid.
    again.OnDeleteAll();
    EXPECT_TRUE(view.lineItems.rows.empty());
    EXPECT_EQ(1, again.grid.GetRowCount());
    EXPECT_EQ("", again.grid.GetValue(1, 2));
}

TEST(VisaTotals, TaxBelowOneKeepsItsTwoZeros) {
    EXPECT_EQ("0.50", TwoDecimals(0.5));
    EXPECT_EQ("108.25", TwoDecimals(108.25));
    EXPECT_EQ("3.00", TwoDecimals(-3));
    EXPECT_EQ("1000000.01", TwoDecimals(1000000.006));
}

// The inventory pages.

TEST_F(PurchaseTest, UnitCostChecks) {
    InventorySheet sheet(&view, "", "", "", 0, 0);
    const std::pair<const char*, const char*> cases[] = {
        {".000", "This field must have an amount greater than zero!"},
        {"12.34567", "This field can only have up to 4 numbers after the decimal!"},
        {"1.2.3", "This field can only have ONE decimal!"},
        {"12a", "This field must be numeric only!"},
        {"100000", nullptr},
        {"0.0001", nullptr}};
    for (const auto& [cost, message] : cases) {
        boxes.clear();
        sheet.inventory.unitCostFocused = false;
        sheet.inventory.unitCost = cost;
        EXPECT_EQ(message == nullptr, sheet.inventory.CheckUnitCost()) << cost;
        EXPECT_EQ(message ? std::vector<std::string>{message} : std::vector<std::string>{}, boxes);
        EXPECT_EQ(message != nullptr, sheet.inventory.unitCostFocused);
    }
}

TEST_F(PurchaseTest, InventoryPageSavesAndDeletesItems) {
    // Opened from the menu (counts 0): every list from the database.
    InventorySheet sheet(&view, "", "", "", 0, 0);
    CVisaInventory& page = sheet.inventory;
    page.OnInitDialog();
    EXPECT_EQ((std::vector<std::string>{"AB-1", "CD-2", "TP-9"}), page.productCodeBox.entries);
    EXPECT_EQ((std::vector<std::string>{"1234 Tools", "5678 Tapes"}), page.commodityBox.entries);
    EXPECT_EQ((std::vector<std::string>{"BOX", "Each"}), page.unitBox.entries);

    page.productCodeBox.selection = 1;
    page.OnSelectProductCode();
    EXPECT_EQ("O'Brien's Tape", page.descriptionBox.text);
    EXPECT_EQ("Each", page.unitBox.text);
    EXPECT_EQ("5.00", page.unitCost);
    EXPECT_EQ("5678", page.commodityBox.text);
    EXPECT_EQ("Services", page.itemTypeBox.text);

    // An existing code replaces its item.
    page.unitCost = "6.25";
    page.commodityBox.text = "1234 Tools";
    page.itemTypeBox.SelectString("Goods");
    page.productCodeBox.text = "CD-2";
    page.OnSave();
    EXPECT_FALSE(sheet.cancelEnabled);
    EXPECT_EQ("", page.productCodeBox.text);
    std::string row;
    ASSERT_TRUE(db->FindRecord("CD-2", row, kInventoryRows));
    EXPECT_EQ("CD-2\nO'Brien's Tape\nEach\nUOM\n6.25\nGoods\n1234\n", row);
    EXPECT_EQ(3, db->GetRecordCount(kInventoryRows));

    // Empty fields: nothing; a new code is listed in its sorted place.
    page.productCodeBox.text = "BB-5";
    page.OnSave();
    EXPECT_EQ(3, db->GetRecordCount(kInventoryRows));
    page.descriptionBox.text = "Bolt";
    page.unitBox.text = "BOX";
    page.unitCost = "0.25";
    page.commodityBox.text = "5678 Tapes";
    page.itemTypeBox.SelectString("Services");
    page.OnSave();
    EXPECT_EQ((std::vector<std::string>{"AB-1", "BB-5", "CD-2", "TP-9"}),
              page.productCodeBox.entries);
    EXPECT_EQ((std::vector<std::string>{"Anvil", "Bolt", "O'Brien's Tape", "Tape"}),
              page.descriptionBox.entries);
    ASSERT_TRUE(db->FindRecord("Bolt", row, kInventoryRows, 2));
    EXPECT_EQ("Services", GetRecordField(row, 5));

    // Delete: a code not in the box changes nothing.
    page.productCodeBox.text = "ZZ-0";
    page.OnDelete();
    EXPECT_EQ(4, db->GetRecordCount(kInventoryRows));
    page.productCodeBox.text = "AB-1";
    page.OnDelete();
    EXPECT_EQ((std::vector<std::string>{"BB-5", "CD-2", "TP-9"}), page.productCodeBox.entries);
}

TEST_F(PurchaseTest, CommodityPageKeepsPlacesAndRebuildsInCodeOrder) {
    InventorySheet sheet(&view, "", "", "", 0, 0);
    CCommodityCode& page = sheet.codes;
    page.OnInitDialog();
    EXPECT_EQ((std::vector<std::string>{"1234", "5678"}), page.codeBox.entries);
    EXPECT_EQ(0, page.codeBox.selection);
    // Delete with nothing selected does nothing.
    page.codeBox.selection = -1;
    page.OnDelete();
    EXPECT_EQ(2, db->GetRecordCount(kCommodityRows));
    EXPECT_TRUE(sheet.cancelEnabled);

    page.codeBox.text = "5678";
    page.name = "Adhesives";
    page.OnSave();
    EXPECT_FALSE(sheet.cancelEnabled);
    EXPECT_TRUE(view.lineItems.purchaseListsChanged);
    EXPECT_EQ((std::vector<std::string>{"1234", "5678"}), page.codeBox.entries);
    EXPECT_EQ("", page.codeBox.text);
    page.codeBox.selection = 1;
    page.OnSelectCode();
    EXPECT_EQ("Adhesives", page.name);

    page.codeBox.text = "0042";
    page.name = "Nails";
    page.OnSave();
    EXPECT_EQ((std::vector<std::string>{"0042", "1234", "5678"}), page.codeBox.entries);
    EXPECT_EQ("", page.codeBox.text);
    EXPECT_EQ("", page.name);

    // The inventory page lists the changed codes once it is activated again.
    sheet.inventory.OnInitDialog();
    sheet.inventory.OnSetActive();
    EXPECT_EQ((std::vector<std::string>{"0042 Nails", "1234 Tools", "5678 Adhesives"}),
              sheet.inventory.commodityBox.entries);
    EXPECT_FALSE(view.lineItems.purchaseListsChanged);

    page.codeBox.selection = 0;
    page.OnDelete();
    EXPECT_EQ((std::vector<std::string>{"1234", "5678"}), page.codeBox.entries);
    EXPECT_TRUE(page.codeBoxEnabled);
}

TEST_F(PurchaseTest, UnitPageRefusesBadCodesSilentlyAndAddsInSortedPlace) {
    InventorySheet sheet(&view, "", "", "", 0, 0);
    CUnitOfMeasure& page = sheet.units;
    page.OnInitDialog();
    EXPECT_EQ((std::vector<std::string>{"BOX", "Each"}), page.unitBox.entries);
    page.unitBox.text = "Carton";
    for (const auto& [alpha, numeric] : std::vector<std::pair<std::string, std::string>>{
             {"AB1", "123"}, {"ABC", "12"}, {"ABC", "12A"}, {"AB", "123"}}) {
        page.alphaCode = alpha, page.numericCode = numeric;
        page.OnSave();
        EXPECT_EQ(2, db->GetRecordCount(kUnitRows)) << alpha << numeric;
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(sheet.cancelEnabled);
    page.alphaCode = "ABC", page.numericCode = "123";
    page.OnSave();
    EXPECT_EQ((std::vector<std::string>{"BOX", "Carton", "Each"}), page.unitBox.entries);
    EXPECT_FALSE(sheet.cancelEnabled);
    EXPECT_TRUE(view.lineItems.purchaseListsChanged);
    EXPECT_EQ("", page.alphaCode);

    // The first unit, its numeric code changed, overwrites row 1.
    page.unitBox.selection = 0;
    page.OnSelectUnit();
    EXPECT_EQ("BOX", page.alphaCode);
    EXPECT_EQ("002", page.numericCode);
    page.unitBox.text = "BOX";
    page.numericCode = "020";
    page.OnSave();
    EXPECT_EQ("BOX\nBOX\n020\n", Rows(kUnitRows)[0]);
    EXPECT_EQ(3, db->GetRecordCount(kUnitRows));

    page.unitBox.selection = -1;
    page.OnDelete();
    EXPECT_EQ(3, db->GetRecordCount(kUnitRows));
    for (int i = 0; i < 3; ++i) {
        page.unitBox.selection = 0;
        page.OnDelete();
    }
    EXPECT_TRUE(page.unitBox.entries.empty());
    EXPECT_TRUE(page.deleteEnabled);
    // Handed-over names are used as they are.
    CUnitOfMeasure handed;
    handed.m_nUnitCount = 1;
    handed.m_strUnitNames = "Gallon\nLitre\n";
    handed.OnInitDialog();
    EXPECT_EQ((std::vector<std::string>{"Gallon"}), handed.unitBox.entries);
}

// The MasterCard grid.

struct McGridTest : PurchaseTest {
    std::unique_ptr<CMCLineItemDlg> dlg;
    CMCGridWnd* grid = nullptr;
    void SetUp() override {
        PurchaseTest::SetUp();
        dlg = std::make_unique<CMCLineItemDlg>(&view);
        dlg->OnInitDialog();
        grid = &dlg->grid;
    }
    std::vector<std::string> Row(int row) {
        std::vector<std::string> values;
        for (int c = 1; c <= 8; ++c) values.push_back(grid->GetValue(row, c));
        return values;
    }
};

TEST_F(McGridTest, AFreshRowAndAPickedProductCode) {
    EXPECT_EQ((std::vector<std::string>{"", "", "1", "none", "0.00", "Debit", "0.00", "<- Delete"}),
              Row(1));
    EXPECT_EQ("Debit\nCredit\n", grid->GetStyle(1, 6).choices);
    ASSERT_TRUE(grid->EnterCell(1, 3, "2"));
    ASSERT_TRUE(grid->EnterCell(1, 2, "TP-9"));
    EXPECT_EQ((std::vector<std::string>{"Tape", "TP-9", "2", "BOX", "4.50", "Debit", "0.00",
                                        "<- Delete"}),
              Row(1));
    ASSERT_TRUE(dlg->OnOK());
    ASSERT_EQ(1u, view.lineItems.rows.size());
    EXPECT_EQ("\"P1\",\"TP-9\",\"Tape\",\"2\",\"BOX\",\"4.50\",\"0.00\",\"D\"\n",
              LineItemRecord(view.lineItems.rows[0], false));
    // Opened again: the rows written by the last OK.
    view.lineItems.countAtOpen = 1;
    CMCLineItemDlg again(&view);
    again.OnInitDialog();
    EXPECT_EQ("TP-9", again.grid.GetValue(1, 2));
    EXPECT_EQ("none", again.grid.GetValue(2, 4));
    EXPECT_EQ(1, again.grid.GetRowCount());
}

TEST_F(McGridTest, NumberRulesRequiredCellsAndDelete) {
    const std::string quantity = "Please enter a positive number 1 or greater.";
    struct Case {
        int col;
        const char* text;
        bool accepted;
        const char* after;
    };
    const Case cases[] = {{3, "0", false, "1"},       {3, "abc", false, "1"},
                          {3, "2000000", false, "1"}, {3, "1.5", true, "1.5"},
                          {7, "-1", false, "0.00"},   {7, "2000000", false, "2000000"},
                          {7, "", true, ""},          {1, "", false, ""}};
    for (const Case& c : cases) {
        boxes.clear();
        EXPECT_EQ(c.accepted, grid->EnterCell(1, c.col, c.text)) << c.text;
        EXPECT_EQ(c.accepted ? 0u : 1u, boxes.size()) << c.text;
        EXPECT_EQ(c.after, grid->GetValue(1, c.col)) << c.text;
    }
    // An empty discount is refused by Add row.
    grid->SetValue(1, 1, "Tape"), grid->SetValue(1, 2, "TP-9");
    boxes.clear();
    dlg->OnAddRow();
    EXPECT_EQ(1, grid->GetRowCount());
    EXPECT_EQ((std::vector<std::string>{"Row 1 and Column 7 MUST contain data."}), boxes);
    grid->SetValue(1, 7, "0.00");
    dlg->OnAddRow();
    ASSERT_EQ(2, grid->GetRowCount());
    ASSERT_TRUE(grid->EnterCell(2, 1, "Anvil"));
    grid->SetValue(2, 7, "");
    boxes.clear();
    view.lineItems.rows = {{"kept"}};
    EXPECT_FALSE(dlg->OnOK());
    EXPECT_EQ((std::vector<std::string>{"Row 2 and Column 7 MUST contain data."}), boxes);
    EXPECT_EQ(1u, view.lineItems.rows.size());

    // The last of several rows goes; the only row becomes a fresh one.
    grid->ClickButton(2, 8);
    EXPECT_EQ(1, grid->GetRowCount());
    EXPECT_EQ("Tape", grid->GetValue(1, 1));
    grid->ClickButton(1, 8);
    EXPECT_EQ(1, grid->GetRowCount());
    EXPECT_EQ((std::vector<std::string>{"", "", "1", "none", "0.00", "Debit", "0.00", "<- Delete"}),
              Row(1));
    // OK with one empty row leaves the list.
    EXPECT_TRUE(dlg->OnOK());
    EXPECT_EQ(1u, view.lineItems.rows.size());
    // Clear all empties the list at once.
    dlg->OnClearAll();
    EXPECT_TRUE(view.lineItems.rows.empty());
}

TEST_F(McGridTest, LongValuesAreKeptUpToTheColumnWidth) {
    const std::string longName(200, 'n');
    ASSERT_TRUE(
        db->AddRecord("LG-1\n" + longName + "\nEach\nUOM\n1.00\nGoods\n1234\n", kInventoryRows));
    ASSERT_TRUE(grid->EnterCell(1, 2, "LG-1"));
    EXPECT_EQ(longName, grid->GetValue(1, 1));
    view.lineItems.rows = {{std::string(300, 'd'), "LG-1", "1", "Each", "1.00", "Debit", "0.00"}};
    view.lineItems.countAtOpen = 1;
    CMCLineItemDlg again(&view);
    again.OnInitDialog();
    EXPECT_EQ(255u, again.grid.GetValue(1, 1).size());
}

}  // namespace
}  // namespace station::testing
