#pragma once
// The toolkit's table-driven state machines. Tables are constant arrays of plain routines (a
// derived machine uses static members); the machine does not own them.
//
// JwFsmB runs to its final state on the calling thread: each state's event routine waits for
// and returns the next event. JwTransaction is polled: each state has an action run on entry and
// a time-out, its events are tested by condition routines or given by id, and a time-out is an
// event of its own (id -1).
//
// A state id that the table lacks, or a state without an event routine, ends the run.
#include <cstdint>

class JwFsmB {
  public:
    static constexpr int kStay = -1;        // an action's: stay, without entering again
    static constexpr int kEndOfTable = -2;  // the id after a table's last entry
    static constexpr int kTakeNext = -3;    // an action's: the event entry's next state
    static constexpr int kFinal = -4;       // the machine has finished

    using EntryRoutine = void (*)(JwFsmB*);
    using EventRoutine = int (*)(JwFsmB*);
    using Action = int (*)(JwFsmB*);

    struct EventInfo {
        int nId;
        Action pfnAction;  // null: as if it returned kTakeNext
        int nNextState;
        const char* pszName;
    };
    struct StateInfo {
        int nId;
        EntryRoutine pfnEntry;  // may be null
        EventRoutine pfnEvent;
        const EventInfo* pstEvents;  // ended by an entry of id kEndOfTable
        const char* pszName;
    };

    JwFsmB(const StateInfo* table, int initial_state);
    virtual ~JwFsmB() = default;
    JwFsmB(const JwFsmB&) = delete;
    JwFsmB& operator=(const JwFsmB&) = delete;

    void vRun();
    const char* szGetCurrentStateName() const;
    // Only after an event has been found in the current state's table; "" before.
    const char* szGetCurrentEventName() const;
    int nGetCurrentEventId() const { return current_event_id_; }

  private:
    const StateInfo* pstGetStateFromId(int id) const;
    const EventInfo* pstGetEventFromId(int id) const;

    const StateInfo* table_;
    const StateInfo* current_state_ = nullptr;
    int initial_state_;
    int current_event_id_ = 0;
    const EventInfo* current_event_ = nullptr;
};

class JwTransaction {
  public:
    static constexpr int kTimeoutEvent = -1;

    using StateAction = void (*)(void* context);
    using Condition = int (*)(void* context);
    using EventAction = int (*)(void* context, int* event_data);

    struct EventInfo {
        int nId;  // kTimeoutEvent: the state's time-out
        Condition pfnCondition;
        EventAction pfnAction;  // null: as if it returned kTakeNext
        int nNextState;
        const void* pvUnused;
    };
    struct StateInfo {
        int nId;
        StateAction pfnAction;  // run on entry; may be null
        int nTimeoutSeconds;    // negative: none
        const EventInfo* pstEvents;
        const void* pvUnused;
    };

    // Enters the initial state: resets the time-out and runs the state's action with the context
    // (the transaction itself when none is given).
    JwTransaction(const StateInfo* table, int initial_state);
    JwTransaction(const StateInfo* table, int initial_state, void* context);
    virtual ~JwTransaction() = default;
    JwTransaction(const JwTransaction&) = delete;
    JwTransaction& operator=(const JwTransaction&) = delete;

    // Takes the first entry of the current state's table that has happened, if any.
    void vHandleEvent();
    // Handles the entry of that id in the current state, if it has one.
    void vHandleEvent(int event_id, int* event_data);
    bool bHasFinished() const { return current_state_ == nullptr; }
    int nGetCurrentState() const { return current_state_ ? current_state_->nId : JwFsmB::kFinal; }
    // Seconds since 1970 on the platform clock; -1 means no time-out.
    std::int64_t tResetTimeout();
    std::int64_t tGetTimeout() const { return timeout_; }

  private:
    bool bHasTimedOut() const;
    void vAction(const EventInfo& event, int* event_data);
    void Enter(const StateInfo* state);
    const StateInfo* pstGetStateFromId(int id) const;

    const StateInfo* table_;
    const StateInfo* current_state_ = nullptr;
    void* context_;
    std::int64_t timeout_ = -1;
};
