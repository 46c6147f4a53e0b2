// Batch files and their totals, the batch index with the folder scan, and the open batches of
// a merchant's stations, on the sample plug-in (primary agency 7, batch numbers from 11).
#include "setup/batch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "agency/agency.h"
#include "base/buffers.h"
#include "base/engine_state.h"
#include "base/hub_log.h"
#include "base/platform.h"
#include "base/pstring.h"
#include "base_fixture.h"
#include "batch/batch_list.h"
#include "batch/export_layout.h"
#include "batch/open_batches.h"
#include "plugin_builder/sample.h"
#include "plugins/plugin_tables.h"
#include "setup/records.h"
#include "setup/setup_file.h"
#include "setup/workstation.h"
#include "shared/plugin_file.h"
#include "transaction/transaction.h"
#include "transaction/transaction_record.h"
#include "win32/clock.h"
#include "win32/durable_file.h"

namespace orlen::testing {
namespace {

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

double Amount(const Byte* record, std::size_t offset) { return PairAmount(record, offset); }

// Creation times as the engine clock gave them when the engine made the file (kept beside it),
// so that tests set them; a file made otherwise has its own.
class ClockDatedHost : public Host {
  public:
    bool GetFileDates(const Byte* name, const char* folder, FileParamBlock& block) override {
        if (!Host::GetFileDates(name, folder, block)) return false;
        char text[24] = {};
        if (::getxattr(MakeFilePath(folder, name).c_str(), kCreationTimeAttribute, text,
                       sizeof text - 1) > 0)
            block.created = std::uint32_t(std::strtoul(text, nullptr, 10));
        return true;
    }
};

class BatchFileTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        SetHost(&host);
        E().engineMode = 2;
        FreePluginResources();
        PluginResources().LoadBytes(builder::SamplePlugin());
        ASSERT_EQ(SetupFile().Open(SetupFilePath()), 0);
        ASSERT_TRUE(LoadGlobalOptions());
        SetWord(GlobalOptions(), 14, builder::kSampleAgency);
        SetupFile().PutResource(GlobalOptions(), "Opts", kGlobalOptionsId, kGlobalOptionsSize,
                                "Global");
        ASSERT_TRUE(LoadSetup()) << (boxes.empty() ? "" : boxes[0].text);
        station = LocalWorkStation();
        ASSERT_NE(station, nullptr);
        Name(station, "Front");
        transact = folder + "/Transact";
        ASSERT_EQ(::mkdir(transact.c_str(), 0700), 0);
    }
    void TearDown() override {
        CloseAllOpenBatches();
        batches.clear();
        SetupFile().Close();
        FreePluginResources();
        EngineTest::TearDown();
    }
    static void Name(CWorkStation* s, const char* name) {
        std::memset(s->identity + 4, 0, 32);
        std::strncpy(reinterpret_cast<char*>(s->identity + 4), name, 31);
    }
    CBatch& NewBatch() {
        batches.push_back(std::make_unique<CBatch>(station, nullptr));
        EXPECT_TRUE(batches.back()->CreateNew(transact.c_str(), nullptr));
        return *batches.back();
    }
    // The file is opened for one handle at a time: the batch given is closed first.
    CBatch& Reopen(CBatch& batch) {
        batch.CloseFile();
        batches.push_back(std::make_unique<CBatch>(station, nullptr));
        EXPECT_TRUE(batches.back()->OpenByName(batch.Name(), transact.c_str(), nullptr));
        return *batches.back();
    }
    std::unique_ptr<CTransaction> Approved(CBatch& batch, std::int16_t type, double total,
                                           const char* account = "4111111111111111") {
        auto t = std::make_unique<CTransaction>(station, &batch);
        t->SetText(txn::kAccount, txn::kAccountSlot, account, std::strlen(account));
        t->ResolveIssuer();
        t->SetField16(txn::kType, type);
        t->SetField16(txn::kStatus, kStatusApproved);
        t->SetAmount(txn::kTotal, total);
        t->SetAmount(txn::kLineAmount, total);
        return t;
    }

    ClockDatedHost host;
    CWorkStation* station = nullptr;
    std::string transact;
    std::vector<std::unique_ptr<CBatch>> batches;
};

TEST_F(BatchFileTest, NewBatchesAreNumberedFromThePrimaryRangeAndNamedFreely) {
    const char* expected[] = {"Front~12.TRX", "Front~12AA.TRX", "Front~12AB.TRX"};
    for (const char* name : expected) {
        SetWord(GlobalOptions(), 12, 0);  // the range starts again: the same number each time
        CBatch& batch = NewBatch();
        EXPECT_EQ(S(batch.Name()), name);
        EXPECT_EQ(batch.Number(), 12);
        struct stat info {};
        ASSERT_EQ(::stat((transact + "/" + name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(Word(GlobalOptions(), 12), 12) << "the last batch number used";
    EXPECT_EQ(S(NewBatch().Name()), "Front~13.TRX");

    PrimaryAgency()->entry[kAgencyKind] = 4;
    CBatch& unnumbered = NewBatch();
    EXPECT_EQ(unnumbered.Number(), 0);
    EXPECT_EQ(S(unnumbered.Name()), "Front~###.TRX");
}

TEST_F(BatchFileTest, TotalsFollowSalesReturnsAndVoids) {
    for (const int voidOption : {2, 1}) {
        SCOPED_TRACE(voidOption);
        CBatch& batch = NewBatch();
        auto sale = Approved(batch, kTypeSale, 10.00);
        auto second = Approved(batch, kTypeSale, 5.25);
        auto refund = Approved(batch, kTypeReturn, 3.00);
        for (auto* t : {sale.get(), second.get(), refund.get()})
            ASSERT_NE(batch.AddTransaction(t), nullptr);
        const Byte* r = batch.record;
        EXPECT_EQ(PairCount(r, kBatchAllItems), 3);
        EXPECT_DOUBLE_EQ(Amount(r, kBatchAllItems), 12.25);
        EXPECT_EQ(PairCount(r, kBatchVolume), 3);
        EXPECT_DOUBLE_EQ(Amount(r, kBatchVolume), 18.25);
        EXPECT_EQ(PairCount(r, kBatchSettleValue), 3);
        EXPECT_DOUBLE_EQ(Amount(r, kBatchSettleValue), 12.25);
        EXPECT_EQ(PairCount(r, kBatchSubmittedSales), 2);
        EXPECT_DOUBLE_EQ(Amount(r, kBatchSubmittedSales), 15.25);
        EXPECT_EQ(PairCount(r, kBatchSubmittedReturns), 1);
        EXPECT_DOUBLE_EQ(Amount(r, kBatchSubmittedReturns), 3.00);
        EXPECT_EQ(batch.State(), kBatchStateComplete);
        EXPECT_EQ(refund->Field16(txn::kItemNumber), 3);

        // The issuer's void option 1: the void must be authorized.
        std::vector<Byte> issuer(sale->issuer, sale->issuer + sale->issuerSize);
        issuer[20] = Byte(voidOption);
        sale->issuer = issuer.data();
        ASSERT_NE(batch.VoidTransaction(sale.get()), nullptr);
        EXPECT_EQ(batch.VoidTransaction(sale.get()), nullptr) << "only once";
        if (voidOption == 2) {
            EXPECT_EQ(sale->Field16(txn::kStatus), kStatusApproved);
            EXPECT_DOUBLE_EQ(Amount(r, kBatchSettleValue), 2.25);
            EXPECT_DOUBLE_EQ(Amount(r, kBatchSubmittedSales), 5.25);
            double voided;
            std::memcpy(&voided, r + kBatchVoided, 8);
            EXPECT_DOUBLE_EQ(voided, 10.00);
        } else {
            EXPECT_EQ(sale->Field16(txn::kStatus), kStatusPending);
            EXPECT_EQ(batch.State(), kBatchStatePending);
        }
        EXPECT_EQ(sale->Field16(txn::kType), kTypeVoid);
        EXPECT_EQ(sale->record[txn::kTypeBeforeVoid], kTypeSale);
        sale->issuer = nullptr;

        // The file holds the same: loading it gives the same totals.
        CBatch& again = Reopen(batch);
        EXPECT_EQ(again.transactions.Count(), 3);
        EXPECT_EQ(std::memcmp(again.record + kBatchAllItems, r + kBatchAllItems,
                              kBatchName - kBatchAllItems),
                  0);
        again.CloseFile();
    }
}

TEST_F(BatchFileTest, StoredRecordsAreMaskedAndUpdatedInPlace) {
    CBatch& batch = NewBatch();
    auto sale = Approved(batch, kTypeSale, 12.34);
    std::memset(sale->record + txn::kTrack, 'T', 20);
    std::memset(sale->record + txn::kPinBlock, 'P', txn::kPinBlockSize);
    ASSERT_NE(batch.AddTransaction(sale.get()), nullptr);
    EXPECT_EQ(sale->record[txn::kTrack], 'T') << "memory keeps the track data for the scripts";
    const std::string path = transact + "/Front~12.TRX";
    std::string stored = FileBytes(path);
    ASSERT_EQ(stored.size(), 748u);
    EXPECT_EQ(stored.find('T', txn::kTrack), std::string::npos);
    EXPECT_EQ(stored.substr(txn::kPinBlock, 8), std::string(8, '\0'));

    sale->SetAmount(txn::kTotal, 20.00);
    sale->SetAmount(txn::kLineAmount, 20.00);
    ASSERT_NE(batch.UpdateTransaction(sale.get()), nullptr);
    EXPECT_EQ(FileBytes(path).size(), 748u) << "rewritten in place";
    EXPECT_DOUBLE_EQ(Amount(batch.record, kBatchAllItems), 20.00);
    EXPECT_EQ(PairCount(batch.record, kBatchAllItems), 1);

    ASSERT_NE(batch.DeleteTransaction(sale.get()), nullptr);
    EXPECT_EQ(batch.DeleteTransaction(sale.get()), nullptr) << "already deleted";
    EXPECT_EQ(PairCount(batch.record, kBatchAllItems), 0);
    CBatch& again = Reopen(batch);
    EXPECT_EQ(again.deletedCount, 1);
    EXPECT_EQ(again.transactions.Count(), 0);
    EXPECT_EQ(again.NextItemNumber(), 1) << "a deleted record does not raise it";
}

TEST_F(BatchFileTest, AFailedWriteChangesNothing) {
    CBatch& batch = NewBatch();
    auto sale = Approved(batch, kTypeSale, 10.00);
    ASSERT_NE(batch.AddTransaction(sale.get()), nullptr);
    Byte before[kBatchRecordSize];
    std::memcpy(before, batch.record, sizeof before);

    // The batch file open for reading only: every write fails.
    const int writable = batch.file;
    batch.file = ::open((transact + "/Front~12.TRX").c_str(), O_RDONLY);
    auto next = Approved(batch, kTypeSale, 4.00);
    EXPECT_EQ(batch.AddTransaction(next.get()), nullptr);
    EXPECT_EQ(next->recordNumber, -1);
    sale->SetAmount(txn::kTotal, 99.00);
    EXPECT_EQ(batch.UpdateTransaction(sale.get()), nullptr);
    EXPECT_EQ(batch.DeleteTransaction(sale.get()), nullptr);
    EXPECT_EQ(sale->Field16(txn::kStatus), kStatusApproved);
    EXPECT_EQ(batch.VoidTransaction(sale.get()), nullptr);
    EXPECT_EQ(sale->record[txn::kVoidMark], 0);
    EXPECT_EQ(std::memcmp(before, batch.record, sizeof before), 0);
    EXPECT_EQ(batch.transactions.Count(), 1);
    ::close(batch.file);
    batch.file = writable;

    // A stored record of another size is not overwritten.
    sale->SetField16(txn::kSize, 760);
    boxes.clear();
    EXPECT_EQ(batch.UpdateTransaction(sale.get()), nullptr);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].text.find("-40"), std::string::npos);
    EXPECT_EQ(std::memcmp(before, batch.record, sizeof before), 0);
}

// A batch file written record by record: (size, status) each.
void WriteRecords(const std::string& path, const std::vector<std::pair<int, int>>& records) {
    std::string bytes;
    int item = 1;
    for (auto [size, status] : records) {
        std::string r(std::size_t(size), '\0');
        r[4] = char(size & 0xFF);
        r[5] = char(size >> 8);
        r[txn::kStatus] = char(status);
        r[txn::kType] = kTypeSale;
        r[txn::kItemNumber] = char(item++);
        r[txn::kAccount] = 4;
        std::memcpy(&r[txn::kAccount + 1], "4111", 4);
        bytes += r;
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST_F(BatchFileTest, LoadingSkipsDeletedRecordsCutsLongOnesAndStopsAtDamage) {
    CBatch batch(station, nullptr);
    WriteRecords(transact + "/A.TRX", {{748, 6}, {760, 1}, {748, 6}, {748, 0}});
    ASSERT_TRUE(batch.OpenByName(P("A.TRX"), transact.c_str(), nullptr));
    EXPECT_EQ(batch.deletedCount, 2);
    ASSERT_EQ(batch.transactions.Count(), 2);
    CTransaction* cut = batch.FirstTransaction();
    EXPECT_EQ(cut->Field16(txn::kSize), 748);
    EXPECT_EQ(cut->recordNumber, 748);
    EXPECT_EQ(batch.NextTransaction(cut)->recordNumber, 748 + 760 + 748)
        << "the record after the long one is read where it starts";
    EXPECT_EQ(batch.NextItemNumber(), 5);
    EXPECT_EQ(batch.State(), kBatchStatePending);
    batch.CloseFile();

    CBatch damaged(station, nullptr);
    WriteRecords(transact + "/B.TRX", {{748, 1}, {2001, 1}, {748, 1}});
    const std::string before = FileBytes(transact + "/B.TRX");
    boxes.clear();
    EXPECT_FALSE(damaged.OpenByName(P("B.TRX"), transact.c_str(), nullptr));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("This batch appears damaged."), std::string::npos);
    EXPECT_TRUE(BatchState().damagedRecordSeen);
    EXPECT_EQ(damaged.file, -1);
    // Opened by hand: neither compacted nor appended to.
    ASSERT_EQ(FmOpen(P("B.TRX"), transact.c_str(), &damaged.file), 0);
    EXPECT_FALSE(damaged.Load());
    EXPECT_EQ(damaged.CompactAndReplace(), damaged.file);
    auto sale = Approved(damaged, kTypeSale, 1.00);
    EXPECT_EQ(damaged.AddTransaction(sale.get()), nullptr);
    EXPECT_EQ(FileBytes(transact + "/B.TRX"), before);
}

TEST_F(BatchFileTest, AltAndShiftHeldWhileLoadingTakeBackSettlement) {
    class Held : public ClockDatedHost {
      public:
        bool IsKeyDown(int key) override { return key == 0x10 || key == 0x12; }
    } held;
    WriteRecords(transact + "/S.TRX", {{748, kStatusSettled}, {748, kStatusApproved}});
    CBatch batch(station, nullptr);
    batch.SetState(kBatchStateSettled);
    SetHost(&held);
    ASSERT_TRUE(batch.OpenByName(P("S.TRX"), transact.c_str(), nullptr));
    SetHost(&host);
    EXPECT_EQ(batch.FirstTransaction()->Field16(txn::kStatus), kStatusApproved);
    EXPECT_EQ(batch.State(), kBatchStateComplete);
    batch.CloseFile();

    CBatch untouched(station, nullptr);
    untouched.SetState(kBatchStateSettled);
    ASSERT_TRUE(untouched.OpenByName(P("S.TRX"), transact.c_str(), nullptr));
    EXPECT_EQ(untouched.FirstTransaction()->Field16(txn::kStatus), kStatusSettled);
    EXPECT_EQ(untouched.State(), kBatchStateSettled) << "a settled batch stays settled";
}

TEST_F(BatchFileTest, CompactionDropsDeletedRecordsOrKeepsTheOldFile) {
    CBatch& batch = NewBatch();
    std::vector<std::unique_ptr<CTransaction>> sales;
    for (double amount : {1.0, 2.0, 3.0}) {
        sales.push_back(Approved(batch, kTypeSale, amount));
        ASSERT_NE(batch.AddTransaction(sales.back().get()), nullptr);
    }
    batch.DeleteTransaction(sales[0]->displayCopy);
    const std::string path = transact + "/Front~12.TRX";
    const std::string full = FileBytes(path);

    class FailingRename : public win32::durable_file_calls {
      public:
        bool rename(const std::string&, const std::string&) override { return false; }
    } failing;
    win32::set_durable_file_calls(&failing);
    const int kept = batch.file;
    EXPECT_EQ(batch.CompactAndReplace(), kept);
    win32::set_durable_file_calls(nullptr);
    EXPECT_EQ(FileBytes(path), full);
    EXPECT_FALSE(std::filesystem::exists(transact + "/$$New"));
    EXPECT_EQ(sales[2]->displayCopy->recordNumber, 2 * 748) << "record numbers kept";

    // Loaded anew, the deleted one is gone; compacted, the file holds the others only.
    batch.CloseFile();
    CBatch& again = Reopen(batch);
    ASSERT_NE(again.CompactAndReplace(), -1);
    EXPECT_EQ(FileBytes(path).size(), 2 * 748u);
    EXPECT_EQ(again.FirstTransaction()->recordNumber, 0);
    EXPECT_EQ(again.NextTransaction(again.FirstTransaction())->recordNumber, 748);
    again.CloseFile();
    CBatch& third = Reopen(again);
    EXPECT_EQ(third.transactions.Count(), 2);
    EXPECT_EQ(third.deletedCount, 0);
    EXPECT_DOUBLE_EQ(Amount(third.record, kBatchAllItems), 5.0);
}

// A child that compacts ends at a set step of the rename that puts the new file in place: its
// flush, the rename (before or after it is done) or the folder's flush.
class EndingAt : public win32::durable_file_calls {
  public:
    explicit EndingAt(int step) : step_(step) {}
    bool sync(int fd) override { return At(0) && durable_file_calls::sync(fd); }
    bool rename(const std::string& from, const std::string& to) override {
        if (!At(1)) return false;
        const bool done = durable_file_calls::rename(from, to);
        return At(2) && done;
    }
    bool sync_folder(const std::string& folder) override {
        return At(3) && durable_file_calls::sync_folder(folder);
    }
    static constexpr int kSteps = 4;

  private:
    bool At(int step) {
        if (step == step_) ::_exit(9);
        return true;
    }
    int step_;
};

// Runs the work in a child that ends at the step; true when it ended there.
template <class Work>
bool EndedAt(int step, Work work) {
    const pid_t child = ::fork();
    if (child == 0) {
        EndingAt ending(step);
        win32::set_durable_file_calls(&ending);
        work();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 9;
}

TEST_F(BatchFileTest, ACompactionEndedAtAnyStepLosesAndDoublesNoTransaction) {
    CBatch& batch = NewBatch();
    std::vector<std::unique_ptr<CTransaction>> sales;
    for (double amount : {1.0, 2.0, 3.0, 4.0}) {
        sales.push_back(Approved(batch, kTypeSale, amount));
        ASSERT_NE(batch.AddTransaction(sales.back().get()), nullptr);
    }
    batch.DeleteTransaction(sales[1]->displayCopy);
    batch.CloseFile();
    for (int step = 0; step < EndingAt::kSteps; ++step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(EndedAt(step, [&] {
            CBatch child(station, nullptr);
            if (child.OpenByName(batch.Name(), transact.c_str(), nullptr))
                child.CompactAndReplace();
        }));
        CBatch after(station, nullptr);
        ASSERT_TRUE(after.OpenByName(batch.Name(), transact.c_str(), nullptr));
        std::vector<int> items;
        for (CTransaction* t = after.FirstTransaction(); t != nullptr; t = after.NextTransaction(t))
            items.push_back(t->Field16(txn::kItemNumber));
        EXPECT_EQ(items, (std::vector<int>{1, 3, 4}));
        EXPECT_DOUBLE_EQ(Amount(after.record, kBatchAllItems), 8.0);
    }
}

TEST_F(BatchFileTest, ExportLinesHoldTheLayoutsItems) {
    // The layout: total, response, approval code (empty here), each entry padded to even.
    const std::string list = std::string("\x03\x00", 2) + std::string("\x03\x08\0\0\x05Total", 10) +
                             std::string("\x11\x08\0\0\x08Response", 14) +
                             std::string(
                                 "\x04\x08\0\0\x04"
                                 "Code\0",
                                 10);
    SetupFile().PutResource(list.data(), "Eitl", 2, std::uint16_t(list.size()), "");
    GlobalOptions()[52] = ';';
    class Saving : public ClockDatedHost {
      public:
        void AskSaveFileName(const Byte*, SaveFileReply& reply) override {
            reply.chosen = 1;
            CStrToPStr(path.c_str(), reply.name);
        }
        bool DoExportBatchDialog(ExportSettings& settings) override {
            offered = settings.items;
            if (!chosen.empty()) settings.items = chosen;
            settings.separator = 't';
            return true;
        }
        std::string path;
        std::vector<Byte> offered, chosen;
    } saving;
    saving.path = folder + "/export.txt";
    SetHost(&saving);
    CBatch& batch = NewBatch();
    station->AttachBatch(&batch);
    auto sale = Approved(batch, kTypeSale, 12.5);
    sale->SetText(txn::kResponse, txn::kResponseSlot, "APPROVED 7", 10);
    ASSERT_NE(batch.AddTransaction(sale.get()), nullptr);
    auto refund = Approved(batch, kTypeReturn, 3);
    refund->SetText(txn::kResponse, txn::kResponseSlot, "OK", 2);
    ASSERT_NE(batch.AddTransaction(refund.get()), nullptr);

    EXPECT_TRUE(ExportBatchToText(station));
    EXPECT_EQ(FileBytes(saving.path), "12.50\t\"APPROVED 7\"\t\r\n3.00\tOK\t\r\n");
    EXPECT_EQ(saving.offered, std::vector<Byte>(list.begin(), list.end()));
    // A list chosen in the dialog makes this export's lines; the saved list stays as it was.
    const std::string responseOnly = std::string("\x01\x00", 2) + list.substr(12, 14);
    saving.chosen.assign(responseOnly.begin(), responseOnly.end());
    saving.chosen.resize(list.size());
    EXPECT_TRUE(ExportBatchToText(station));
    EXPECT_EQ(FileBytes(saving.path), "\"APPROVED 7\"\r\nOK\r\n");
    std::int32_t saved = 0;
    const Byte* kept = SetupFile().GetResource("Eitl", 2, &saved);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept), std::size_t(saved)), list);
    struct stat info {};
    ASSERT_EQ(::stat(saving.path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // With the progress window closed by the user the export stops before the first line. The
    // next export offers the last one's characters.
    ExportLayout layout;
    InitExportLayout(layout);
    EXPECT_EQ(layout.separator, 't');
    ASSERT_TRUE(OpenExportFile(layout, batch.Name()));
    EXPECT_EQ(WriteExportRecord(sale.get(), layout), 1);
    FreeExportLayout(layout);
    EXPECT_EQ(FileBytes(saving.path), "");
    station->DetachBatch(&batch);
    SetHost(&host);
}

class BatchIndexTest : public BatchFileTest {
  protected:
    std::string Index() const { return transact + "/BATCHES.BDI"; }
    CBatchList& Open() {
        list = std::make_unique<CBatchList>();
        EXPECT_TRUE(list->Open(P("BATCHES.BDI"), transact.c_str()));
        return *list;
    }
    std::unique_ptr<CBatchList> list;
};

TEST_F(BatchIndexTest, AnEmptyFolderGetsAnEmptyIndexAndNewBatchesTheirRecords) {
    CBatchList& index = Open();
    EXPECT_EQ(index.Count(), 0);
    EXPECT_EQ(FileBytes(Index()), "");
    struct stat info {};
    ASSERT_EQ(::stat(Index().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    CBatch batch(station, nullptr);
    ASSERT_TRUE(batch.CreateNew(transact.c_str(), &index));
    EXPECT_EQ(index.Count(), 1);
    EXPECT_EQ(batch.recordNumber, 0);
    EXPECT_EQ(Long(batch.record, kBatchSequence), 1);
    auto sale = Approved(batch, kTypeSale, 7.5);
    ASSERT_NE(batch.AddTransaction(sale.get()), nullptr);
    const std::string stored = FileBytes(Index());
    ASSERT_EQ(stored.size(), 940u);
    EXPECT_EQ(std::memcmp(stored.data(), batch.record, 940), 0) << "every change is written";
    EXPECT_DOUBLE_EQ(Amount(index.First()->record, kBatchAllItems), 7.5) << "and listed";
    EXPECT_EQ(index.FindByName(P("front~12.trx")), index.First());
    batch.CloseFile();
}

TEST_F(BatchIndexTest, TheFolderOfTheRecordsLiesBelowTheProgramFolderAndTheIndexIsFoundInAnyCase) {
    std::filesystem::remove_all(transact);
    EXPECT_EQ(TransactionsFolderPath(P("\\Batches\\Day\\")), folder + "/Batches/Day");
    struct stat info {};
    ASSERT_EQ(::stat((folder + "/Batches/Day").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(TransactionsFolderPath(P("/transact/")), folder + "/transact");

    const std::string record = std::string(940, '\0');
    std::string stored = record;
    stored[4] = char(940 & 0xFF);
    stored[5] = char(940 >> 8);
    stored[20] = 1;
    stored[336] = 5;
    stored.replace(337, 5, "A.TRX");
    std::ofstream(folder + "/transact/batches.bdi", std::ios::binary) << stored;
    std::ofstream(folder + "/transact/A.TRX", std::ios::binary);
    CBatchList index;
    ASSERT_TRUE(index.Open(P("BATCHES.BDI"), (folder + "/transact").c_str()));
    EXPECT_EQ(index.Count(), 1);
    EXPECT_FALSE(std::filesystem::exists(folder + "/transact/BATCHES.BDI"));
    index.Close();
}

TEST_F(BatchIndexTest, TheFolderScanFollowsRenamedFilesAdoptsUnknownOnesAndDropsMissingOnes) {
    {
        CBatchList& index = Open();
        for (int i = 0; i < 3; ++i) {
            CBatch batch(station, nullptr);
            ASSERT_TRUE(batch.CreateNew(transact.c_str(), &index));
            win32::clock::advance_ms(5000);
        }
        index.Close();
    }
    ASSERT_EQ(FileBytes(Index()).size(), 3 * 940u);
    std::filesystem::remove(transact + "/Front~12.TRX");
    std::filesystem::rename(transact + "/Front~13.TRX", transact + "/Renamed.TRX");
    // An unknown batch file whose transaction carries a second date.
    WriteRecords(transact + "/Stray.TRX", {{748, 1}});
    {
        std::fstream f(transact + "/Stray.TRX", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(txn::kSecondDate);
        f.write(
            "\x04"
            "1216",
            5);
        f.seekp(txn::kBatchNumber);
        f.write("\x2A\x00", 2);
    }
    // The first record grown to 960 bytes.
    {
        std::string bytes = FileBytes(Index());
        std::string first = bytes.substr(0, 940) + std::string(20, '\0');
        first[4] = char(960 & 0xFF);
        first[5] = char(960 >> 8);
        std::ofstream(Index(), std::ios::binary) << first + bytes.substr(940);
    }

    CBatchList& index = Open();
    std::vector<std::string> names;
    for (CBatch* b = index.First(); b != nullptr; b = index.Next(b)) names.push_back(S(b->Name()));
    EXPECT_EQ(names, (std::vector<std::string>{"Renamed.TRX", "Front~14.TRX", "Stray.TRX"}));
    const std::string stored = FileBytes(Index());
    ASSERT_EQ(stored.size(), 3 * 940u) << "compacted to 940-byte records";
    EXPECT_EQ(Word(reinterpret_cast<const Byte*>(stored.data()) + 940, kBatchSize), 940);
    CBatch* stray = index.FindByName(P("Stray.TRX"));
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(stray->State(), kBatchStateSettled);
    EXPECT_EQ(stray->Number(), 42);
    EXPECT_EQ(S(stray->record + kBatchDate), "1216");
    EXPECT_EQ(index.FindByName(P("Front~12.TRX")), nullptr);
    EXPECT_EQ(Long(index.FindByName(P("Renamed.TRX"))->record, kBatchSequence), 2);
}

TEST_F(BatchIndexTest, AFolderThatCannotBeListedMarksNothingDeleted) {
    {
        CBatchList& index = Open();
        CBatch batch(station, nullptr);
        ASSERT_TRUE(batch.CreateNew(transact.c_str(), &index));
        index.Close();
    }
    const std::string stored = FileBytes(Index());
    std::filesystem::remove(transact + "/Front~12.TRX");
    class Unlisted : public ClockDatedHost {
      public:
        std::int16_t FindNextDataFile(FileParamBlock& block) override {
            block.result = -43;
            return -43;
        }
    } unlisted;
    SetHost(&unlisted);
    CBatchList index;
    EXPECT_TRUE(index.Open(P("BATCHES.BDI"), transact.c_str()));
    ASSERT_EQ(index.Count(), 1);
    EXPECT_NE(index.First()->State(), kBatchStateDelete);
    index.Close();
    SetHost(&host);
    EXPECT_EQ(FileBytes(Index()), stored);

    // Listed, the folder shows the file gone.
    CBatchList listed;
    EXPECT_TRUE(listed.Open(P("BATCHES.BDI"), transact.c_str()));
    EXPECT_EQ(listed.Count(), 0);
    EXPECT_EQ(FileBytes(Index()), "");
    listed.Close();
}

TEST_F(BatchIndexTest, AnIndexCompactionEndedAtAnyStepLosesNoBatch) {
    {
        CBatchList& index = Open();
        for (int i = 0; i < 3; ++i) {
            CBatch batch(station, nullptr);
            ASSERT_TRUE(batch.CreateNew(transact.c_str(), &index));
        }
        index.Close();
    }
    std::filesystem::remove(transact + "/Front~13.TRX");  // the next open compacts
    for (int step = 0; step < EndingAt::kSteps; ++step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(EndedAt(step, [&] {
            CBatchList child;
            child.Open(P("BATCHES.BDI"), transact.c_str());
        }));
        CBatchList after;
        ASSERT_TRUE(after.Open(P("BATCHES.BDI"), transact.c_str()));
        std::vector<std::string> names;
        for (CBatch* b = after.First(); b != nullptr; b = after.Next(b))
            names.push_back(S(b->Name()));
        EXPECT_EQ(names, (std::vector<std::string>{"Front~12.TRX", "Front~14.TRX"}));
        after.Close();
        // The next child has a compaction to do again.
        CBatch gone(station, nullptr);
        SetWord(GlobalOptions(), 12, 12);
        CBatchList index;
        ASSERT_TRUE(index.Open(P("BATCHES.BDI"), transact.c_str()));
        ASSERT_TRUE(gone.CreateNew(transact.c_str(), &index));
        gone.CloseFile();
        index.Close();
        std::filesystem::remove(transact + "/Front~13.TRX");
    }
}

class OpenBatchTest : public BatchFileTest {
  protected:
    void SetUp() override {
        BatchFileTest::SetUp();
        ASSERT_TRUE(OpenBatchIndex());
        ASSERT_EQ(BatchState().folder, folder + "/Transact");
        back = new CWorkStation;
        back->stationNumber = 2;
        back->SetIds(kFirstMerchantId, kFirstServicesId, kFirstCardId, kFirstPrinterId);
        back->context[1] = station->MerchantRecord();
        back->context[3] = station->ServicesRecord();
        Name(back, "Back");
        AddWorkStation(back);
    }
    std::string Log() const { return FileBytes(folder + "/Hub Log.12.17.97"); }
    CWorkStation* back = nullptr;
};

TEST_F(OpenBatchTest, AMerchantsStationsShareAnOpenBatchAndTheHubLogSaysSo) {
    win32::clock::use_manual({1997, 12, 17, 9, 30, 5, 0});
    ASSERT_EQ(CHubLog::Open(folder.c_str()), 0);
    CBatch* front = station->TakeBatch();
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(S(front->Name()), "Front~12.TRX");
    EXPECT_EQ(Log(), "12/17 09:30:05 \"Front~12.TRX\" opened\r\n");
    EXPECT_EQ(back->TakeBatch(), front) << "the same merchant";
    EXPECT_EQ(S(back->batchName), "Front~12.TRX");
    EXPECT_EQ(BatchList()->Count(), 1);

    // Opened privately, a station's batch is its own.
    back->ResetState();
    CStrToPStr("Front~12.TRX", back->batchName);
    COpenBatch* shared = static_cast<COpenBatch*>(front);
    shared->privateFlag = 1;
    EXPECT_EQ(FindOpenBatchForMerchant(station->MerchantRecord()), nullptr);
    CBatch* own = back->TakeBatch();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, front);
    EXPECT_EQ(S(own->Name()), "Back~13.TRX");
    shared->privateFlag = 0;

    // A settled batch is never found for the merchant.
    own->SetState(kBatchStateSettled);
    EXPECT_EQ(FindOpenBatchForMerchant(station->MerchantRecord()), front);
    front->SetState(kBatchStateSettled);
    EXPECT_EQ(FindOpenBatchForMerchant(station->MerchantRecord()), nullptr);

    CloseBatch(static_cast<COpenBatch*>(own));
    EXPECT_EQ(back->CurrentBatch(), nullptr);
    CStrToPStr("Nobody.TRX", back->batchName);
    EXPECT_EQ(OpenBatch(back, false, true), nullptr);
    EXPECT_NE(Log().find("\"Back~13.TRX\" closed \r\n"), std::string::npos);
    EXPECT_NE(Log().find("\"Nobody.TRX\"open failed.\r\n"), std::string::npos);
    CHubLog::Close();
}

TEST_F(OpenBatchTest, ALoggedOnStationTakesItsMerchantsOpenBatchAndARenamedBatchItsStations) {
    CBatch* front = station->TakeBatch();
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(back->LogOn(nullptr), back);
    EXPECT_EQ(back->CurrentBatch(), front);
    EXPECT_EQ(S(back->batchName), "Front~12.TRX");
    EXPECT_EQ(back->active, 1);

    // The processor gave the batch another number.
    SetWord(front->record, kBatchNumber, 20);
    ASSERT_TRUE(front->RenameFile());
    EXPECT_EQ(S(front->Name()), "Front~20.TRX");
    EXPECT_TRUE(std::filesystem::exists(transact + "/Front~20.TRX"));
    EXPECT_FALSE(std::filesystem::exists(transact + "/Front~12.TRX"));
    EXPECT_EQ(S(back->batchName), "Front~20.TRX");
    EXPECT_EQ(S(BatchList()->First()->Name()), "Front~20.TRX");
    auto sale = Approved(*front, kTypeSale, 2.0);
    EXPECT_NE(front->AddTransaction(sale.get()), nullptr) << "the renamed file is open";
}

TEST_F(OpenBatchTest, StationBatchesAreReopenedAtTheNextStart) {
    CBatch* batch = station->TakeBatch();
    ASSERT_NE(batch, nullptr);
    auto sale = Approved(*batch, kTypeSale, 12.34);
    ASSERT_NE(batch->AddTransaction(sale.get()), nullptr);
    SaveWorkStations();
    std::int32_t size = 0;
    const Byte* stations = GetWorkStationsRecord(&size);
    ASSERT_EQ(size, 2 * 154);
    EXPECT_EQ(S(stations + 122), "Front~12.TRX");
    EXPECT_EQ(S(stations + 154 + 122), "") << "a batch is shared when it is opened by name";

    // A settle request outlives the run: the next start asks the hub for it again.
    SetWord(batch->record, kBatchSettleRequest, 1);
    batch->NotifyOwner();

    // The next start: stations from the record, the index, the batches by name.
    const std::vector<Byte> record(stations, stations + size);
    sale.reset();
    CloseAllOpenBatches();
    SetBatchList(nullptr);
    WorkStationList().Clear();
    PutWorkStationsRecord(record.data(), std::int32_t(record.size()));
    LoadWorkStations();
    ASSERT_TRUE(OpenBatchIndex());
    ReopenStationBatches();
    CWorkStation* front = station = FirstWorkStation();
    ASSERT_NE(front->CurrentBatch(), nullptr);
    ASSERT_EQ(HubQueue().Count(), 1);
    auto* event = static_cast<HubQueueItem*>(HubQueue().PopFirst());
    EXPECT_EQ(S(static_cast<const Byte*>(event->data)), "Front~12.TRX");
    EXPECT_EQ(event->deadline, GetTicks() + 1800);
    delete event;  // with its name
    EXPECT_EQ(front->CurrentBatch(), NextWorkStation(front)->CurrentBatch());
    CBatch* reopened = front->TakeBatch();
    EXPECT_EQ(reopened, front->CurrentBatch());
    EXPECT_EQ(reopened->NextItemNumber(), 2);
    EXPECT_EQ(reopened->ItemCount(), 1);
    auto next = Approved(*reopened, kTypeSale, 5.00);
    next->workStation = front;
    ASSERT_NE(reopened->AddTransaction(next.get()), nullptr);
    EXPECT_EQ(next->Field16(txn::kItemNumber), 2);
    EXPECT_EQ(FileBytes(transact + "/Front~12.TRX").size(), 2 * 748u);
}

}  // namespace
}  // namespace orlen::testing
