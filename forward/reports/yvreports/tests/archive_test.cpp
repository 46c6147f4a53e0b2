// The archive form of field files and custom report files: their bytes, and what is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "yvreports/archive.h"
#include "yvreports/query_model.h"
#include "yvreports/report_objects.h"

namespace {

using fwd::CArchive;

std::string Hex(std::string_view bytes, std::size_t n) {
    std::string out;
    char b[4];
    for (std::size_t i = 0; i < n && i < bytes.size(); ++i) {
        std::snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(bytes[i]));
        out += b;
    }
    return out;
}

TEST(Archive, TextLengthsAndCounts) {
    struct Case {
        std::size_t length;
        const char* prefix;
    } cases[] = {{0, "00 "}, {254, "FE "}, {255, "FF FF 00 "}, {65533, "FF FD FF "},
                 {65534, "FF FF FF FE FF 00 00 "}};
    for (const auto& c : cases) {
        CArchive ar;
        ar.WriteString(std::string(c.length, 'x'));
        EXPECT_EQ(c.prefix, Hex(ar.Bytes(), std::string_view(c.prefix).size() / 3)) << c.length;
        CArchive in(ar.Bytes());
        EXPECT_EQ(c.length, in.ReadString().size());
        EXPECT_TRUE(in.AtEnd());
    }
    // A text of 16-bit characters reads into the code page.
    const std::string wide("\xFF\xFE\xFF\x02\x41\x00\xE9\x00", 8);
    CArchive in(wide);
    EXPECT_EQ("A\xE9", in.ReadString());

    CArchive empty;
    fwd::WriteStringMap(empty, {});
    EXPECT_EQ("00 00 ", Hex(empty.Bytes(), 8));
}

TEST(Archive, FieldFileStoresTheClassOnceAndChecksItsSchema) {
    fwd::RegisterReportClasses();
    CArchive ar;
    ar.WriteCount(2);
    fwd::YKeyValueType a, b;
    a.SetColumn("{T.A}");
    b.SetColumn("{T.B}");
    b.SetType(fwd::kNumberValue);
    ar.WriteString("A");
    ar.WriteObject(&a);
    const std::size_t second_at = ar.Bytes().size() + 2;  // after the key "B"
    ar.WriteString("B");
    ar.WriteObject(&b);
    EXPECT_EQ("FF FF 01 00 0D 00 ", Hex(ar.Bytes().substr(4), 6));
    EXPECT_EQ("01 80 ", Hex(ar.Bytes().substr(second_at), 2));

    char pattern[] = "/tmp/yvarchive-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    const std::string path = dir + "/f.kvt";
    std::ofstream(path, std::ios::binary) << ar.Bytes();
    std::map<std::string, std::unique_ptr<fwd::YKeyValueType>> map;
    ASSERT_TRUE(fwd::LoadFieldFile(path, map));
    ASSERT_EQ(2u, map.size());
    EXPECT_EQ("{T.B}", map["B"]->GetColumn());
    EXPECT_EQ(fwd::kNumberValue, map["B"]->GetType());

    std::string schema2 = ar.Bytes();
    schema2[6] = 2;
    // Schema 2, a cut file, and an entry that is not an object of the class.
    const std::string bad[] = {schema2, ar.Bytes().substr(0, ar.Bytes().size() - 1),
                               std::string("\x01\x00\x01" "A" "\x02\x00", 6)};
    for (const auto& bytes : bad) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_FALSE(fwd::LoadFieldFile(path, map));
        EXPECT_TRUE(map.empty());
    }
    EXPECT_FALSE(fwd::LoadFieldFile(dir + "/missing.kvt", map));
    std::filesystem::remove_all(dir);
}

TEST(Archive, DeliveredFieldFilesRead) {
    const std::string dir = std::filesystem::path(YVREPORTS_PATH).parent_path().string();
    for (const char* base : {"trans", "bad", "settle", "unused", "messages"}) {
        std::map<std::string, std::unique_ptr<fwd::YKeyValueType>> fields;
        std::map<std::string, std::string> sorts;
        EXPECT_TRUE(fwd::LoadFieldFile(dir + "/" + base + ".kvt", fields)) << base;
        EXPECT_FALSE(fields.empty()) << base;
        EXPECT_TRUE(fwd::LoadFieldFile(dir + "/" + base + ".kvm", sorts)) << base;
        EXPECT_FALSE(sorts.empty()) << base;
    }
    std::map<std::string, std::string> ops;
    ASSERT_TRUE(fwd::LoadFieldFile(dir + "/strops.kvm", ops));
    EXPECT_EQ("like", ops["like"]);
    ASSERT_TRUE(fwd::LoadFieldFile(dir + "/numops.kvm", ops));
    EXPECT_EQ("in", ops["one of"]);
}

std::unique_ptr<fwd::YConstraintField> Constraint(const char* column, int type, const char* is,
                                                  const char* op, const char* value) {
    auto c = std::make_unique<fwd::YConstraintField>();
    fwd::YKeyValueType t;
    t.SetColumn(column);
    t.SetType(type);
    c->SetField("Label", t);
    c->SetIs(is);
    c->SetOperatorLabel(op);
    c->SetOperator(op);
    c->SetValue(value);
    return c;
}

TEST(ReportFile, BeginsWithTheReportClassRecordAndRoundTrips) {
    for (int type = 1; type <= 5; ++type) {
        auto report = fwd::CreateReport(type);
        report->SetName("Weekly");
        report->SetDescription("Every week");
        report->AddSortField("Amount", "{YV_TRANSACTION.PURCHASE_AMOUNT}", "DESCENDING");
        report->AddSortField("Date", "{YV_TRANSACTION.TRANSACTION_DATE_TIME}", "Ascending");
        report->AddConstraint(Constraint("{YV_TRANSACTION.CARD_TYPE}", 0, "is not", "like", "A*"));
        report->AddConstraint(Constraint("{YV_TRANSACTION.PURCHASE_AMOUNT}", 1, "is", "=", "5"));
        if (auto* s = dynamic_cast<fwd::YStoreBasedReportObject*>(report.get())) {
            s->AddStore(7);
            s->AddStore(9);
        }
        if (auto* m = dynamic_cast<fwd::YMessagesReport*>(report.get())) m->errors = m->warnings = m->traces = 0;
        if (auto* t = dynamic_cast<fwd::YTransactionReport*>(report.get())) t->approved = 0;
        const std::string bytes = fwd::StoreReport(*report);
        ASSERT_EQ(std::string("\xFF\xFF\x03\x00\x0D\x00YReportObject", 19), bytes.substr(0, 19));

        auto back = fwd::CreateReport(type);
        ASSERT_TRUE(fwd::LoadReport(*back, bytes)) << type;
        EXPECT_EQ(bytes, fwd::StoreReport(*back)) << type;
        EXPECT_EQ("Weekly", back->GetName());
        ASSERT_EQ(2u, back->GetSortFieldCount());
        EXPECT_EQ(0, back->GetSortField(0).GetDirection());
        EXPECT_EQ(1, back->GetSortField(1).GetDirection());
        ASSERT_EQ(2u, back->GetConstraintCount());
        EXPECT_EQ("and not ({YV_TRANSACTION.CARD_TYPE} like [\"A*\"])", back->GetConstraint(0).BuildWhereText());
        if (auto* m = dynamic_cast<fwd::YMessagesReport*>(back.get())) {
            EXPECT_EQ(0, m->errors);
            EXPECT_EQ(0, m->warnings);
            EXPECT_EQ(0, m->traces);
        }
        if (auto* t = dynamic_cast<fwd::YTransactionReport*>(back.get())) {
            EXPECT_EQ(1, t->detailed);
            EXPECT_EQ(0, t->approved);
        }
        if (auto* s = dynamic_cast<fwd::YStoreBasedReportObject*>(back.get())) {
            EXPECT_EQ((std::vector<std::int32_t>{7, 9}), s->GetStores());
        }
        // Any cut of the file is refused.
        for (std::size_t n = 0; n < bytes.size(); n += 7)
            EXPECT_FALSE(fwd::LoadReport(*fwd::CreateReport(type), bytes.substr(0, n))) << n;
    }
}

TEST(ReportFile, RefusesAnotherClassAnotherTypeAndReadsSchemaTwoWithoutConstraints) {
    fwd::RegisterReportClasses();
    fwd::YBadTransactionReport report;
    report.SetName("Old");
    report.AddStore(3);
    std::string bytes = fwd::StoreReport(report);
    fwd::YBadTransactionReport back;
    std::string other = bytes;
    other.replace(6, 13, "YKeyValueType");
    EXPECT_FALSE(fwd::LoadReport(back, other));
    EXPECT_FALSE(fwd::LoadReport(*fwd::CreateReport(fwd::kTransactionReport), bytes));

    // Schema 2 has no constraint list.
    CArchive ar;
    ar.WriteClass("YReportObject", 2);
    ar.WriteString("Old");
    ar.WriteString("");
    ar.WriteInt(fwd::kBadTransactionReport);
    ar.WriteCount(0);
    ar.WriteInt(1);
    ar.WriteInt(3);
    ASSERT_TRUE(fwd::LoadReport(back, ar.Bytes()));
    EXPECT_EQ((std::vector<std::int32_t>{3}), back.GetStores());
    EXPECT_EQ(nullptr, fwd::CreateReport(0));
    EXPECT_EQ(nullptr, fwd::CreateReport(6));
}

}  // namespace
