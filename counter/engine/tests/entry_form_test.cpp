// The entry form as the dispatcher and the field checks see it: field definitions loaded from the
// definition file, and the form of a transaction built from its menu item.
#include "config/entry_form.h"

#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "config/code_lookup.h"
#include "files_test_support.h"
#include "hostmsg/prompts_options.h"
#include "menu_fixture.h"
#include "record/field_values.h"
#include "setfile/menus.h"

namespace zov::testing {
namespace {

// Places 1 TIP, 2 TAX, 4 AMT, 5 EXP, 6 ACT, 8 APV, 9 INV, 13 ZIP, 25 ACC, 26 EXQ, 24 AMX.
constexpr const char* kRoleCodes =
    "TIP TAX CSH AMT EXP ACT CHK APV INV REF FEE ADD ZIP GRA SEQ TP2 ST1 ST2 SUR AUT ZP2 AM2 "
    "TOT AMX ACC EXQ APC";

struct EntryFormTest : FilesTest {
    void SetUp() override {
        FilesTest::SetUp();
        SetMessage(1, "YES");
        SetMessage(321, "D1 D2");
        SetMessage(322, "C1 C3 CF");
        SetMessage(328, "G1 K1");
        SetMessage(351, kRoleCodes);
        auto& g = G();
        g.ProcessorLetter1 = 'V';
        g.ProcessorLetter2 = 'Q';
        g.ProcessorLetter3 = 'k';
        g.CardTypeFileName = ZOV_ENGINE_TESTDATA_DIR "/menus/forms.def";
        std::int32_t mode = kFormLoadDefinitions;
        EntryFormRun(mode);
        for (auto& value : g.FieldValueArray) value.clear();  // reading left its last record
    }

    using Code = MenuCode;
    static void Menus(const std::vector<std::vector<std::string>>& menus,
                      const std::vector<Code>& codes) {
        LoadMenus(menus, codes);
    }
    // One menu of kind letter kind whose item 1 is the form text, for transaction code C1.
    static void OneForm(const std::string& kind, const std::string& form) {
        Menus({{"Menu|" + kind + "|", "Form|" + form + "|"}}, {{"C1", 0, 1}});
    }
    static std::int32_t Build(const char* code, std::int32_t mode = kFormByCode) {
        G().WorkString = code;
        EntryFormRun(mode);
        return mode;
    }
};

TEST_F(EntryFormTest, DefinitionFileLoadsUntilTheFirstRecordWithoutAThreeLetterCode) {
    Str key = "ACT";
    EXPECT_EQ(
        std::string("\x00", 1) + static_cast<char>(13 + 80) + static_cast<char>(19) + "ACCOUNT|A",
        TextStoreByKey(key));
    key = "TIP";
    EXPECT_EQ(std::string("\x05") + static_cast<char>(-1 + 80) +
                  "\x07"
                  "TIP|$",
              TextStoreByKey(key));
    key = "LAT";
    EXPECT_EQ("", TextStoreByKey(key));
    EXPECT_EQ(1, FileFreeNumber());  // the reader left the file

    G().CardTypeFileName = root + "missing.def";
    std::int32_t mode = kFormLoadDefinitions;
    EntryFormRun(mode);
    EXPECT_EQ(0, mode);
}

TEST_F(EntryFormTest, FormOfFieldsAndALabel) {
    auto& g = G();
    OneForm("C", "aSC1 SALE,ACT EXP 'PRESS ENTER' AMT ");
    g.FieldValueArray[0] = "4111111111111111";
    g.FieldValueArray[5] = "kept";
    EXPECT_EQ(0, Build("C1"));

    EXPECT_EQ(0, g.FormMenu);
    EXPECT_EQ(1, g.FormItem);
    EXPECT_EQ("SALE", g.FormTitle);
    EXPECT_EQ("C1", g.WorkString);
    EXPECT_EQ(2, g.FormKind);
    EXPECT_EQ('C', g.FormLetter);
    EXPECT_EQ(4, g.FormFieldTotal);
    EXPECT_EQ("ACT|EXP|   |AMT|", g.FieldCodeList);
    const struct {
        const char* code;
        const char* mark;
        const char* label;
        std::int32_t type, minLength, maxLength, editable, row;
    } rows[] = {
        {"ACT", "A", "ACCOUNT", 0, 13, 19, -1, 0},
        {"EXP", "E", "EXPIRES", 2, 4, 4, -1, 1},
        {"   ", "0", "PRESS ENTER", 9, 11, 11, 0, 2},
        {"AMT", "$", "AMOUNT", 5, 1, 9, -1, 2},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].code, g.FieldCodes[i][0]) << i;
        EXPECT_EQ(rows[i].mark, g.FieldCodes[i][1]) << i;
        EXPECT_EQ(rows[i].label, g.FieldLabels[i]) << i;
        EXPECT_EQ(rows[i].type, g.FieldTypes[i]) << i;
        EXPECT_EQ(rows[i].minLength, g.FieldMinLengths[i]) << i;
        EXPECT_EQ(rows[i].maxLength, g.FieldMaxLengths[i]) << i;
        EXPECT_EQ(rows[i].editable, g.FieldEditable[i]) << i;
        EXPECT_EQ(rows[i].row, g.FieldRows[i]) << i;
    }
    EXPECT_EQ("", g.FieldCodes[4][0]);
    EXPECT_EQ(0, g.AccountFieldIndex);
    EXPECT_EQ(1, g.ExpiryFieldIndex);
    EXPECT_EQ(3, g.AmountFieldIndex);
    for (std::int32_t index :
         {g.SecondAmountFieldIndex, g.ThirdAmountFieldIndex, g.ResponseFieldIndex,
          g.RoleFieldIndexA, g.RoleFieldIndexB, g.RoleFieldIndexC, g.PromptFieldIndex})
        EXPECT_EQ(-1, index);
    EXPECT_EQ(4, g.FieldCount);
    EXPECT_EQ(0, g.FirstEntryField);
    EXPECT_EQ(0, g.EntryStartField);
    EXPECT_EQ(-1, g.FormKindC);
    EXPECT_EQ(4, g.CardTypeSlot);
    EXPECT_EQ("V", g.ProcessorLetter);
    // Values stay; the empty label entry received its text.
    EXPECT_EQ("4111111111111111", g.FieldValueArray[0]);
    EXPECT_EQ("PRESS ENTER", g.FieldValueArray[2]);
    EXPECT_EQ("kept", g.FieldValueArray[5]);
    EXPECT_EQ(1, CodeListIndex("TAXEXP"));
}

TEST_F(EntryFormTest, RoleIndicesTakeTheFirstOrTheLastQualifyingField) {
    auto& g = G();
    OneForm("C", "aSC1 SALE,ACT TAX TIP APV INV ACC AMX EXQ EXP ");
    Build("C1");
    EXPECT_EQ(5, g.AccountFieldIndex);       // places 6 and 25: the later
    EXPECT_EQ(1, g.SecondAmountFieldIndex);  // places 2 and 1: the earlier
    EXPECT_EQ(8, g.ExpiryFieldIndex);        // places 26 and 5: the later
    EXPECT_EQ(6, g.AmountFieldIndex);        // place 24
    EXPECT_EQ(3, g.ResponseFieldIndex);
    EXPECT_EQ(4, g.RoleFieldIndexC);
    EXPECT_EQ(9, g.FieldCount);
}

// A form taken from the memo sets every role a build sets, the tip and cash-back fields too.
TEST_F(EntryFormTest, FormFromTheMemoSetsTheTipAndCashBackFieldsAsABuild) {
    auto& g = G();
    OneForm("C", "aSC1 SALE,ACT TIP CSH AMT ");
    EntryFormMemo memo;
    g.WorkString = "C1";
    EntryFormRunByCode(memo);
    EXPECT_EQ(1, g.TipFieldIndex);
    EXPECT_EQ(2, g.CashBackFieldIndex);
    g.TipFieldIndex = g.CashBackFieldIndex = 7;  // as another form left them
    g.WorkString = "C1";
    EntryFormRunByCode(memo);
    EXPECT_FALSE(memo.recordChanged);  // taken from the memo, not built
    EXPECT_EQ(1, g.TipFieldIndex);
    EXPECT_EQ(2, g.CashBackFieldIndex);
}

// A code written with its group's "|" takes its form's code from the memo as from a build.
TEST_F(EntryFormTest, FormFromTheMemoGivesTheFormsCodeForACodeWithItsBar) {
    auto& g = G();
    OneForm("C", "aSC1 SALE,ACT AMT ");
    EntryFormMemo memo;
    for (const char* code : {"C1|", "C1|", "C1"}) {
        g.WorkString = code;
        EntryFormRunByCode(memo);
        EXPECT_EQ("C1", g.WorkString) << code;
    }
    g.WorkString = "C1";
    EntryFormRunByCode(memo);  // the memo of "C1" itself
    EXPECT_FALSE(memo.recordChanged);
    for (const char* code : {"C1|", "C1|"}) {
        g.WorkString = code;
        EntryFormRunByCode(memo);
        EXPECT_EQ("C1", g.WorkString) << code;
        EXPECT_TRUE(memo.recordChanged) << code;
        g.WorkString = code;
        EntryFormRunByCodeAfterCheck(memo);
        EXPECT_EQ("C1", g.WorkString) << code << " after the checks";
    }
}

// The memo leaves the form tables as they are only while nothing else wrote them since they
// held its form: another memo's form, a build, or a field marked skipped.
TEST_F(EntryFormTest, MemoPutsItsTablesBackAfterAnyOtherWriteOfThem) {
    auto& g = G();
    Menus({{"Menu|C|", "Sale|aSC1 SALE,ACT AMT |", "Return|aSC3 RETURN,ACT EXP TIP |"}},
          {{"C1", 0, 1}, {"C3", 0, 2}});
    Build("C1");
    const auto saleCodes = g.FieldCodes;
    const auto saleTypes = g.FieldTypes;
    const auto saleLengths = g.FieldMaxLengths;
    EntryFormMemo sale, ret;
    auto expectSale = [&](const char* after) {
        g.WorkString = "C1";
        EntryFormRunByCode(sale);
        EXPECT_FALSE(sale.recordChanged) << after;
        EXPECT_EQ(saleCodes, g.FieldCodes) << after;
        EXPECT_EQ(saleTypes, g.FieldTypes) << after;
        EXPECT_EQ(saleLengths, g.FieldMaxLengths) << after;
        EXPECT_EQ("SALE", g.FormTitle) << after;
    };
    g.WorkString = "C1";
    EntryFormRunByCode(sale);
    expectSale("nothing");
    g.WorkString = "C3";
    EntryFormRunByCode(ret);  // built
    expectSale("another memo's build");
    g.WorkString = "C3";
    EntryFormRunByCode(ret);  // from its memo
    EXPECT_FALSE(ret.recordChanged);
    EXPECT_EQ("EXP", g.FieldCodes[1][0]);
    expectSale("another memo's form");
    Build("C3");
    expectSale("a build");
    g.FieldCodes[0][1] = "@";  // as a field marked skipped in the entry
    FormTablesChanged();
    expectSale("a skipped field");
}

// Two memos whose forms alternate copy only the texts that differ between them, and only while
// the tables hold the very form those differences were taken from.
TEST_F(EntryFormTest, AlternatingMemosPutTheirWholeFormsBack) {
    auto& g = G();
    Menus({{"Menu|C|", "Sale|aSC1 SALE,ACT AMT |", "Return|aSC3 RETURN,ACT EXP TIP |",
            "Other|aSC4 OTHER,INV AMT |"}},
          {{"C1", 0, 1}, {"C3", 0, 2}, {"C4", 0, 3}});
    EntryFormMemo first, ret;
    const auto tables = [&] { return std::make_pair(g.FieldCodes, g.FieldLabels); };
    Build("C1");
    const auto saleTables = tables();
    Build("C3");
    const auto returnTables = tables();
    Build("C4");
    const auto otherTables = tables();
    const auto put = [&](EntryFormMemo& memo, const char* code, const auto& want,
                         const char* after) {
        g.WorkString = code;
        EntryFormRunByCode(memo);
        EXPECT_TRUE(want == tables()) << code << " after " << after;
    };
    for (int round = 0; round < 3; ++round) {
        put(first, "C1", saleTables, "the return");
        put(ret, "C3", returnTables, "the sale");
    }
    put(first, "C1", saleTables, "the return");
    g.FieldCodes[0][0] = "@@@";  // as another write of the tables, over the sale's form
    FormTablesChanged();
    for (int round = 0; round < 2; ++round) {
        put(ret, "C3", returnTables, "another write");
        put(first, "C1", saleTables, "the return");
    }
    // The first memo now holds another form, different where the sale and the return agree.
    put(first, "C4", otherTables, "the sale");
    put(ret, "C3", returnTables, "the other form");
    put(first, "C4", otherTables, "the return");
}

// A request set up again from a pass's memo after each record (whose own form came in between)
// is left as a build leaves it.
TEST_F(EntryFormTest, RequestSetUpAgainFromAMemoAsByABuild) {
    auto& g = G();
    Menus({{"Menu|C|", "Sale|aSC1 SALE,ACT AMT |", "Return|aSC3 RETURN,ACT EXP TIP |"}},
          {{"C1", 0, 1}, {"C3", 0, 2}});
    auto setUp = [&](EntryFormMemo* memo) {
        Build("C1");  // the record's form
        for (std::size_t i = 0; i < 21; ++i) g.FieldValueArray[i] = "v" + std::to_string(i);
        Str line = "C3";
        SaveRestoreTxnFields(1, line, 4, memo);
        return std::make_tuple(g.FieldCodes, g.FieldLabels, g.FieldTypes, g.FieldMaxLengths,
                               g.FieldValueArray, g.FormTitle, g.FieldCodeList, g.WorkString,
                               g.FormFieldTotal, g.CardTypeSlot, g.AmountFieldIndex,
                               g.ExpiryFieldIndex, g.TipFieldIndex);
    };
    const auto built = setUp(nullptr);
    EntryFormMemo memo;
    EXPECT_EQ(built, setUp(&memo));  // built into the memo
    EXPECT_EQ(built, setUp(&memo));  // taken from it
    EXPECT_FALSE(memo.recordChanged);
}

TEST_F(EntryFormTest, CodeOutsideAPlaceHasNoRole) {
    // "AMT" found first at a character that does not start a place.
    SetMessage(351, "TIPAMT  EXP XXX ACT ");
    auto& g = G();
    OneForm("C", "aSC1 SALE,AMT ACT ");
    Build("C1");
    EXPECT_EQ(-1, g.AmountFieldIndex);
    EXPECT_EQ(-1, g.AccountFieldIndex);  // ACT stands at place 5 here, the expiry's place
    EXPECT_EQ(1, g.ExpiryFieldIndex);
}

// Before any form, as after a form without them, no role names a field: nothing reads field 0
// as the account, the amount, a ZIP code or a street.
TEST_F(EntryFormTest, RolesNameNoFieldUntilAFormHasThem) {
    auto& g = G();
    const std::vector<std::int32_t> fresh = {
        g.SecondAmountFieldIndex, g.AmountFieldIndex, g.ExpiryFieldIndex, g.AccountFieldIndex,
        g.ResponseFieldIndex, g.RoleFieldIndexC, g.ThirdAmountFieldIndex, g.RoleFieldIndexB,
        g.RoleFieldIndexA, g.PromptFieldIndex, g.TipFieldIndex, g.CashBackFieldIndex};
    EXPECT_EQ(std::vector<std::int32_t>(fresh.size(), -1), fresh) << "a freshly loaded engine";
    const auto roles = [&g] { return std::pair{g.RoleFieldIndexA, g.RoleFieldIndexB}; };
    OneForm("C", "aSC1 SALE,ACT ZIP ");
    Build("C1");
    EXPECT_EQ(std::pair(1, -1), roles());
    OneForm("C", "aSC1 SALE,ACT AMT ");
    Build("C1");
    EXPECT_EQ(std::pair(-1, -1), roles());
}

TEST_F(EntryFormTest, AddressRolesAreEditableByTheMerchantFlagWhateverTheType) {
    auto& g = G();
    OneForm("C", "aSC1 SALE,ACT ZIP ");  // ZIP is of type 9 in the definitions
    Build("C1");
    EXPECT_EQ(1, g.RoleFieldIndexA);
    EXPECT_EQ(0, g.FieldEditable[1]);
    EXPECT_EQ(1, g.FieldCount);
    g.MerchantField11Flag = -1;
    std::int32_t mode = kFormRebuild;
    EntryFormRun(mode);
    EXPECT_EQ(-1, g.FieldEditable[1]);
    EXPECT_EQ(2, g.FieldCount);
}

TEST_F(EntryFormTest, PromptRuleForClerkFields) {
    struct Case {
        const char* form;
        const char* code;
        std::int32_t field7Mode;
        std::int32_t prompt, editable;  // of the CM field
        std::size_t at;
    } cases[] = {
        {"aSD1 DEBIT,ACT CMx AMT ", "D1", 0, 1, 0, 1},
        {"aSD1 DEBIT,ACT AMT CMx ", "D1", 0, 2, -1, 2},
        {"aSD1 DEBIT,ACT CMx AMT ", "D1", 1, 1, -1, 1},
        {"aSX1 OTHER,ACT CMx AMT ", "X1", 0, 1, -1, 1},
        {"aSG1 CHECK,CMx ACT ", "G1", 0, 0, 0, 0},
        {"aSC1 SALE,ACT cmy AMT ", "C1", 0, -1, -1, 1},  // type 3: no prompt
    };
    auto& g = G();
    for (const auto& c : cases) {
        Menus({{"Menu|C|", std::string("Form|") + c.form + "|"}}, {{c.code, 0, 1}});
        g.MerchantField7Mode = c.field7Mode;
        Build(c.code);
        EXPECT_EQ(c.prompt, g.PromptFieldIndex) << c.form;
        EXPECT_EQ(c.editable, g.FieldEditable[c.at]) << c.form;
    }
}

TEST_F(EntryFormTest, ModesChooseDrawAndComeBack) {
    auto& g = G();
    Menus({{"Menu|C|", "Sale|aSC1 SALE,ACT AMT |", "Return|aSC3 RETURN,ACT |"}},
          {{"C1", 0, 1}, {"C3", 0, 2}});
    EXPECT_EQ(0, Build("C3", kFormByCode));
    EXPECT_EQ("RETURN", g.FormTitle);
    EXPECT_EQ(-1, Build("C1", kFormByCodeDrawn));
    EXPECT_EQ("SALE", g.FormTitle);
    for (std::int32_t mode : {-2, -1, 0, 1, 5}) {
        g.WorkString = "C3";  // not looked at: the form in force is rebuilt
        std::int32_t m = mode;
        EntryFormRun(m);
        EXPECT_EQ(mode, m);
        EXPECT_EQ("SALE", g.FormTitle);
        EXPECT_EQ("C1", g.WorkString);
    }
}

TEST_F(EntryFormTest, OnlyAWholeConfiguredCodeGetsAForm) {
    auto& g = G();
    Menus({{"Menu|C|", "Sale|aSC1 SALE,ACT AMT |", "Return|aSC3 RETURN,ACT EXP |"}},
          {{"C1", 0, 1}, {"C3", 0, 2}});
    // A G-group text carries its "|": it names its code all the same.
    Build("C3|");
    EXPECT_EQ("RETURN", g.FormTitle);
    EXPECT_EQ("C3", g.WorkString);
    // Unknown, short, blank or misaligned codes get no form, not that of code row 0 or of a
    // code they overlap; a rebuild then keeps no form.
    for (const char* code : {"ZZ", "", "C", "1|", "|C", "3|C", "C1|C3", "C ", "c1"}) {
        Build("C1");
        Build(code);
        EXPECT_EQ(kNoForm, g.FormMenu) << '"' << code << '"';
        EXPECT_EQ(kNoForm, g.FormItem) << '"' << code << '"';
        EXPECT_EQ(code, g.WorkString) << '"' << code << '"';
        std::int32_t rebuild = kFormRebuild;
        EntryFormRun(rebuild);
        EXPECT_EQ(0, g.FormFieldTotal) << '"' << code << '"';
        EXPECT_EQ("", g.FieldCodeList) << '"' << code << '"';
        EXPECT_EQ("", g.FormTitle) << '"' << code << '"';
        EXPECT_EQ("", g.FieldCodes[0][0]) << '"' << code << '"';
        EXPECT_EQ(0, g.FieldCount) << '"' << code << '"';
        EXPECT_EQ(0, g.FormKind) << '"' << code << '"';
        EXPECT_EQ(-1, g.AccountFieldIndex) << '"' << code << '"';
        EXPECT_EQ(-1, g.AmountFieldIndex) << '"' << code << '"';
    }
}

TEST_F(EntryFormTest, MenuKindLetterSetsFlagsSlotAndProcessor) {
    struct Case {
        const char* kind;
        const char* form;
        std::int32_t c, d, e, gFlag, copy, slot;
        const char* letter;
    } cases[] = {
        {"C", "aSC1 SALE,", -1, 0, 0, 0, 0, 4, "V"},
        {"D", "aSC1 DEBIT,", 0, -1, 0, 0, 0, 5, "Q"},
        {"E", "aSC1 EBT,", 0, 0, -1, 0, 0, 4, "V"},
        {"G", "aSC1 CHECK,", 0, 0, 0, -1, 0, 6, "k"},
        {"X", "aSC1 OTHER,", 0, 0, 0, 0, 0, 4, "V"},
        {"Retail", "aSC1 SALE,", 0, 0, 0, 0, 0, 4, "V"},
    };
    auto& g = G();
    for (const auto& c : cases) {
        OneForm(c.kind, c.form);
        Build("C1");
        EXPECT_EQ(c.c, g.FormKindC) << c.kind;
        EXPECT_EQ(c.d, g.FormKindD) << c.kind;
        EXPECT_EQ(c.e, g.FormKindE) << c.kind;
        EXPECT_EQ(c.gFlag, g.FormKindG) << c.kind;
        EXPECT_EQ(c.copy, g.CopyFormFlag) << c.kind;
        EXPECT_EQ(c.slot, g.CardTypeSlot) << c.kind;
        EXPECT_EQ(c.letter, g.ProcessorLetter) << c.kind;
    }
}

TEST_F(EntryFormTest, FormWithoutEditableEntries) {
    auto& g = G();
    OneForm("C", "aSC1 NOTICE,'READ THIS' 'AND THIS' ");
    g.FieldValueArray[1] = "already";
    Build("C1");
    EXPECT_EQ(2, g.FormFieldTotal);
    EXPECT_EQ(0, g.FieldCount);
    EXPECT_EQ(0, g.FirstEntryField);
    EXPECT_EQ(0, g.EntryStartField);
    EXPECT_EQ("READ THIS", g.FieldValueArray[0]);
    EXPECT_EQ("already", g.FieldValueArray[1]);
}

TEST_F(EntryFormTest, OddFormTexts) {
    auto& g = G();
    // An entry without a definition; a title without entries; a label never closed.
    OneForm("C", "aSC1 SALE,NON ACT ");
    Build("C1");
    EXPECT_EQ(0, g.FieldTypes[0]);
    EXPECT_EQ(-80, g.FieldMinLengths[0]);
    EXPECT_EQ(0, g.FieldMaxLengths[0]);
    EXPECT_EQ("", g.FieldLabels[0]);
    EXPECT_EQ("", g.FieldCodes[0][1]);
    EXPECT_EQ(-1, g.FieldEditable[0]);

    OneForm("C", "aSC1 JUST A TITLE");
    Build("C1");
    EXPECT_EQ("JUST A TITLE", g.FormTitle);
    EXPECT_EQ(0, g.FormFieldTotal);
    EXPECT_EQ("", g.FieldCodeList);

    OneForm("C", "aSC1 SALE,ACT 'NO END");
    g.FieldValueArray[1].clear();
    Build("C1");
    EXPECT_EQ(2, g.FormFieldTotal);
    EXPECT_EQ("NO END", g.FieldLabels[1]);

    // A definition without "|": no label, the rest is the mark.
    Str definition = std::string("NOB") + '\0' + '\x51' + '\x05' + "MARKONLY";
    TextStoreByKey(definition);
    Str commit = "~";
    TextStoreByKey(commit);
    OneForm("C", "aSC1 SALE,NOB ");
    Build("C1");
    EXPECT_EQ("", g.FieldLabels[0]);
    EXPECT_EQ("MARKONLY", g.FieldCodes[0][1]);
    EXPECT_EQ(1, g.FieldMinLengths[0]);
}

TEST_F(EntryFormTest, MoreThanTwentyOneEntriesKeepTheFirst) {
    std::string form = "aSC1 LONG,";
    for (int i = 0; i < 25; ++i) form += "INV ";
    OneForm("C", form);
    Build("C1");
    EXPECT_EQ(21, G().FormFieldTotal);
    EXPECT_EQ(21, G().FieldCount);
}

TEST_F(EntryFormTest, CopyFormHandsItsValuesToTheFollowUpForm) {
    auto& g = G();
    g.Slot6TextB = "G1|";
    Menus({{"Copy|X|", "Copy|aSK2 COPY,ACT EXP AMX |"},
           {"Checks|G|", "Check|aSG1 CHECK,ACT EXQ AMT INV |"}},
          {{"K2", 0, 1}, {"G1", 1, 1}});
    g.FieldValueArray[0] = "4111";
    g.FieldValueArray[1] = "1299";
    g.FieldValueArray[2] = "500";
    g.FieldValueArray[20] = "old";
    g.ExtensionValue4 = "flags";
    EXPECT_EQ(-1, Build("K2", kFormByCodeDrawn));  // the first pass's mode

    EXPECT_EQ("CHECK", g.FormTitle);
    EXPECT_EQ("G1", g.WorkString);
    EXPECT_EQ(-1, g.FormKindG);
    EXPECT_EQ(0, g.CopyFormFlag);
    EXPECT_EQ(6, g.CardTypeSlot);
    EXPECT_EQ("4111", g.FieldValueArray[0]);  // ACT: the whole code, kept entry 0
    EXPECT_EQ("", g.FieldValueArray[1]);      // EXQ: kept entry 1 must match in full
    EXPECT_EQ("500", g.FieldValueArray[2]);   // AMT: "AM" of kept entry 2
    EXPECT_EQ("", g.FieldValueArray[3]);
    EXPECT_EQ("", g.FieldValueArray[20]);
    EXPECT_EQ("", g.ExtensionValue4);
}

TEST_F(EntryFormTest, CopyFormChoosesTheFollowUpCodeByItsSecondCharacter) {
    auto& g = G();
    g.Slot6TextA = "GA|";
    g.Slot6TextB = "GB|";
    g.Slot6TextD = "GD|";
    const struct {
        const char* code;
        const char* followUp;
    } cases[] = {{"K3", "GD"}, {"K1", "GA"}, {"K2", "GB"}, {"K9", "GB"}};
    auto copyForm = [](const char* code) {
        Menus({{"Copy|X|", std::string("Copy|aS") + code + " COPY,ACT |"},
               {"Checks|G|", "A|aSGA A,ACT |", "B|aSGB B,ACT |", "D|aSGD D,ACT |"}},
              {{code, 0, 1}, {"GA", 1, 1}, {"GB", 1, 2}, {"GD", 1, 3}});
    };
    for (const auto& c : cases) {
        copyForm(c.code);
        Build(c.code);
        EXPECT_EQ(c.followUp, g.WorkString) << c.code;
    }
    g.Slot6TextD.clear();  // an empty choice falls back to Slot6TextA
    copyForm("K3");
    Build("K3");
    EXPECT_EQ("GA", g.WorkString);
}

TEST_F(EntryFormTest, SampleInstallationBuildsItsForms) {
    for (const char* name : {"VANDRELL.MNU", "VANDRELL.FRM"})
        std::filesystem::copy_file(std::string(ZOV_ENGINE_DATA_DIR "/") + name, root + name);
    SetMessage(146, "ERROR");
    SetMessage(511, "MNU");
    SetMessage(351,
               "TIP TAX CSH AMT EXP ACT CHK APV INV REF FEE ADD ZIP GRA SEQ TP2 ST1 ST2 SUR AUT "
               "ZP2 AM2 TOT AMF ACC EXD APC");
    auto& g = G();
    g.ProcessorLetter2 = g.ProcessorLetter3 = '-';
    g.AuthProcessorLetters.fill('V');
    g.SettleProcessorLetters.fill('V');
    g.FormatSettings[11] = "R";
    g.SwitchGPos = 1;
    std::int32_t mode = -1, split = 0;
    TransactionMenuLoad(mode, split);
    g.CardTypeFileName = root + "VANDRELL.FRM";
    mode = kFormLoadDefinitions;
    EntryFormRun(mode);
    for (auto& value : g.FieldValueArray) value.clear();

    std::int32_t index = 0, number = 0;
    g.WorkString = "C1";
    TxnCodeLookup(index, number);
    ASSERT_EQ(1, index);
    EXPECT_EQ(-1, Build("C1", kFormByCodeDrawn));
    EXPECT_EQ("SALE", g.FormTitle);
    EXPECT_EQ("ACT|EXP|AMT|TIP|INV|CMx|", g.FieldCodeList);
    EXPECT_EQ(0, g.AccountFieldIndex);
    EXPECT_EQ(1, g.ExpiryFieldIndex);
    EXPECT_EQ(2, g.AmountFieldIndex);
    EXPECT_EQ(3, g.SecondAmountFieldIndex);
    EXPECT_EQ(4, g.RoleFieldIndexC);
    EXPECT_EQ(5, g.PromptFieldIndex);
    EXPECT_EQ("ACCOUNT NUMBER", g.FieldLabels[0]);
    EXPECT_EQ(19, g.FieldMaxLengths[0]);
    EXPECT_EQ(6, g.FieldCount);

    g.WorkString = "C5";
    Build("C5");
    // ZIP and street: entered only with the merchant's address option.
    EXPECT_EQ(3, g.RoleFieldIndexA);
    EXPECT_EQ(4, g.RoleFieldIndexB);
    EXPECT_EQ(3, g.FieldCount);

    Build("ST");
    EXPECT_EQ("SETTLE BATCH", g.FormTitle);
    EXPECT_EQ("SEND THE BATCH TO THE HOST", g.FieldValueArray[0]);
    EXPECT_EQ(0, g.FieldCount);
}

TEST_F(EntryFormTest, FieldNormaliseTakesOutOneSelectorGroup) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"AB~1234~CD", "ABCD"},
        {"~0001~", ""},
        {"AB~12~CD~1234~", "AB~12~CD~1234~"},  // only the first "~" is looked at
        {"NO TILDE", "NO TILDE"},
        {"A~1234~B~5678~C", "AB~5678~C"},  // one group at most
        {"A~1234", "A~1234"},
    };
    for (const auto& c : cases) {
        Str text = c.in;
        FieldNormalise(text);
        EXPECT_EQ(c.out, text) << c.in;
    }
}

}  // namespace
}  // namespace zov::testing
