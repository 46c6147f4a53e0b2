// The definition files: processors, field definitions, record layouts and working records.
#include "setup_fixture.h"

namespace zqsetup::testing {
namespace {

namespace fs = std::filesystem;

TEST(HelpText, EndMarkersBecomeTheirPhrases) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"-", "Assigned by Bank/ISO/Processor"},
        {"Settle code`s", "Settle codeCode For Settlement/Closing Processor"},
        {"Auth`a", "AuthCode For Authorizing Processor"},
        {"SE`A", "SEAssigned by American Express"},
        {"Novus`D", "NovusAssigned by Novus Card Services"},
        {"Terminal`x", "TerminalAssigned by Bank/ISO/Processor"},
        {"Terminal`", "TerminalAssigned by Bank/ISO/Processor"},
        {"Plain help", "Plain help"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.out, ExpandHelpText(c.in)) << c.in;
}

TEST_F(SetupTest, DefinitionsGiveRecordsProcessorsAndPlaceholders) {
    for (int r = 1; r <= kSetFileRecords; ++r)
        EXPECT_EQ(22u, data.records[static_cast<std::size_t>(r)].fields.size()) << r;
    EXPECT_EQ("Credit Cards", data.records[0].name);
    EXPECT_EQ(data.records[3].fields.size(), data.records[0].fields.size());
    EXPECT_FALSE(data.modified);

    const FieldDefinition terminal = FindFieldDefinition(data, "VTN");
    EXPECT_EQ(8, terminal.maxLength);
    EXPECT_EQ("00000000", terminal.defaultValue);  // "`" of maximum 8
    const FieldDefinition bad = FindFieldDefinition(data, "ZZZ");
    EXPECT_EQ("BAD", bad.code);
    EXPECT_EQ("BAD FIELD", bad.label);
    EXPECT_EQ(kFlagReadOnly, bad.flags);

    // A processor offering credit and debit is in both lists with one code.
    EXPECT_EQ((std::vector<std::string>{"V", "N", "A"}), data.creditCodes);
    EXPECT_EQ((std::vector<std::string>{"V", "N"}), data.debitCodes);
    EXPECT_EQ((std::vector<std::string>{"V", "K"}), data.checkCodes);
    EXPECT_EQ(data.creditNames[1], data.debitNames[1]);
    EXPECT_EQ("American Express Direct", FindProcessorName(data, "A", Kind::kCredit));
    EXPECT_EQ("", FindProcessorName(data, "A", Kind::kDebit));
    EXPECT_EQ("K", FindProcessorName(data, "Check Assurance Network", Kind::kCheck));
}

TEST_F(SetupTest, DefinitionLengthsStayWithinASetFileField) {
    // The merchant number of processor V asking for the most an int holds, with a "`" default.
    const std::string shipped = ReadFile(dir / kCodeFileName);
    std::string text = shipped;
    const std::string line = "\"VMN\",\"Merchant Number\",\"`\",\"9\",\"12\",\"12\",";
    ASSERT_NE(std::string::npos, text.find(line));
    text.replace(text.find(line), line.size(),
                 "\"VMN\",\"Merchant Number\",\"`\",\"9\",\"-2147483648\",\"2147483647\",");
    WriteFile(dir / kCodeFileName, text);
    SetupData d = Fresh();
    const FieldDefinition wide = FindFieldDefinition(d, "VMN");
    EXPECT_EQ(252, wide.maxLength);
    EXPECT_EQ(-252, wide.minLength);
    EXPECT_EQ(std::string(252, '0'), wide.defaultValue);
    ASSERT_TRUE(BuildProcessorRecords(d, 3, "V"));
    EXPECT_EQ(std::string(252, '0'), d.records[kMerchantFieldsRecord].fields[0].value);

    // A negative maximum is no width at all.
    text = shipped;
    text.replace(text.find(line), line.size(),
                 "\"VMN\",\"Merchant Number\",\"`\",\"9\",\"12\",\"-7\",");
    WriteFile(dir / kCodeFileName, text);
    EXPECT_EQ("", FindFieldDefinition(Fresh(), "VMN").defaultValue);
}

TEST_F(SetupTest, AMissingDefinitionFileIsNamed) {
    for (const char* name : {kCodeFileName, kLayoutFileName}) {
        const fs::path kept = dir / (std::string(name) + ".kept");
        fs::rename(dir / name, kept);
        SetupData d;
        d.dataDirectory = data.dataDirectory;
        std::string missing;
        EXPECT_FALSE(LoadDefinitions(d, missing));
        EXPECT_EQ(data.dataDirectory + name, missing);
        fs::rename(kept, dir / name);
    }
}

TEST_F(SetupTest, WorkingRecordsCutTheStoredTextAndStoreItBackUnchanged) {
    // VISA through V: merchant number (12 digits), terminal (8), store (6), then a variable name.
    const std::string stored =
        "123456789012"
        "87654321"
        "000042"
        "CORNER";
    data.SetFieldText(1, 0, stored, true);
    data.SetFieldText(3, 1, "800PHONE#", true);  // authorization phone: the list's default
    data.SetFieldText(3, 4, "5551212", true);    // backup phone: kept
    ASSERT_TRUE(BuildProcessorRecords(data, 3, "V"));
    const auto& m = data.records[kMerchantFieldsRecord].fields;
    ASSERT_EQ(4u, m.size());
    EXPECT_EQ("123456789012", m[0].value);
    EXPECT_EQ("87654321", m[1].value);
    EXPECT_EQ("000042", m[2].value);
    EXPECT_EQ("CORNER", m[3].value);
    EXPECT_EQ(0, data.merchantNumbers[3].position);
    const auto& p = data.records[kPhoneFieldsRecord].fields;
    ASSERT_EQ(10u, p.size());
    EXPECT_EQ("18005550100", p[0].value);
    EXPECT_EQ("5551212", p[2].value);
    EXPECT_EQ("18005550110", p[4].value);  // empty settlement phone: the default as well

    data.merchantNumbers[3].text = "123456789012";
    StoreProcessorRecords(data, 3, "V");
    EXPECT_EQ(stored, data.GetFieldText(1, 0));
    EXPECT_EQ("123456789012", data.GetFieldText(3, 0));
    EXPECT_EQ("18005550100", data.GetFieldText(3, 1));
    ASSERT_TRUE(BuildProcessorRecords(data, 3, "V"));
    StoreProcessorRecords(data, 3, "V");
    EXPECT_EQ(stored, data.GetFieldText(1, 0));

    // A text shorter than the fixed fields fills the first ones; the rest take their defaults.
    data.SetFieldText(1, 1, "1234567890", true);
    ASSERT_TRUE(BuildProcessorRecords(data, 4, "V"));
    EXPECT_EQ("1234567890", m[0].value);
    EXPECT_EQ("00000000", m[1].value);
    EXPECT_EQ("000001", m[2].value);
}

TEST_F(SetupTest, BlocksAreChosenByProcessorAndCardKind) {
    struct Case {
        int card;
        const char* processor;
        std::size_t merchantFields, phoneFields;
    } cases[] = {
        {3, "V", 4, 10}, {8, "V", 2, 10}, {9, "V", 1, 10},  {3, "N", 2, 12},
        {6, "A", 1, 10}, {9, "K", 1, 12}, {12, "~", 2, 10},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(BuildProcessorRecords(data, c.card, c.processor)) << c.processor << c.card;
        EXPECT_EQ(c.merchantFields, data.records[kMerchantFieldsRecord].fields.size()) << c.card;
        EXPECT_EQ(c.phoneFields, data.records[kPhoneFieldsRecord].fields.size()) << c.card;
    }
    EXPECT_FALSE(BuildProcessorRecords(data, 8, "K"));  // no debit block for K
}

TEST_F(SetupTest, CopyAndNotSetUpMoveTheCardData) {
    data.SetFieldText(1, 0, "VISA DATA", true);
    data.SetFieldText(3, 0, "MERCH", true);
    data.SetFieldText(3, 18, "EXTRA", true);
    data.merchantNumbers[3] = {0, "MERCH"};
    data.modified = false;
    CopyCardSetup(data, 4, 3);
    EXPECT_TRUE(data.modified);
    EXPECT_EQ("VISA DATA", data.GetFieldText(1, 1));
    EXPECT_EQ("MERCH", data.GetFieldText(4, 0));
    EXPECT_EQ("EXTRA", data.GetFieldText(4, 18));
    EXPECT_EQ("MERCH", data.merchantNumbers[4].text);
    MarkCardNotSetUp(data, 4);
    EXPECT_EQ("NOTSETUP", data.GetFieldText(1, 1));
    EXPECT_EQ("", data.GetFieldText(4, 0));
    EXPECT_EQ("", data.GetFieldText(4, 18));
    data.SetFieldText(4, 15, "V", true);
    MarkCardNotSetUp(data, 4);
    EXPECT_EQ("V", data.GetFieldText(4, 15));  // the processors stay
}

}  // namespace
}  // namespace zqsetup::testing
