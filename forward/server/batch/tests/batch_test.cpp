#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "batch/pipe_check.h"
#include "batch/store_controller.h"
#include "registry/registry.h"
#include "win32/clock.h"

namespace {

namespace fs = std::filesystem;
using fwd::Batch;
using fwd::CTransactionRecord;

// A posport whose processor is the test: it hands out what was queued and takes answers.
struct ScriptedPosport : fwd::POSPORT {
    using POSPORT::POSPORT;
    void ReceiveTask() override {}
    void CheckTask() override {}
    void SendTask() override {}
    std::unique_ptr<CTransactionRecord> Take() {
        if (waiting_.empty()) return nullptr;
        auto r = std::move(waiting_.front());
        waiting_.pop_front();
        return r;
    }
    std::size_t Waiting() const { return waiting_.size(); }
};

struct Answer {
    const char* presentation = "00";
    const char* action = "";
    const char* cdc_code = "";
    const char* cdc_message = "";
};

struct Batches : ::testing::Test {
    fs::path dir;
    fwd::CServerConfiguration config;
    fwd::CSchedulerWnd scheduler;
    std::vector<fwd::EventReport> events;
    std::vector<fwd::SettlementValues> rows;
    struct Bad {
        std::int32_t batch, group, draft;
        std::string code, text;
    };
    std::vector<Bad> bad;
    fwd::PosportContext posport_context;
    fwd::BatchContext context;
    std::unique_ptr<ScriptedPosport> device;
    std::unique_ptr<fwd::CBatchManager> manager;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tessaro-batch-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        registry::set_root((dir / "hives").string());
        win32::clock::use_manual({2026, 12, 30, 10, 0, 0, 3});
        config.EnsureDefaults();
        posport_context.config = &config;
        posport_context.scheduler = &scheduler;
        context.config = &config;
        context.scheduler = &scheduler;
        context.events = [this](const fwd::EventReport& r) { events.push_back(r); };
        context.log_settlement = [this](const fwd::SettlementValues& v) { rows.push_back(v); };
        context.log_bad = [this](const CTransactionRecord& r, std::string_view code,
                                 std::string_view text) {
            bad.push_back({r.GetBatchID(), r.GetGroupID(), r.GetDraftID(), std::string(code),
                           std::string(text)});
        };
        device = std::make_unique<ScriptedPosport>(posport_context, 0);
        device->InitializePosport();
        manager = std::make_unique<fwd::CBatchManager>(context);
    }
    void TearDown() override {
        manager.reset();
        device.reset();
        win32::clock::use_real();
        registry::set_root({});
        fs::remove_all(dir);
    }
    void Run(std::int64_t ms) {
        for (std::int64_t t = 0; t < ms; t += fwd::kSchedulerTickMs) {
            win32::clock::advance_ms(fwd::kSchedulerTickMs);
            scheduler.Tick();
        }
    }
    Batch* NewBatch() {
        Batch* b = manager->NewBatch();
        b->SetStore(0, device.get());
        return b;
    }
    // Answers the next queued message; its code, or 0 when none waits.
    int Reply(const Answer& a) {
        auto r = device->Take();
        if (!r) return 0;
        const int code = r->GetTransactionCode();
        r->SetState(fwd::kStateCompleted);
        r->SetPresentationResponseCode(a.presentation);
        r->SetActionCode(a.action);
        r->SetCDCResponseCode(a.cdc_code);
        r->SetCDCResponseMessage(a.cdc_message);
        r->GetOwner()->ReturnTX(r.release());
        return code;
    }
    // Answers it as the demonstration device would.
    int Demonstrate() {
        auto r = device->Take();
        if (!r) return 0;
        const int code = r->GetTransactionCode();
        r->MakeDemonstrationResponse();
        r->GetOwner()->ReturnTX(r.release());
        return code;
    }
    Batch* OpenBatch() {
        Batch* b = NewBatch();
        b->Open();
        EXPECT_EQ(60, Demonstrate());
        EXPECT_EQ(fwd::kBatchOpen, b->GetBatchState());
        return b;
    }
};

TEST_F(Batches, AnOpenRefusedRepeatsWithTheNextIdWhichWrapsAfter9999) {
    config.SetPosportNumber(0, "BatchId", 9998);
    Batch* b = NewBatch();
    b->Open();
    EXPECT_EQ(fwd::kBatchOpening, b->GetBatchState());
    EXPECT_EQ(9999, b->GetBatchId());
    EXPECT_EQ(60, Reply({"FD"}));
    EXPECT_EQ(1000, b->GetBatchId());
    auto again = device->Take();
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(1000, again->GetBatchID());
    EXPECT_EQ("000", again->GetMerchantIDSelector());
    again->SetState(fwd::kStateCompleted);
    again->SetPresentationResponseCode("00");
    b->ReturnTX(again.release());
    EXPECT_EQ(fwd::kBatchOpen, b->GetBatchState());
}

TEST_F(Batches, ADemonstrationSettlementWalksEveryStepAndWritesItsRow) {
    Batch* b = OpenBatch();
    manager->EnqueueSettlement(b);
    EXPECT_EQ(fwd::kBatchClosing, b->GetBatchState());
    EXPECT_EQ(61, Demonstrate());  // "C"
    EXPECT_EQ(63, Demonstrate());  // "R"
    EXPECT_EQ(75, Demonstrate());  // "L": a second inquiry
    EXPECT_EQ(fwd::kBatchSettling, b->GetBatchState());
    EXPECT_EQ(0u, device->Waiting());
    Run(30000);
    EXPECT_EQ(2u, device->Waiting());
    EXPECT_EQ(72, Demonstrate());  // "S"
    EXPECT_EQ(fwd::kBatchDetails, b->GetBatchState());
    EXPECT_EQ(72, Demonstrate());  // the second inquiry's answer is not the details'
    EXPECT_EQ(fwd::kBatchDetails, b->GetBatchState());
    EXPECT_EQ(70, Demonstrate());
    EXPECT_EQ(fwd::kBatchReleasing, b->GetBatchState());
    EXPECT_FALSE(b->IsUnconfirmed());
    EXPECT_EQ(65, Demonstrate());
    EXPECT_EQ(fwd::kBatchSettled, b->GetBatchState());
    manager->ReleaseBatch(b);
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ("00", rows[0].response_code);
    EXPECT_EQ("021", rows[0].cdc_batch_id);
    EXPECT_EQ("GB", rows[0].cdc_response_code);
    EXPECT_EQ("ACCEPTED 00021", rows[0].cdc_response_message);
    // "401205000000" names no store.
    EXPECT_EQ("", rows[0].merchant_number);
    EXPECT_EQ("261230", rows[0].settle_date);
    EXPECT_EQ(6u, rows[0].open_time.size());
    EXPECT_EQ(0u, manager->BatchCount());
}

TEST_F(Batches, CloseAnswersByCodeAndLetter) {
    struct Case {
        Answer answer;
        int state;    // afterwards
        int message;  // then waiting, 0 for none
    } cases[] = {
        {{"FN"}, fwd::kBatchSettled, 0},
        {{"FS"}, fwd::kBatchSettling, 75},
        {{"FH"}, fwd::kBatchClosing, 61},
        {{"00", "C"}, fwd::kBatchCloseConfirm, 63},
        {{"00", "L"}, fwd::kBatchSettling, 75},
        {{"00", "O"}, fwd::kBatchClosing, 61},
        {{"00", "X"}, fwd::kBatchClosing, 0},
    };
    for (const Case& c : cases) {
        Batch* b = OpenBatch();
        b->RequestClose();
        EXPECT_EQ(61, Reply(c.answer));
        EXPECT_EQ(c.state, b->GetBatchState()) << c.answer.presentation << c.answer.action;
        auto next = device->Take();
        EXPECT_EQ(c.message, next ? next->GetTransactionCode() : 0);
    }
    // A close answered "FN" ends settled without details: no row.
    Batch* b = OpenBatch();
    b->RequestClose();
    Reply({"FN"});
    manager->ReleaseBatch(b);
    EXPECT_TRUE(rows.empty());
}

TEST_F(Batches, ARejectedItemIsWalkedToLoggedAcknowledgedAndClosedAgain) {
    Batch* b = OpenBatch();
    b->RequestClose();
    Reply({"FS"});
    // Characters 7-10 "0005", 12-13 "Q3", the rest the text.
    EXPECT_EQ(75, Reply({"00", "C", "RB", "RB00010005 Q3BAD AMOUNT"}));
    EXPECT_EQ(fwd::kBatchReadingItems, b->GetBatchState());
    EXPECT_EQ(3, b->GetRejectItemNumber());
    const char* items[] = {"F", "N", "N"};
    for (int i = 0; i < 3; ++i) {
        auto item = device->Take();
        ASSERT_NE(nullptr, item);
        ASSERT_EQ(70, item->GetTransactionCode());
        EXPECT_EQ(items[i], item->GetItemSelector());
        item->SetState(fwd::kStateCompleted);
        item->SetPresentationResponseCode("00");
        item->SetGroupID(1200 + i);
        item->SetDraftID(100 + i);
        b->ReturnTX(item.release());
    }
    ASSERT_EQ(1u, bad.size());
    EXPECT_EQ(1202, bad[0].group);
    EXPECT_EQ(102, bad[0].draft);
    EXPECT_EQ("Q3", bad[0].code);
    EXPECT_EQ("BAD AMOUNT", bad[0].text);
    auto ack = device->Take();
    ASSERT_EQ(42, ack->GetTransactionCode());
    EXPECT_EQ(1202, ack->GetGroupID());
    EXPECT_EQ(102, ack->GetDraftID());
    ack->SetState(fwd::kStateCompleted);
    b->ReturnTX(ack.release());
    EXPECT_EQ(43, Reply({}));
    auto close = device->Take();
    ASSERT_NE(nullptr, close);
    EXPECT_EQ(61, close->GetTransactionCode());
    EXPECT_EQ(fwd::kBatchClosing, b->GetBatchState());
}

TEST_F(Batches, RejectInformationWithoutAReachableItemClosesAgain) {
    for (const char* info : {"F", "RB00010002 Q3", "RB00010001 Q3", "RB"}) {
        Batch* b = OpenBatch();
        b->RequestClose();
        Reply({"FS"});
        Reply({"00", "C", "RB", info});
        EXPECT_EQ(fwd::kBatchClosing, b->GetBatchState()) << info;
        auto next = device->Take();
        ASSERT_NE(nullptr, next);
        EXPECT_EQ(61, next->GetTransactionCode());
    }
}

TEST_F(Batches, BatchesSettleOneAtATimeAndAFailedOneDoesNotHoldTheOthers) {
    Batch* first = OpenBatch();
    Batch* second = OpenBatch();
    Batch* third = OpenBatch();
    manager->EnqueueSettlement(first);
    manager->EnqueueSettlement(second);
    manager->EnqueueSettlement(third);
    EXPECT_EQ(fwd::kBatchOpen, second->GetBatchState());
    // The first close gets no ACK: the batch fails.
    auto close = device->Take();
    close->SetState(fwd::kStateNoAck);
    first->ReturnTX(close.release());
    EXPECT_EQ(fwd::kBatchFailed, first->GetBatchState());
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(fwd::kEventBatchFailed, events[0].id);
    EXPECT_EQ("[Batch:ReturnTX]", events[0].location);
    EXPECT_EQ(std::vector<std::string>{"3"}, events[0].strings);
    Run(5000);
    EXPECT_EQ(fwd::kBatchClosing, second->GetBatchState());
    EXPECT_EQ(fwd::kBatchOpen, third->GetBatchState());
    EXPECT_EQ(61, Reply({"FN"}));
    Run(4900);
    EXPECT_EQ(fwd::kBatchOpen, third->GetBatchState());
    Run(100);
    EXPECT_EQ(fwd::kBatchClosing, third->GetBatchState());
    // A failed batch goes without a row.
    manager->ReleaseBatch(first);
    EXPECT_TRUE(rows.empty());
}

TEST_F(Batches, AReleasedBatchsPendingInquiryIsDropped) {
    Batch* b = OpenBatch();
    b->RequestClose();
    Reply({"FS"});
    EXPECT_EQ(75, Reply({"00", "C", "QD"}));
    EXPECT_EQ(65, Reply({}));
    EXPECT_EQ(fwd::kBatchSettled, b->GetBatchState());
    manager->ReleaseBatch(b);
    Run(30000);
    EXPECT_EQ(0u, device->Waiting());
}

TEST_F(Batches, ARefusedReleaseIsSentAgainAndTheFifthRefusalFailsTheBatch) {
    struct Case {
        std::vector<const char*> answers;  // to the releases in turn
        int state;
        std::size_t events;
    } cases[] = {
        {{"FZ", "00"}, fwd::kBatchSettled, 0},
        {{"FZ", "FH", "FZ", "FZ", "00"}, fwd::kBatchSettled, 0},
        {{"FZ", "FZ", "FH", "FZ", "FZ"}, fwd::kBatchFailed, 1},
    };
    for (const Case& c : cases) {
        events.clear();
        Batch* b = OpenBatch();
        manager->EnqueueSettlement(b);
        EXPECT_EQ(61, Reply({"FS"}));
        EXPECT_EQ(75, Reply({"00", "C", "QD"}));
        for (const char* answer : c.answers) {
            ASSERT_EQ(fwd::kBatchReleasing, b->GetBatchState()) << answer;
            EXPECT_EQ(65, Reply({answer}));
        }
        EXPECT_EQ(c.state, b->GetBatchState());
        EXPECT_EQ(0u, device->Waiting());
        ASSERT_EQ(c.events, events.size());
        if (c.events) {
            EXPECT_EQ(fwd::kEventBatchFailed, events[0].id);
            EXPECT_EQ(fwd::kEventError, events[0].type);
            EXPECT_EQ("[Batch:ReturnTX]", events[0].location);
            EXPECT_EQ(std::vector<std::string>{"7"}, events[0].strings);
        }
        // Either way the batch leaves the queue, so what waits on the batches can end.
        Run(5000);
        EXPECT_EQ(0u, manager->QueueLength());
        manager->ReleaseBatch(b);
    }
    EXPECT_EQ(0u, manager->BatchCount());
    EXPECT_TRUE(rows.empty());
}

TEST_F(Batches, ARefusedReleaseAfterSettledDetailsFailsWithoutARow) {
    Batch* b = OpenBatch();
    b->RequestClose();
    EXPECT_EQ(61, Demonstrate());  // "C"
    EXPECT_EQ(63, Demonstrate());  // "R"
    EXPECT_EQ(75, Demonstrate());  // "L"
    Run(30000);
    EXPECT_EQ(72, Demonstrate());  // "S"
    EXPECT_EQ(72, Demonstrate());
    EXPECT_EQ(70, Demonstrate());
    EXPECT_FALSE(b->IsUnconfirmed());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(65, Reply({"FZ"}));
    EXPECT_EQ(fwd::kBatchFailed, b->GetBatchState());
    EXPECT_EQ(0u, device->Waiting());
    manager->ReleaseBatch(b);
    EXPECT_TRUE(rows.empty());
}

TEST_F(Batches, AddedTransactionsCountAndSumTheirAmounts) {
    Batch* b = OpenBatch();
    fwd::RecordContext records{nullptr, &config};
    for (std::int32_t code : {20, 25, 26, 10}) {
        auto r = fwd::MakeClientTransaction(code, records);
        r->SetPurchaseAmount("1000");
        r->SetOptionalAmount(code == 20 ? "25" : "");
        r->SetState(fwd::kStateCompleted);
        b->AddTransaction(*r);
        r->SetState(fwd::kStateNoAck);
        b->AddTransaction(*r);
    }
    EXPECT_EQ(4, b->GetDraftCount());
    EXPECT_EQ(3025, b->GetTotalAmount());
}

// The store controllers on the demonstration devices.
struct Stores : Batches {
    std::unique_ptr<fwd::PosportManager> posports;
    std::unique_ptr<fwd::StoreManager> stores;
    fwd::RecordContext records;
    void Start() {
        posports = std::make_unique<fwd::PosportManager>(posport_context);
        posports->InitializeDevices();
        posports->StartDevices();
        stores = std::make_unique<fwd::StoreManager>(*manager, *posports);
        records = {nullptr, &config, nullptr, stores.get()};
        stores->CollectPosports();
        stores->OpenFirstBatches();
        EXPECT_EQ(1, stores->GetStatus());
        Run(6000);
        ASSERT_EQ(2, stores->GetStatus());
    }
    void TearDown() override {
        stores.reset();
        if (posports) posports->StopDevices();
        manager.reset();
        posports.reset();
        Batches::TearDown();
    }
    fwd::StoreController& Controller() { return *stores->FindController(0); }
    Batch* Current() { return Controller().FindCurrentBatch(Controller().CurrentBatchId(0)); }
    void Purchase(const char* account) {
        auto r = fwd::MakeClientTransaction(fwd::kCodeActivePurchase, records);
        r->SetMerchantNumber("999999999911");
        r->SetStoreNumber("0011");
        r->SetAccountNumber(account);
        r->SetPurchaseAmount("1500");
        posports->GetDevice(0)->QueueTransaction(std::move(r));
        Run(300);
    }
};

TEST_F(Stores, AnApprovedPurchaseJoinsItsBatchAndADraftTriggerSettlesIt) {
    config.SetStoreNumber(0, "SettleTimeEnabled", 0);
    posport_context.complete = [](std::unique_ptr<CTransactionRecord>) {};
    Start();
    Batch* first = Current();
    ASSERT_NE(nullptr, first);
    const std::int32_t first_id = first->GetBatchId();
    EXPECT_NE(-1, Controller().CurrentGroupId(0));
    Purchase("4111111111111134");  // "05": declined
    EXPECT_EQ(0, first->GetDraftCount());
    Purchase("4111111111111119");  // "85"
    Purchase("4111111111111111");  // "00"
    EXPECT_EQ(2, first->GetDraftCount());
    EXPECT_EQ(3000, first->GetTotalAmount());

    config.SetStoreNumber(0, "TotalDraftsEnabled", 1);
    config.SetStoreNumber(0, "TotalDrafts", 2);
    Run(8000);
    // A new batch took over; the old one settles.
    EXPECT_NE(first_id, Controller().CurrentBatchId(0));
    EXPECT_EQ(1u, manager->QueueLength());
    Run(60000);
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(first_id, rows[0].batch_id);
    EXPECT_EQ(0u, manager->QueueLength());

    // Closing settles the current batch too and ends every controller.
    stores->CloseAll();
    EXPECT_EQ(3, stores->GetStatus());
    Run(60000);
    EXPECT_EQ(4, stores->GetStatus());
    EXPECT_EQ(2u, rows.size());
    EXPECT_EQ(0u, manager->BatchCount());
}

TEST_F(Stores, ABatchACrashLeftOpenIsSettledAtTheNextStartBeforeItsClose) {
    config.SetStoreNumber(0, "SettleTimeEnabled", 0);
    posport_context.complete = [](std::unique_ptr<CTransactionRecord>) {};
    Start();
    const std::int32_t left = Controller().CurrentBatchId(0);
    Purchase("4111111111111111");
    EXPECT_EQ("0:" + std::to_string(left), config.GetPosportText(0, "OpenBatches"));
    // A crash: everything goes without a settlement; the registry stays.
    stores.reset();
    posports->StopDevices();
    posports.reset();
    manager = std::make_unique<fwd::CBatchManager>(context);
    rows.clear();

    Start();
    const std::int32_t next = Controller().CurrentBatchId(0);
    EXPECT_NE(left, next);
    Run(60000);
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(left, rows[0].batch_id);
    EXPECT_EQ("0:" + std::to_string(next), config.GetPosportText(0, "OpenBatches"));

    // A left batch still settling when the stop comes holds the stop until it is settled, once.
    config.SetPosportText(0, "OpenBatches",
                          "0:" + std::to_string(next) + " 0:" + std::to_string(left));
    stores.reset();
    posports->StopDevices();
    posports.reset();
    manager = std::make_unique<fwd::CBatchManager>(context);
    rows.clear();
    Start();
    stores->CloseAll();
    Run(180000);
    EXPECT_EQ(4, stores->GetStatus());
    std::vector<std::int32_t> settled;
    for (const auto& row : rows) settled.push_back(row.batch_id);
    EXPECT_EQ(3u, settled.size());
    EXPECT_EQ(1, std::count(settled.begin(), settled.end(), left));
    EXPECT_EQ(1, std::count(settled.begin(), settled.end(), next));
    EXPECT_EQ("", config.GetPosportText(0, "OpenBatches"));
}

TEST_F(Stores, SettleTriggers) {
    Start();
    using T = win32::clock::LocalDateTime;
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int>> settings;
        T opened;
        T now;
        bool due;
    } cases[] = {
        // The moment takes the seconds of now, so the first minute is passed over.
        {"midnight", {{"SettleTimeHour", 12}, {"SettleTimeMinute", 0}, {"SettleTimeAMPM", 0}},
         {2026, 12, 30, 23, 59, 0, 3}, {2026, 12, 31, 0, 1, 0, 4}, true},
        {"after midnight", {{"SettleTimeHour", 12}, {"SettleTimeMinute", 0}, {"SettleTimeAMPM", 0}},
         {2026, 12, 31, 0, 1, 0, 4}, {2026, 12, 31, 23, 0, 0, 4}, false},
        {"noon", {{"SettleTimeHour", 12}, {"SettleTimeMinute", 0}, {"SettleTimeAMPM", 1}},
         {2026, 12, 30, 11, 59, 0, 3}, {2026, 12, 30, 12, 1, 0, 3}, true},
        {"noon in its minute", {{"SettleTimeHour", 12}, {"SettleTimeMinute", 0}, {"SettleTimeAMPM", 1}},
         {2026, 12, 30, 11, 59, 0, 3}, {2026, 12, 30, 12, 0, 30, 3}, false},
        {"before noon", {{"SettleTimeHour", 12}, {"SettleTimeMinute", 0}, {"SettleTimeAMPM", 1}},
         {2026, 12, 30, 11, 59, 0, 3}, {2026, 12, 30, 11, 59, 50, 3}, false},
        {"after noon", {{"SettleTimeHour", 12}, {"SettleTimeMinute", 0}, {"SettleTimeAMPM", 1}},
         {2026, 12, 30, 12, 1, 0, 3}, {2026, 12, 30, 18, 0, 0, 3}, false},
        {"after noon next day", {{"SettleTimeHour", 12}, {"SettleTimeMinute", 0}, {"SettleTimeAMPM", 1}},
         {2026, 12, 30, 12, 1, 0, 3}, {2026, 12, 31, 12, 1, 0, 4}, true},
        {"two hours early", {{"TotalTimeEnabled", 1}, {"TotalTimeUnits", 2}, {"TotalTimeType", 1}},
         {2026, 12, 30, 10, 0, 0, 3}, {2026, 12, 30, 11, 59, 59, 3}, false},
        {"two hours", {{"TotalTimeEnabled", 1}, {"TotalTimeUnits", 2}, {"TotalTimeType", 1}},
         {2026, 12, 30, 10, 0, 0, 3}, {2026, 12, 30, 12, 0, 0, 3}, true},
        {"minutes", {{"TotalTimeEnabled", 1}, {"TotalTimeUnits", 5}, {"TotalTimeType", 0}},
         {2026, 12, 30, 10, 0, 0, 3}, {2026, 12, 30, 10, 5, 0, 3}, true},
        {"unknown unit", {{"TotalTimeEnabled", 1}, {"TotalTimeUnits", 1}, {"TotalTimeType", 3}},
         {2026, 12, 30, 10, 0, 0, 3}, {2027, 12, 30, 10, 0, 0, 4}, false},
        {"dollars short", {{"TotalDollarEnabled", 1}, {"TotalDollarAmount", 30}},
         {2026, 12, 30, 10, 0, 0, 3}, {2026, 12, 30, 10, 0, 1, 3}, false},
        {"dollars", {{"TotalDollarEnabled", 1}, {"TotalDollarAmount", 20}},
         {2026, 12, 30, 10, 0, 0, 3}, {2026, 12, 30, 10, 0, 1, 3}, true},
    };
    for (const Case& c : cases) {
        config.SetStoreNumber(0, "SettleTimeEnabled", 0);
        for (const char* name : {"TotalTimeEnabled", "TotalDollarEnabled", "TotalDraftsEnabled"})
            config.SetStoreNumber(0, name, 0);
        for (const auto& [name, value] : c.settings) {
            config.SetStoreNumber(0, name, value);
            if (std::string_view(name).starts_with("SettleTime"))
                config.SetStoreNumber(0, "SettleTimeEnabled", 1);
        }
        win32::clock::use_manual(c.opened);
        Batch batch(*manager);
        fwd::RecordContext plain{nullptr, &config};
        auto sale = fwd::MakeClientTransaction(fwd::kCodeActivePurchase, plain);
        sale->SetPurchaseAmount("2999");
        sale->SetState(fwd::kStateCompleted);
        batch.AddTransaction(*sale);
        win32::clock::use_manual(c.now);
        EXPECT_EQ(c.due, Controller().SettleDue(batch)) << c.name;
    }
}

TEST_F(Stores, AStoreClosingWhileAnotherRunsIsReportedAsClosing) {
    const long second = config.AddStore();
    config.SetStoreText(second, "MerchantNumber", "999999999912");
    config.SetStoreNumber(second, "ValidStore", 1);
    config.SetPosportMap(0, config.GetPosportMap(0) + "/" + std::to_string(second) + "-001");
    Start();
    ASSERT_EQ(2u, stores->GetControllerCount());
    stores->FindController(second)->BeginClosing();
    EXPECT_EQ(3, stores->GetStatus());
}

}  // namespace

namespace {

struct PipeCheck : Batches {
    // Answers the next inquiry (its letter checked) with a batch id, or "FE".
    void Inquiry(const char* letter, std::int32_t batch_id, const char* presentation = "00") {
        auto r = device->Take();
        ASSERT_NE(nullptr, r);
        ASSERT_EQ(fwd::kCodeSettleInquiry, r->GetTransactionCode());
        EXPECT_EQ(letter, r->GetItemSelector());
        r->SetState(fwd::kStateCompleted);
        r->SetPresentationResponseCode(presentation);
        r->SetBatchID(batch_id);
        r->GetOwner()->ReturnTX(r.release());
    }
};

TEST_F(PipeCheck, AKnownBatchIsSteppedOverAndAnUnknownOneClosedBeforeTheInquiryStartsAgain) {
    Batch* known = OpenBatch();
    fwd::CPosportCheck check(*manager, device.get());
    check.Begin();
    Inquiry("F", known->GetBatchId());
    Inquiry("N", 1234);
    // The details of the unknown batch, then the close through a batch of its own.
    auto details = device->Take();
    ASSERT_EQ(fwd::kCodeBatchDetails, details->GetTransactionCode());
    EXPECT_EQ(1234, details->GetBatchID());
    EXPECT_EQ("F", details->GetItemSelector());
    details->SetState(fwd::kStateCompleted);
    details->GetOwner()->ReturnTX(details.release());
    Run(2000);
    EXPECT_EQ(61, Demonstrate());
    EXPECT_EQ(fwd::kCodeSettleInquiry, device->Take()->GetTransactionCode());  // "F" again
    EXPECT_EQ(63, Demonstrate());
    EXPECT_EQ(75, Demonstrate());
    Run(30000);
    for (int code : {72, 72, 70, 65}) EXPECT_EQ(code, Demonstrate());
    EXPECT_TRUE(manager->HasBatch(1234, 0));
    Run(2000);
    EXPECT_FALSE(manager->HasBatch(1234, 0));
    EXPECT_EQ(0, check.GetResult());
}

TEST_F(PipeCheck, NoFurtherBatchOrAFailedInquiryEndsThePosportsCheckAtTheNextStep) {
    fwd::CPosportCheck check(*manager, device.get());
    check.Begin();
    Inquiry("F", 0, "FE");
    EXPECT_EQ(0, check.GetResult());
    Run(2000);
    EXPECT_EQ(2, check.GetResult());

    fwd::CPosportCheck failed(*manager, device.get());
    failed.Begin();
    auto r = device->Take();
    r->SetState(fwd::kStateNoResponse);
    r->GetOwner()->ReturnTX(r.release());
    Run(2000);
    EXPECT_EQ(2, failed.GetResult());
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(fwd::kEventWarning, events[0].type);

    fwd::CPosportCheck none(*manager, nullptr);
    none.Begin();
    EXPECT_EQ(3, none.GetResult());
}

}  // namespace
