#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jw_fsm.h"
#include "win32/clock.h"

namespace {

// A machine that takes its events from a script and records what ran.
struct Scripted : JwFsmB {
    Scripted(const StateInfo* table, int initial, std::vector<int> events)
        : JwFsmB(table, initial), events(std::move(events)) {}
    std::vector<int> events;
    std::size_t next = 0;
    std::string trace;
    int stay_count = 0;

    static Scripted& Of(JwFsmB* m) { return *static_cast<Scripted*>(m); }
    static void Enter(JwFsmB* m) {
        Of(m).trace += std::string("enter ") + m->szGetCurrentStateName() + ";";
    }
    static int NextEvent(JwFsmB* m) {
        Scripted& s = Of(m);
        return s.next < s.events.size() ? s.events[s.next++] : 99;
    }
    static int StayOnce(JwFsmB* m) { return Of(m).stay_count++ == 0 ? kStay : kTakeNext; }
};

constexpr JwFsmB::EventInfo kIdleEvents[] = {{1, Scripted::StayOnce, 2, "go"},
                                             {2, nullptr, JwFsmB::kFinal, "quit"},
                                             {JwFsmB::kEndOfTable, nullptr, 0, ""}};
constexpr JwFsmB::EventInfo kBusyEvents[] = {{3, nullptr, 1, "done"},
                                             {JwFsmB::kEndOfTable, nullptr, 0, ""}};
constexpr JwFsmB::StateInfo kStates[] = {
    {1, Scripted::Enter, Scripted::NextEvent, kIdleEvents, "idle"},
    {2, Scripted::Enter, Scripted::NextEvent, kBusyEvents, "busy"},
    {JwFsmB::kEndOfTable, nullptr, nullptr, nullptr, ""}};

TEST(FsmB, RunsTheTablesToTheFinalState) {
    // go (-1: stay, no new entry), go (moves), 7 (unknown: busy entered again), done, quit.
    Scripted machine(kStates, 1, {1, 1, 7, 3, 2});
    machine.vRun();
    EXPECT_EQ(machine.trace, "enter idle;enter busy;enter busy;enter idle;");
    EXPECT_STREQ(machine.szGetCurrentEventName(), "quit");

    Scripted finished(kStates, JwFsmB::kFinal, {});
    finished.vRun();
    EXPECT_EQ(finished.trace, "");
}

struct Polled {
    int entered = 0;
    bool ready = false;
    static void Enter(void* c) { ++static_cast<Polled*>(c)->entered; }
    static int Ready(void* c) { return static_cast<Polled*>(c)->ready; }
    static int Stay(void*, int*) { return JwFsmB::kStay; }
};

constexpr JwTransaction::EventInfo kWaitEvents[] = {
    {5, Polled::Ready, Polled::Stay, 0, nullptr},
    {JwTransaction::kTimeoutEvent, nullptr, nullptr, 2, nullptr},
    {JwFsmB::kEndOfTable, nullptr, nullptr, 0, nullptr}};
constexpr JwTransaction::EventInfo kDoneEvents[] = {
    {6, nullptr, nullptr, JwFsmB::kFinal, nullptr},
    {JwFsmB::kEndOfTable, nullptr, nullptr, 0, nullptr}};
constexpr JwTransaction::StateInfo kPolledStates[] = {
    {1, Polled::Enter, 30, kWaitEvents, nullptr},
    {2, Polled::Enter, -1, kDoneEvents, nullptr},
    {JwFsmB::kEndOfTable, nullptr, 0, nullptr, nullptr}};

TEST(Transaction, ATimedStateTakesItsTimeOutEntryOnceItsTimeHasPassed) {
    win32::clock::use_manual({2026, 1, 2, 9, 0, 0, 5});
    Polled context;
    JwTransaction machine(kPolledStates, 1, &context);
    EXPECT_EQ(context.entered, 1);
    const std::int64_t due = machine.tGetTimeout();
    win32::clock::advance_ms(29000);
    context.ready = true;  // its action stays: no entry, the time-out keeps running
    machine.vHandleEvent();
    EXPECT_EQ(machine.nGetCurrentState(), 1);
    EXPECT_EQ(machine.tGetTimeout(), due);
    context.ready = false;
    machine.vHandleEvent();
    EXPECT_EQ(machine.nGetCurrentState(), 1);
    win32::clock::advance_ms(1000);
    machine.vHandleEvent();
    EXPECT_EQ(machine.nGetCurrentState(), 2);
    EXPECT_EQ(context.entered, 2);
    EXPECT_EQ(machine.tGetTimeout(), -1);
    machine.vHandleEvent(7, nullptr);
    EXPECT_FALSE(machine.bHasFinished());
    machine.vHandleEvent(6, nullptr);
    EXPECT_TRUE(machine.bHasFinished());
    win32::clock::use_real();
}

}  // namespace
