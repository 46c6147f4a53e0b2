#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "posport/posport_manager.h"
#include "record/transaction_types.h"
#include "registry/registry.h"
#include "serial/port_names.h"
#include "win32/clock.h"

namespace {

namespace fs = std::filesystem;
using fwd::CTransactionRecord;

struct Posports : ::testing::Test {
    fs::path dir;
    fwd::CServerConfiguration config;
    fwd::CSchedulerWnd scheduler;
    std::vector<fwd::EventReport> events;
    std::vector<std::unique_ptr<CTransactionRecord>> done;
    fwd::PosportContext context;
    fwd::RecordContext records{nullptr, &config};

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tessaro-posport-XXXXXX").string();
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        dir = pattern;
        registry::set_root((dir / "hives").string());
        win32::clock::use_manual({2026, 12, 30, 10, 0, 0, 3});
        config.EnsureDefaults();
        context.config = &config;
        context.scheduler = &scheduler;
        context.events = [this](const fwd::EventReport& r) { events.push_back(r); };
        context.complete = [this](std::unique_ptr<CTransactionRecord> r) {
            done.push_back(std::move(r));
        };
    }
    void TearDown() override {
        win32::clock::use_real();
        registry::set_root({});
        fs::remove_all(dir);
    }
    std::unique_ptr<CTransactionRecord> Purchase(const char* account, int code = 20,
                                                 const char* store = "0011") {
        auto r = fwd::MakeClientTransaction(code, records);
        r->SetMerchantNumber("999999999911");
        r->SetStoreNumber(store);
        r->SetAccountNumber(account);
        r->SetExpirationDate("1228");
        r->SourceIPAddress = "127.0.0.1";
        return r;
    }
    void Run(std::int64_t ms) {
        for (std::int64_t t = 0; t < ms; t += fwd::kSchedulerTickMs) {
            win32::clock::advance_ms(fwd::kSchedulerTickMs);
            scheduler.Tick();
        }
    }
    std::unique_ptr<fwd::PosportManager> Started() {
        auto manager = std::make_unique<fwd::PosportManager>(context);
        manager->InitializeDevices();
        manager->StartDevices();
        manager->AcceptTransactions();
        return manager;
    }
};

TEST_F(Posports, TheDemonstrationDeviceAnswersEachTransactionItself) {
    auto manager = Started();
    ASSERT_EQ(1u, manager->GetDeviceCount());
    auto record = Purchase("4111111111111134");
    fwd::POSPORT* device = manager->ChoosePosportDevice(*record);
    ASSERT_NE(nullptr, device);
    device->QueueTransaction(std::move(record));
    EXPECT_TRUE(manager->AnyPosportBusy());
    Run(250);
    ASSERT_EQ(1u, done.size());
    EXPECT_EQ("05", done[0]->GetResponseCode());
    EXPECT_EQ("DECLINE", done[0]->GetAuthorizationResponseMessage());
    EXPECT_EQ("000", done[0]->GetMerchantIDSelector());
    EXPECT_EQ(2, done[0]->GetDraftID());
    EXPECT_EQ(0, done[0]->GetReturnStatus());
    EXPECT_FALSE(manager->AnyPosportBusy());

    // A stopped device's polls end: nothing more is scheduled.
    manager->StopDevices();
    Run(2000);
    EXPECT_EQ(0u, scheduler.size());
}

TEST_F(Posports, EqualDevicesTakeTurnsAndAFullOneIsPassedOver) {
    config.SetPosportMap(config.AddPosport(), "0-001/");
    auto manager = Started();
    ASSERT_EQ(2u, manager->GetDeviceCount());
    fwd::POSPORT* first = manager->GetDevice(0);
    fwd::POSPORT* second = manager->GetDevice(1);
    auto record = Purchase("4111111111111111");
    EXPECT_EQ(first, manager->ChoosePosportDevice(*record));
    EXPECT_EQ(second, manager->ChoosePosportDevice(*record));
    // Predials do not move the device they take to the end.
    auto predial = Purchase("", fwd::kCodePredial);
    EXPECT_EQ(first, manager->ChoosePosportDevice(*predial));
    EXPECT_EQ(first, manager->ChoosePosportDevice(*predial));

    manager->StopDevices();  // keep the queue as it is filled
    for (std::size_t i = 0; i < fwd::kPosportLoadLimit; ++i)
        first->QueueTransaction(Purchase("4111111111111111"));
    manager->GetDevice(1)->StopPosport();
    first->StartPosport();
    second->StartPosport();
    EXPECT_EQ(second, manager->ChoosePosportDevice(*record));
    second->StopPosport();
    EXPECT_EQ(nullptr, manager->ChoosePosportDevice(*record));
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(fwd::kEventInvalidMerchant, events[0].id);
    EXPECT_EQ(fwd::kEventWarning, events[0].type);
    EXPECT_EQ((std::vector<std::string>{"999999999911", "0011", "127.0.0.1"}), events[0].strings);

    manager->RefuseTransactions();
    first->StartPosport();
    events.clear();
    EXPECT_EQ(nullptr, manager->ChoosePosportDevice(*Purchase("4111111111111111")));
    EXPECT_TRUE(events.empty());
}

TEST_F(Posports, OnlyMappedStoresAreCarried) {
    config.SetPosportMap(0, "0-000/7-007/1");
    auto manager = Started();
    fwd::POSPORT* device = manager->GetDevice(0);
    // Store 7 has no controller; the store without an index stops the map.
    EXPECT_EQ(1u, device->GetMappingCount());
    EXPECT_TRUE(device->ServesStore(0));
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(fwd::kEventMerchantMapping, events[0].id);

    EXPECT_FALSE(device->CanCarry(*Purchase("4111", fwd::kCodeActivePurchase, "0012")));
    EXPECT_TRUE(device->CanCarry(*Purchase("4111", fwd::kCodeAdjustDraft, "0012")));
    EXPECT_TRUE(device->CanCarry(*Purchase("4111", fwd::kCodeActivePurchase, "0011")));
}

TEST_F(Posports, IdsStartAgainAtTheirRangesFirstValue) {
    auto manager = Started();
    fwd::POSPORT* device = manager->GetDevice(0);
    config.SetBatchId(0, 9998);
    EXPECT_EQ(9999, device->NextBatchId());
    EXPECT_EQ(1000, device->NextBatchId());
    config.SetDraftId(0, 999999);
    EXPECT_EQ(100000, device->NextDraftId());
    EXPECT_EQ(100000, config.GetDraftId(0));
    EXPECT_EQ(1001, device->NextGroupId());
}

TEST_F(Posports, AProductionDeviceWhosePortCannotOpenIsInStateFour) {
    config.SetMode(0);
    serial::set_port_path(1, (dir / "no-such-device").string());
    fwd::PosportManager manager(context);
    ASSERT_EQ(1u, manager.GetDeviceCount());
    ASSERT_NE(nullptr, dynamic_cast<fwd::SERIAL_POSPORT*>(manager.GetDevice(0)));
    manager.InitializeDevices();
    serial::clear_port_paths();
    EXPECT_EQ(fwd::kPosportNoPort, manager.GetDevice(0)->GetPosportState());
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(fwd::kEventSerialOpen, events[0].id);
    EXPECT_EQ(std::vector<std::string>{"COM1"}, events[0].strings);
}

// Ticks that come late do not slow a device down: it hands five a second to its processor, each
// poll due a period after the last one was due.
TEST_F(Posports, ADeviceKeepsItsRateThoughTheTicksComeLate) {
    auto manager = Started();
    fwd::POSPORT* device = manager->GetDevice(0);
    for (int i = 0; i < 20; ++i) device->QueueTransaction(Purchase("4111111111111111"));
    for (std::int64_t t = 0; t < 2460; t += 60) {
        win32::clock::advance_ms(60);
        scheduler.Tick();
    }
    EXPECT_EQ(12u, done.size());
    manager->StopDevices();
}

}  // namespace
