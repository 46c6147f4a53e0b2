// Packets built from 'PacK' templates and parsed by 'PpcK' templates, over items of a
// connection's registers and call values, with 'PckT' tables from a loaded plug-in.
#include "packet/packet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "packet/amounts.h"
#include "setup/batch.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
#include "transaction/transaction.h"

namespace orlen {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kText = 0x000B, kText2 = 0x000C, kNumber = 0x0001, kAmount = 0x0508,
                        kCount = 0x0507;

Bytes Dir(std::uint8_t code, std::uint16_t item, std::uint8_t width = 0, std::uint8_t flags = 0,
          std::uint8_t extra = 0) {
    return {
        code, static_cast<std::uint8_t>(item), static_cast<std::uint8_t>(item >> 8), width, flags,
        extra};
}
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
Bytes Lit(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

void SetPStr(std::uint8_t* slot, const std::string& s) {
    slot[0] = static_cast<std::uint8_t>(s.size());
    std::memcpy(slot + 1, s.data(), s.size());
}
std::string PStr(const std::uint8_t* slot) {
    return std::string(reinterpret_cast<const char*>(slot + 1), slot[0]);
}

// A resource as a plug-in file holds it: 44-byte header, then the data.
Bytes Resource(const char* type, std::int16_t id, const Bytes& data) {
    const auto size = static_cast<std::uint16_t>(data.size());
    Bytes r{Bytes::value_type(type[0]),
            Bytes::value_type(type[1]),
            Bytes::value_type(type[2]),
            Bytes::value_type(type[3]),
            static_cast<std::uint8_t>(id),
            static_cast<std::uint8_t>(static_cast<std::uint16_t>(id) >> 8),
            static_cast<std::uint8_t>(size),
            static_cast<std::uint8_t>(size >> 8)};
    r.resize(44 + data.size());
    std::copy(data.begin(), data.end(), r.begin() + 44);
    return r;
}
// A 'PckT' table: count, then code and length-prefixed text, each entry at an even offset.
Bytes CodeTable(std::initializer_list<std::pair<std::int16_t, std::string>> entries) {
    Bytes t{static_cast<std::uint8_t>(entries.size()), 0};
    for (const auto& [code, text] : entries) {
        t.push_back(static_cast<std::uint8_t>(code));
        t.push_back(static_cast<std::uint8_t>(code >> 8));
        t.push_back(static_cast<std::uint8_t>(text.size()));
        t.insert(t.end(), text.begin(), text.end());
        if (t.size() % 2) t.push_back(0);
    }
    return t;
}

class PacketTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FreePluginResources();
        packet.Bind(&registers, nullptr, nullptr, nullptr, nullptr, &calls, nullptr, nullptr);
    }
    void TearDown() override { FreePluginResources(); }

    std::string Build(const Bytes& tmpl, std::size_t capacity = 256) {
        Bytes out(capacity);
        out.resize(static_cast<std::size_t>(
            packet.Build(tmpl.data(), tmpl.size(), out.data(), out.size())));
        return Str(out);
    }
    const std::uint8_t* Parse(const Bytes& tmpl, const Bytes& data) {
        return packet.Parse(tmpl.data(), tmpl.size(), data.data(), data.size());
    }

    ScriptRegisters registers{};
    CallValues calls{};
    CPacket packet;
};

TEST_F(PacketTest, FitsTextsAndAmountsToTheDirective) {
    struct Case {
        const char* text;
        double amount;
        std::uint16_t item;
        std::uint8_t width, flags;
        const char* out;
    } cases[] = {
        {"ABCDEF", 0, kText, 4, 0, "CDEF"},            // the last width characters
        {"ABCDEF", 0, kText, 4, 0x02 | 0x04, "ABCD"},  // padding keeps the first ones
        {"12", 0, kText, 5, 0x02 | 0x04, "00012"},
        {"12", 0, kText, 5, 0x01, "12   "},
        {"ab1", 0, kText, 0, 0x10, "AB1"},
        {"", -5.0, kAmount, 0, 0x08 | 0x10, "500-"},
        {"", -12.34, kAmount, 0, 0x10, "12.34-"},
        {"", -12.34, kAmount, 0, 0x08, "1234"},
        {"", 7.5, kAmount, 8, 0x02 | 0x04, "00007.50"},
    };
    for (const Case& c : cases) {
        SetPStr(registers.strings[0], c.text);
        calls.grossAmount = c.amount;
        EXPECT_EQ(Build(Cat({Dir(kDirText, c.item, c.width, c.flags), Dir(kDirEnd, 0)})), c.out)
            << c.text << " " << c.amount << " flags " << int(c.flags);
    }
}

TEST_F(PacketTest, BuildsLiteralsNumbersLengthsAndConditionalParts) {
    SetPStr(registers.strings[0], "HELLO");
    registers.numeric[0] = 0x01020304;
    // A literal keeps its low seven bits; 0 is skipped; 250 sends the low-order bytes.
    EXPECT_EQ(Build(Cat({{0xC1, 0, 'B'}, Dir(kDirNumber, kNumber, 2), Dir(kDirEnd, 0)})),
              std::string("AB\x03\x04"));
    EXPECT_EQ(Build(Cat({Dir(kDirLength, kText, 3, 0x02 | 0x04), Dir(kDirEnd, 0), Lit("X")})),
              "005");
    // A false item skips up to and including the next 251, directives six bytes at a time.
    Bytes conditional = Cat({Dir(kDirIf, kText2), Lit("no"), Dir(kDirText, kText), Dir(kDirEnd, 0),
                             Dir(kDirEndIf, 0), Lit("|"), Dir(kDirIf, kText), Lit("yes"),
                             Dir(kDirEndIf, 0), Dir(kDirEnd, 0)});
    EXPECT_EQ(Build(conditional), "|yes");
    // Items without a record write the missing texts; an item naming nothing writes nothing.
    CPacket bare;
    Bytes missing = Cat({Dir(kDirText, kAmount), Lit(","), Dir(kDirText, kCount), Lit(","),
                         Dir(kDirText, 0x0099), Dir(kDirText, 0x0700), Dir(kDirEnd, 0)});
    Bytes out(32);
    out.resize(
        static_cast<std::size_t>(bare.Build(missing.data(), missing.size(), out.data(), 32)));
    EXPECT_EQ(Str(out), "0.00,0,");
}

TEST_F(PacketTest, BuildStopsAtTheBufferAndTheTemplate) {
    SetPStr(registers.strings[0], std::string(200, 'x'));
    Bytes tmpl = Cat({Lit("abc"), Dir(kDirText, kText), Dir(kDirText, kText)});
    Bytes out(10, 0xEE);
    EXPECT_EQ(packet.Build(tmpl.data(), tmpl.size(), out.data(), 4), 4);
    EXPECT_EQ(Str(out).substr(0, 5), "abcx\xEE");
    // A template cut inside a directive ends at its last whole one; no 253 is needed.
    Bytes cut = Cat({Lit("ab"), Dir(kDirText, kText)});
    cut.resize(cut.size() - 2);
    EXPECT_EQ(Build(cut), "ab");
    // A text longer than its slot's room is read no further than its slot.
    std::memset(registers.strings[0], 'y', 32);
    registers.strings[0][0] = 200;
    EXPECT_EQ(Build(Cat({Dir(kDirText, kText), Dir(kDirEnd, 0)})).size(), 31u);
}

TEST_F(PacketTest, ParsesDelimitedAndFixedFields) {
    Bytes tmpl = Cat({Dir(kDirText, kText, 0, 0, 0x1C), Dir(kDirText, kText2, 3),
                      Dir(kDirText, kAmount, 0, 0x20, 0x1C), Dir(kDirText, kNumber, 0, 0, 0x1C),
                      Dir(kDirEnd, 0)});
    Bytes data = Cat({{0x02},
                      Lit("APPROVED\x1C"
                          "123"),
                      Lit("1234C\x1C"
                          "42\x03")});
    const std::uint8_t* end = Parse(tmpl, data);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end, data.data() + data.size());
    EXPECT_EQ(PStr(registers.strings[0]), "APPROVED");  // the leading STX is not data
    EXPECT_EQ(PStr(registers.strings[1]), "123");
    EXPECT_DOUBLE_EQ(calls.grossAmount, -12.34);  // hundredths, "C" makes it negative
    EXPECT_EQ(registers.numeric[0], 42);          // the end-of-text character delimits too
}

TEST_F(PacketTest, ParseFlagsAndStops) {
    // 0x08 keeps digits, 0x40 trims, 0x80 keeps the item's value for an empty field.
    SetPStr(registers.strings[1], "keep");
    Bytes tmpl = Cat({Dir(kDirText, kText, 0, 0x40, ','), Dir(kDirText, kText2, 0, 0x80, ','),
                      Dir(kDirText, kNumber, 0, 0x08, ','), Dir(kDirText, 0, 2),
                      Dir(kDirText, 0x000D, 0, 0, ','), Dir(kDirEnd, 0)});
    Bytes data = Lit("  ab c  ,,x1y2,zzrest,");
    ASSERT_NE(Parse(tmpl, data), nullptr);
    EXPECT_EQ(PStr(registers.strings[0]), "ab c");
    EXPECT_EQ(PStr(registers.strings[1]), "keep");
    EXPECT_EQ(registers.numeric[0], 12);
    EXPECT_EQ(PStr(registers.strings[2]), "rest");  // item 0 skipped the two bytes

    // A missing delimiter, a field over 255 bytes or a delimiter of 0 stops the parse.
    EXPECT_EQ(Parse(Cat({Dir(kDirText, kText, 0, 0, ','), Dir(kDirEnd, 0)}), Lit("no comma")),
              nullptr);
    EXPECT_EQ(Parse(Cat({Dir(kDirText, kText, 0, 0, ','), Dir(kDirEnd, 0)}),
                    Lit(std::string(256, 'a') + ",")),
              nullptr);
    EXPECT_EQ(Parse(Cat({Dir(kDirText, kText, 0, 0, 0), Dir(kDirEnd, 0)}), Lit("a\x03")), nullptr);
    // A fixed field past the data takes what is there; a stored text is cut to its slot.
    Bytes longer = Lit(std::string(40, 'q'));
    EXPECT_EQ(Parse(Cat({Dir(kDirText, kText, 50), Dir(kDirEnd, 0)}), longer),
              longer.data() + longer.size());
    EXPECT_EQ(PStr(registers.strings[0]), std::string(31, 'q'));
}

TEST_F(PacketTest, CodeTablesTranslateBothWays) {
    PluginResources().LoadBytes(
        Str(Cat({Resource("PckT", 0x0105, CodeTable({{1, "SALE"}, {0, "OTHER"}, {7, "VOID"}})),
                 Resource("PckT", 9, CodeTable({{20, "A"}, {21, ""}})),
                 Resource("PpcK", 20, Cat({Dir(kDirText, kText, 0, 0, ','), Dir(kDirEnd, 0)})),
                 Resource("PpcK", 21, Cat({Dir(kDirText, kText2, 0, 0, ','), Dir(kDirEnd, 0)})),
                 Resource("PacK", 3, Cat({Dir(kDirTable, kNumber, 0x05, 0x01), Dir(kDirEnd, 0)})),
                 Resource("PckT", 10, CodeTable({{22, ""}})),
                 Resource("PpcK", 22, Cat({Dir(kDirIf, 0, 10, 0, 0), Dir(kDirEnd, 0)}))})));
    // 254 builds the entry's text, else the code-0 entry's text.
    Bytes out(16);
    registers.numeric[0] = 7;
    EXPECT_EQ(Str(Bytes(out.begin(), out.begin() + packet.MakePacket(out.data(), 16, 3))), "VOID");
    registers.numeric[0] = 5;
    EXPECT_EQ(Str(Bytes(out.begin(), out.begin() + packet.MakePacket(out.data(), 16, 3))), "OTHER");
    EXPECT_EQ(packet.MakePacket(out.data(), 16, 4), 0);  // no such template

    // 254 parses a text back into its code (letter case ignored); no match keeps the value.
    Bytes table = Cat({Dir(kDirTable, kNumber, 0x05, 0x01, 0x80 | ','), Dir(kDirEnd, 0)});
    ASSERT_NE(Parse(table, Lit("sale,")), nullptr);
    EXPECT_EQ(registers.numeric[0], 1);
    ASSERT_NE(Parse(table, Lit("none,")), nullptr);
    EXPECT_EQ(registers.numeric[0], 1);

    // 252 chains to the template its entry names, or the empty-text entry's, and goes on.
    Bytes chain =
        Cat({Dir(kDirIf, 0, 9, 0, 1), Dir(kDirText, kNumber, 0, 0, ','), Dir(kDirEnd, 0)});
    ASSERT_NE(Parse(chain, Lit("Afirst,5,")), nullptr);
    EXPECT_EQ(PStr(registers.strings[0]), "first");
    EXPECT_EQ(registers.numeric[0], 5);
    ASSERT_NE(Parse(chain, Lit("Bsecond,6,")), nullptr);
    EXPECT_EQ(PStr(registers.strings[1]), "second");
    EXPECT_EQ(registers.numeric[0], 6);

    // A template that chains to itself ends the parse instead of going on for ever.
    Bytes loop = Cat({Dir(kDirIf, 0, 10, 0, 0), Dir(kDirEnd, 0)});
    EXPECT_EQ(Parse(loop, Lit("x")), nullptr);

    std::uint8_t text[256];
    registers.numeric[0] = 1;
    packet.ItemToText(text, kNumber, 0x0105);
    EXPECT_EQ(PStr(text), "SALE");
    SetPStr(text, "void");
    EXPECT_EQ(packet.TextToItem(text, kNumber, 0x0105), 0);
    EXPECT_EQ(registers.numeric[0], 7);
    SetPStr(text, "nothing");
    EXPECT_EQ(packet.TextToItem(text, kNumber, 0x0105), 1);
    EXPECT_EQ(registers.numeric[0], 0);
}

TEST_F(PacketTest, ArraysOfTheBatchRecord) {
    std::uint8_t batch[940] = {};
    packet.SetRecord(kContextBatch, batch);
    std::uint8_t text[256];
    SetPStr(text, "3 12.50 -1 -2.25");
    packet.TextToItem(text, 0x0218, 0);  // nine status pairs
    packet.ItemToText(text, 0x0218, 0);
    EXPECT_EQ(PStr(text), "3 12.50 -1 -2.25 0 0.00 0 0.00 0 0.00 0 0.00 0 0.00 0 0.00 0 0.00 ");
    std::int32_t count;
    std::memcpy(&count, batch + 120, 4);
    EXPECT_EQ(count, -1);  // the status-1 pair is also items 13 and 14
    packet.ItemToText(text, 0x020E, 0);
    EXPECT_EQ(PStr(text), "-2.25");
}

TEST_F(PacketTest, ItemsResolveThroughAWorkStation) {
    CWorkStation station;
    CBatch batch;
    CTransaction transaction;
    std::uint8_t services[468] = {};
    SetPStr(services + 113, "SVC");
    SetPStr(transaction.record + 57, "4111111111111111");
    batch.record[26] = 45;
    SetPStr(station.largeWork + 40, "REG");
    Bytes tmpl = Cat({Dir(kDirText, 0x0301), Lit(","), Dir(kDirText, 0x0801), Lit(","),
                      Dir(kDirText, 0x0207), Lit(","), Dir(kDirText, kText), Lit(","),
                      Dir(kDirText, 0x0101), Lit(","), Dir(kDirText, 0x0803), Dir(kDirEnd, 0)});
    packet.SetWorkStation(&station);
    // Records not there and no current transaction: the missing texts.
    EXPECT_EQ(Build(tmpl), ",,0,REG,,0.00");
    station.context[kContextServices] = services;
    station.SetCurrentBatch(&batch);
    station.SetCurrentTransaction(&transaction, transaction.record);
    EXPECT_EQ(Build(tmpl), "SVC,4111111111111111,45,REG,,0.00");
}

TEST(Amounts, ZonedSignedAndChecked) {
    std::uint8_t text[256];
    struct {
        double amount;
        const char* zoned;
    } zoned[] = {{12.34, "123D"}, {0.0, "00{"}, {-12.34, "123M"}, {-0.5, "05}"}};
    for (const auto& z : zoned) {
        FormatZonedAmount(z.amount, text);
        EXPECT_EQ(PStr(text), z.zoned) << z.amount;
    }
    AmountToPStrSignLast(-3.5, text, 1);
    EXPECT_EQ(PStr(text), "3.50-");
    EXPECT_EQ(RoundToCents(15.25 * 0.08), 1.22);
    struct {
        const char* text;
        int result;
    } checks[] = {{"$1,234.5", 0}, {"12", 0}, {"1.234", 11},  {"-5", 11},
                  {"1.2.3", 11},   {"$", 11}, {"1,2,3.45", 0}};
    for (const auto& c : checks) {
        SetPStr(text, c.text);
        EXPECT_EQ(ValidateAmountText(text, 2), c.result) << c.text;
    }
}

}  // namespace
}  // namespace orlen
