#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/platform.h"
#include "base/pstring.h"
#include "base_fixture.h"
#include "setup/batch.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "win32/durable_file.h"

namespace orlen {
namespace {

using testing::EngineTest;
using testing::P;
using testing::S;

class SetupFileTest : public EngineTest {
  protected:
    std::string Bytes() const {
        std::ifstream in(Path("Setup.orl"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    CSetupFile file;
};

TEST_F(SetupFileTest, RecordsAreRewrittenInPlaceOrReplacedAndCompactedOnClose) {
    ASSERT_EQ(file.Open(Path("Setup.orl")), 0);
    struct stat info {};
    ASSERT_EQ(::stat(Path("Setup.orl").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    Byte merchant[345] = {};
    merchant[9] = 5;
    ASSERT_NE(file.PutResource(merchant, "MerC", 135, 344, "Merch"), nullptr);
    std::string bytes = Bytes();
    ASSERT_EQ(bytes.size(), 396u);
    EXPECT_EQ(bytes.substr(0, 12), std::string("MerC\x87\x00\x58\x01\0\0\0\0", 12));
    EXPECT_EQ(bytes.substr(12, 6), std::string("Merch\0", 6));

    merchant[9] = 6;
    Byte* kept = file.PutResource(merchant, "MerC", 135, 344, "Merch");
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, merchant);  // the kept copy is the file's own
    EXPECT_EQ(Bytes().size(), 396u);
    EXPECT_EQ(Bytes()[52 + 9], 6);

    Byte options[164] = {};
    ASSERT_NE(file.PutResource(options, "Opts", 1, 164, "Global"), nullptr);
    ASSERT_NE(file.PutResource(merchant, "MerC", 135, 345, "Merch"), nullptr);
    bytes = Bytes();
    EXPECT_EQ(bytes.size(), 396u + 216u + 397u);
    EXPECT_EQ(bytes.substr(0, 4), "\xFF\xFF\xFF\xFF");
    std::int32_t size = 0;
    EXPECT_NE(file.GetResource("MerC", 135, &size), nullptr);
    EXPECT_EQ(size, 345);

    ASSERT_EQ(file.Close(), 0);
    bytes = Bytes();
    ASSERT_EQ(bytes.size(), 216u + 397u);
    EXPECT_EQ(bytes.substr(0, 4), "Opts");  // older entries stay before the new one
    EXPECT_EQ(bytes.substr(216, 4), "MerC");
    EXPECT_EQ(bytes.substr(216 + 8, 4), std::string("\xD8\0\0\0", 4));  // its offset now

    ASSERT_EQ(file.Open(Path("Setup.orl")), 0);
    EXPECT_EQ(file.GetResource("MerC", 135, &size)[9], 6);
    EXPECT_EQ(file.FindEntry(FourCC("MerC"), 135)->offset, 216);
}

TEST_F(SetupFileTest, ACompactionThatFailsLeavesTheOldFileWhole) {
    class NoRename : public win32::durable_file_calls {
      public:
        bool rename(const std::string&, const std::string&) override { return false; }
    } calls;
    ASSERT_EQ(file.Open(Path("Setup.orl")), 0);
    Byte data[10] = {7};
    file.PutResource(data, "ComM", 1100, 4, "Comm");
    file.PutResource(data, "ComM", 1100, 10, "Comm");
    const std::string before = Bytes();
    win32::set_durable_file_calls(&calls);
    EXPECT_NE(file.Close(), 0);
    win32::set_durable_file_calls(nullptr);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(std::filesystem::directory_iterator(folder)->path().filename(), "Setup.orl");
    ASSERT_EQ(file.Open(Path("Setup.orl")), 0);
    std::int32_t size = 0;
    const Byte* kept = file.GetResource("ComM", 1100, &size);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(kept[0], 7);
}

TEST_F(SetupFileTest, ADeletedEntryIsNeverFound) {
    ASSERT_EQ(file.Open(Path("Setup.orl")), 0);
    Byte data[10] = {};
    file.PutResource(data, "ComM", 1100, 4, "Comm");
    file.PutResource(data, "ComM", 1100, 10, "Comm");
    file.Close();  // not compacted yet: reopen the file with its deleted entry
    ASSERT_EQ(file.Open(Path("Setup.orl")), 0);
    std::int32_t size = 0;
    EXPECT_NE(file.GetResource("ComM", 1100, &size), nullptr);
    EXPECT_EQ(size, 10);
}

TEST_F(SetupFileTest, ANameOfThirtyTwoCharactersHasNoTerminator) {
    const std::string name(32, 'N');
    ASSERT_EQ(file.Open(Path("Setup.orl")), 0);
    Byte data[2] = {1, 2};
    file.PutResource(data, "Eitl", 1, 2, name.c_str());
    EXPECT_EQ(Bytes().substr(12, 33), name + '\x00');  // the 33rd byte is the reserved word
    file.Close();
    ASSERT_EQ(file.Open(Path("Setup.orl")), 0);
    EXPECT_EQ(std::string(file.FindEntry(FourCC("Eitl"), 1)->name), name);
}

TEST_F(SetupFileTest, AFileCutInsideDataIsDamaged) {
    ASSERT_EQ(file.Open(Path("Setup.orl")), 0);
    Byte data[100] = {};
    file.PutResource(data, "Opts", 1, 20, "A");
    file.PutResource(data, "Opts", 2, 100, "B");
    file.Close();
    std::filesystem::resize_file(Path("Setup.orl"), 52 + 20 + 52 + 50);
    EXPECT_EQ(file.Open(Path("Setup.orl")), 1);
    std::int32_t size = 0;
    EXPECT_NE(file.GetResource("Opts", 1, &size), nullptr);  // what was read before stays
    EXPECT_EQ(file.GetResource("Opts", 2, &size), nullptr);
    file.Close();
    std::filesystem::resize_file(Path("Setup.orl"), 52 + 20 + 30);  // inside a header: the end
    EXPECT_EQ(file.Open(Path("Setup.orl")), 0);
}

TEST_F(SetupFileTest, NothingIsWrittenWhileClosed) {
    Byte data[4] = {};
    EXPECT_EQ(file.PutResource(data, "Opts", 1, 4, "A"), nullptr);
    std::int32_t size = 7;
    EXPECT_EQ(file.GetResource("Opts", 1, &size), nullptr);
    EXPECT_EQ(size, 0);
}

class RecordsTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_EQ(SetupFile().Open(SetupFilePath()), 0);
    }
};

TEST_F(RecordsTest, MissingRecordsAreCreatedWithTheirDefaults) {
    E().primaryAgencyNumber = 7;
    Byte* services = GetServicesSettings(kFirstServicesId);
    EXPECT_EQ(Word(services, 0), 468);
    EXPECT_EQ(Word(services, 8), 1);
    EXPECT_EQ(Word(services, 10), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(services + 29), 5), std::string(5, '\1'));
    EXPECT_EQ(services[37], 1);
    EXPECT_EQ(S(services + 161), "/Transact/");
    EXPECT_EQ(SetupFile().FindEntry(FourCC("SerV"), 131)->name, std::string("Services"));

    Byte* comm = GetCommSettings(7);  // one agency: the shared record
    const int lines[] = {1, 1, 2, 0x0400, 0x4000, 0x3000};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Word(comm, 8 + 2 * std::size_t(i)), lines[i]);
    std::int32_t size = 0;
    EXPECT_EQ(SetupFile().GetResource("ComM", 1100, &size), comm);
    EXPECT_EQ(size, 374);

    ASSERT_TRUE(LoadGlobalOptions());
    EXPECT_EQ(Word(GlobalOptions(), 14), 1);
    EXPECT_EQ(Word(GlobalOptions(), 48), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(GlobalOptions() + 50), 4), ",\",\"");
    EXPECT_EQ(SetupFile().FindEntry(FourCC("Opts"), 1)->name, std::string("Global"));

    Byte* printer = GetPrinterSettings(kFirstPrinterId);
    EXPECT_EQ(Word(printer, 12), 5);
    EXPECT_EQ(Word(printer, 14), 0x0C00);
    LoadServerSettings();
    EXPECT_EQ(S(ServerSettings() + 125), "/Transact/");
}

TEST_F(RecordsTest, AShortStoredRecordIsBroughtToItsSizeKeepingItsBytes) {
    Byte old[20] = {};
    SetWord(old, 8, 3);
    SetupFile().PutResource(old, "SerV", 131, 20, "Services");
    Byte* services = GetServicesSettings(131);
    EXPECT_EQ(Word(services, 8), 3);
    EXPECT_EQ(services[37], 1);
    std::int32_t size = 0;
    SetupFile().GetResource("SerV", 131, &size);
    EXPECT_EQ(size, 468);
}

TEST_F(RecordsTest, DamagedGlobalOptionsEndTheProgram) {
    class Ending : public Host {
      public:
        void ProgramEnd(int code) override { ended = code; }
        int ended = -1;
    } host;
    SetHost(&host);
    Byte options[164] = {};
    SetWord(options, 2, 1);
    SetupFile().PutResource(options, "Opts", 1, 164, "Global");
    EXPECT_FALSE(LoadGlobalOptions());
    EXPECT_EQ(host.ended, 2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Acknowledge");
    EXPECT_NE(boxes[0].text.find("This batch appears damaged"), std::string::npos);
    EXPECT_FALSE(SetupFile().IsOpen());  // closed before the end
}

TEST_F(RecordsTest, MerchantIdentityIgnoresCaseAndNames) {
    Byte a[kMerchantRecordSize] = {}, b[kMerchantRecordSize] = {};
    auto put = [](Byte* r, std::size_t at, const char* text) { CStrToPStr(text, r + at); };
    put(a, 9, "Shop One");
    put(b, 9, "Other name");
    put(a, 186, "MID123");
    put(b, 186, "mid123");
    EXPECT_TRUE(MerchantIdsEqual(a, b));
    put(b, 327, "x");
    EXPECT_FALSE(MerchantIdsEqual(a, b));
}

TEST(ItemList, EntriesAreEvenPaddedAndBoundedByTheirResource) {
    // Two entries: item 0x0801 "AB" (5 + 2 = 7, padded to 8) and item 0x0803 "C" (6).
    const Byte list[] = {2, 0, 0x01, 0x08, 0, 0, 2, 'A', 'B', 0, 0x03, 0x08, 9, 0, 1, 'C'};
    EXPECT_EQ(ItemListNth(list, 0, sizeof list), list + 2);
    EXPECT_EQ(ItemListNth(list, 1, sizeof list), list + 10);
    EXPECT_EQ(ItemListEnd(list, sizeof list), list + 16);
    EXPECT_EQ(ItemListNth(list, -1, sizeof list), nullptr);
    EXPECT_EQ(ItemListNth(list, 3, sizeof list), nullptr);
    EXPECT_EQ(ItemListFind(list, 0x0803, sizeof list), list + 10);
    EXPECT_EQ(ItemListFind(list, 0x0804, sizeof list), nullptr);
    // The second entry's text passes the end of a cut resource: it is not there.
    EXPECT_EQ(ItemListNth(list, 1, 15), nullptr);
    EXPECT_EQ(ItemListFind(list, 0x0803, 15), nullptr);
}

class WorkStationTest : public EngineTest {};

TEST_F(WorkStationTest, ContextsAndTheCurrentStack) {
    CWorkStation station;
    EXPECT_EQ(station.Registers(), station.largeWork);
    EXPECT_EQ(station.MerchantRecord(), nullptr);
    CBatch batch;
    station.SetCurrentBatch(&batch);
    EXPECT_EQ(station.context[2], batch.record);
    station.SetCurrentBatch(nullptr);
    EXPECT_EQ(station.context[2], nullptr);

    CWorkStation other;
    SetCurrentWorkStation(&other);
    station.PushCurrent();
    EXPECT_EQ(CurrentWorkStation(), &station);
    EXPECT_TRUE(station.lock.HeldByCaller());
    CWorkStation* back = nullptr;
    CTransaction* transaction = nullptr;
    ASSERT_TRUE(PopCurrentState(&back, &transaction));
    station.lock.Unlock();
    EXPECT_EQ(back, &other);
    EXPECT_EQ(CurrentWorkStation(), &other);
    EXPECT_FALSE(PopCurrentState(&back, &transaction));
}

TEST_F(WorkStationTest, MerchantSelectionAndBatches) {
    class Named : public CWorkStation {
      public:
        explicit Named(const char* name) { CStrToPStr(name, this->name); }
        void GetName(Byte* out) override { std::memcpy(out, name, name[0] + 1u); }
        void MerchantRecordChanged(Byte*) override { ++changes; }
        Byte name[32];
        int changes = 0;
    };
    auto* shop = new Named("Shop");
    auto* account = new Named("Second");
    AddWorkStation(shop);
    AddWorkStation(account);
    CBatch batch(account, nullptr);
    ASSERT_EQ(FmCreate(P("Second~12.TRX"), folder.c_str()), 0);
    ASSERT_TRUE(batch.OpenByName(P("Second~12.TRX"), folder.c_str(), nullptr));
    account->SetCurrentBatch(&batch);

    EXPECT_EQ(shop->LogOn(P("SECOND")), account);
    EXPECT_EQ(shop->GetMerchantStation(), account);
    EXPECT_EQ(shop->CurrentBatch(), &batch);
    EXPECT_EQ(S(shop->batchName), "Second~12.TRX");
    EXPECT_TRUE(shop->IsBatchOpen());
    EXPECT_EQ(shop->active, 1);
    shop->DetachBatch(&batch);
    EXPECT_EQ(shop->CurrentBatch(), nullptr);
    EXPECT_EQ(S(shop->batchName), "");
    EXPECT_EQ(shop->LogOn(P("")), shop);
    shop->LogOff();
    EXPECT_EQ(shop->batchAttached, 0);
    account->SetCurrentBatch(nullptr);
}

TEST_F(WorkStationTest, ANewBatchRecordTakesTheStationsInitialsAndMerchant) {
    ASSERT_EQ(SetupFile().Open(SetupFilePath()), 0);
    CWorkStation station;
    station.stationNumber = 42;
    station.context[3] = GetServicesSettings(131);
    station.context[1] = GetMerchantRecord(135);
    std::memcpy(station.ServicesRecord() + 125, "\3ABC", 4);
    CStrToPStr("MID0001", station.MerchantRecord() + 186);
    CBatch batch(&station, nullptr);
    EXPECT_EQ(Word(batch.record, kBatchSize), 940);
    EXPECT_EQ(batch.NextItemNumber(), 1);
    EXPECT_EQ(Word(batch.record, kBatchInitialised), 1);
    EXPECT_EQ(Long(batch.record, kBatchStation), 42);
    EXPECT_EQ(S(batch.record + kBatchInitials), "ABC");
    EXPECT_EQ(S(batch.record + kBatchMerchantId), "MID0001");
    EXPECT_EQ(std::uint32_t(Long(batch.record, kBatchOpenTime)), TimeNow());
    EXPECT_EQ(batch.recordNumber, -1);
    EXPECT_EQ(BatchItemDescriptor(30)->offset, kBatchName);
    EXPECT_EQ(BatchItemDescriptor(33), nullptr);
}

}  // namespace
}  // namespace orlen

namespace orlen {
namespace {

TEST_F(WorkStationTest, ItemsOfTheStationsRecordsAsTexts) {
    ASSERT_EQ(SetupFile().Open(SetupFilePath()), 0);
    CWorkStation station;
    station.context[1] = GetMerchantRecord(135);
    EXPECT_EQ(station.StoreItem(testing::P("Corner Shop"), 0x0101, 0), 0);
    EXPECT_EQ(testing::S(station.MerchantRecord() + 9), "Corner Shop");
    Byte text[256];
    station.FormatItem(text, 0x0101, 0);
    EXPECT_EQ(testing::S(text), "Corner Shop");
    EXPECT_FALSE(station.lock.HeldByCaller());
    Byte packet[16];
    EXPECT_EQ(station.MakePacket(packet, sizeof packet, 77), 0);  // no such template
}

}  // namespace
}  // namespace orlen

namespace orlen {
namespace {

class WorkStationListTest : public WorkStationTest {
  protected:
    void SetUp() override {
        WorkStationTest::SetUp();
        ASSERT_EQ(SetupFile().Open(SetupFilePath()), 0);
    }
};

class Account : public CWorkStation {
  public:
    bool IsMerchantAccount() override { return true; }
};

TEST_F(WorkStationListTest, SavedStationsLoadBackWithTheirFieldsAndReservedBytes) {
    class Counting : public Host {
      public:
        void OnWorkStationsSaved() override { ++saved; }
        int saved = 0;
    } host;
    SetHost(&host);
    for (int i = 1; i <= 5; ++i) {
        auto* station = new CWorkStation;
        station->stationNumber = 100 + i;
        station->SetIds(std::int16_t(135 + i), 131, 210, 209);
        std::memcpy(station->identity, "\x0A\x00\x00\x01", 4);
        std::snprintf(reinterpret_cast<char*>(station->identity + 4), 32, "Till %d", i);
        station->optionWords[1] = -i;
        station->extraByte = Byte(i);
        CStrToPStr("Till~7.TRX", station->batchName);
        AddWorkStation(station);
    }
    SaveWorkStations();
    EXPECT_EQ(host.saved, 1);
    std::int32_t size = 0;
    Byte* record = GetWorkStationsRecord(&size);
    ASSERT_EQ(size, 770);
    record[0] = 0xAB;  // a reserved byte of the first entry
    SaveWorkStations();
    record = GetWorkStationsRecord(&size);
    EXPECT_EQ(record[0], 0xAB);
    EXPECT_EQ(Long(record, 154 + 12), 102);  // a top station is its own merchant station

    WorkStationList().Clear();
    LoadWorkStations();
    ASSERT_EQ(WorkStationList().Count(), 5);
    CWorkStation* second = NextWorkStation(FirstWorkStation());
    EXPECT_EQ(second->stationNumber, 102);
    EXPECT_EQ(second->MerchantId(), 137);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(second->identity + 4)), "Till 2");
    EXPECT_EQ(second->optionWords[1], -2);
    EXPECT_EQ(second->extraByte, 2);
    EXPECT_EQ(testing::S(second->batchName), "Till~7.TRX");
    ASSERT_NE(second->MerchantRecord(), nullptr);
    ASSERT_NE(second->ServicesRecord(), nullptr);
    EXPECT_EQ(second->MerchantRecord(), GetMerchantRecord(137));
}

TEST_F(WorkStationListTest, OnlyWholeEntriesAreRead) {
    std::vector<Byte> record(154 * 2 + 10, 0);
    SetLong(record.data(), 8, 1);
    SetLong(record.data(), 154 + 8, 2);
    PutWorkStationsRecord(record.data(), std::int32_t(record.size()));
    LoadWorkStations();
    EXPECT_EQ(WorkStationList().Count(), 2);
}

TEST_F(WorkStationListTest, AStationTakesItsMerchantAccountsRecords) {
    class Watching : public CWorkStation {
      public:
        void MerchantRecordChanged(Byte*) override { ++changes; }
        int changes = 0;
    };
    auto* account = new Account;
    account->stationNumber = 1;
    account->SetIds(140, 131, 211, 212);
    account->context[1] = GetMerchantRecord(140);
    account->printerRecord = GetPrinterSettings(212);
    account->cardRecord = GetCardSettings(211);
    CStrToPStr("Main Street", account->MerchantRecord() + 9);
    auto* till = new Watching;
    till->stationNumber = 2;
    till->SetIds(140, 131, 210, 209);
    till->context[1] = GetMerchantRecord(141);  // its own copy until synced
    till->printerRecord = GetPrinterSettings(209);
    till->cardRecord = GetCardSettings(210);
    AddWorkStation(account);
    AddWorkStation(till);
    SyncWorkStationMerchants();
    EXPECT_EQ(till->merchantStation, account);
    EXPECT_EQ(testing::S(till->MerchantRecord() + 9), "Main Street");
    EXPECT_EQ(till->changes, 1);
    SyncWorkStationMerchants();
    EXPECT_EQ(till->changes, 1);  // nothing changed the second time
    EXPECT_EQ(FirstMerchantEntry(), account);
    EXPECT_EQ(NextMerchantEntry(account), nullptr);
    EXPECT_EQ(FindMerchantEntry(140), account);
}

}  // namespace
}  // namespace orlen
