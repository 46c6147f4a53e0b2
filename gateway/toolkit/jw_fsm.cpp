#include "jw_fsm.h"

#include <ctime>

#include "win32/clock.h"

namespace {

std::int64_t Now() {
    const win32::clock::LocalDateTime now = win32::clock::local_now();
    std::tm t{};
    t.tm_year = now.year - 1900;
    t.tm_mon = now.month - 1;
    t.tm_mday = now.day;
    t.tm_hour = now.hour;
    t.tm_min = now.minute;
    t.tm_sec = now.second;
    return static_cast<std::int64_t>(timegm(&t));
}

}  // namespace

JwFsmB::JwFsmB(const StateInfo* table, int initial_state)
    : table_(table), initial_state_(initial_state) {
    current_state_ = pstGetStateFromId(initial_state);
}

const JwFsmB::StateInfo* JwFsmB::pstGetStateFromId(int id) const {
    for (const StateInfo* s = table_; s && s->nId != kEndOfTable; ++s)
        if (s->nId == id) return s;
    return nullptr;
}

const JwFsmB::EventInfo* JwFsmB::pstGetEventFromId(int id) const {
    if (!current_state_) return nullptr;
    for (const EventInfo* e = current_state_->pstEvents; e && e->nId != kEndOfTable; ++e)
        if (e->nId == id) return e;
    return nullptr;
}

void JwFsmB::vRun() {
    int state = current_state_ ? current_state_->nId : initial_state_;
    bool entering = true;
    while (state != kFinal) {
        current_state_ = pstGetStateFromId(state);
        if (!current_state_ || !current_state_->pfnEvent) return;
        if (entering && current_state_->pfnEntry) current_state_->pfnEntry(this);
        current_event_id_ = current_state_->pfnEvent(this);
        const EventInfo* event = pstGetEventFromId(current_event_id_);
        if (!event) continue;
        current_event_ = event;
        int next = event->pfnAction ? event->pfnAction(this) : kTakeNext;
        if (next == kTakeNext) next = event->nNextState;
        if (next == kStay) {
            entering = false;
        } else {
            state = next;
            entering = true;
        }
    }
}

const char* JwFsmB::szGetCurrentStateName() const {
    return current_state_ && current_state_->pszName ? current_state_->pszName : "";
}

const char* JwFsmB::szGetCurrentEventName() const {
    return current_event_ && current_event_->pszName ? current_event_->pszName : "";
}

JwTransaction::JwTransaction(const StateInfo* table, int initial_state)
    : JwTransaction(table, initial_state, nullptr) {}

JwTransaction::JwTransaction(const StateInfo* table, int initial_state, void* context)
    : table_(table), context_(context ? context : this) {
    current_state_ = pstGetStateFromId(initial_state);
    if (!current_state_) return;
    tResetTimeout();
    if (current_state_->pfnAction) current_state_->pfnAction(context_);
}

const JwTransaction::StateInfo* JwTransaction::pstGetStateFromId(int id) const {
    for (const StateInfo* s = table_; s && s->nId != JwFsmB::kEndOfTable; ++s)
        if (s->nId == id) return s;
    return nullptr;
}

std::int64_t JwTransaction::tResetTimeout() {
    timeout_ = current_state_ && current_state_->nTimeoutSeconds >= 0
                   ? Now() + current_state_->nTimeoutSeconds
                   : -1;
    return timeout_;
}

bool JwTransaction::bHasTimedOut() const { return timeout_ != -1 && Now() >= timeout_; }

void JwTransaction::vHandleEvent() {
    if (!current_state_) return;
    for (const EventInfo* e = current_state_->pstEvents; e && e->nId != JwFsmB::kEndOfTable; ++e) {
        const bool happened = e->nId == kTimeoutEvent
                                  ? bHasTimedOut()
                                  : e->pfnCondition && e->pfnCondition(context_) != 0;
        if (happened) {
            int scratch = 0;
            vAction(*e, &scratch);
            return;
        }
    }
}

void JwTransaction::vHandleEvent(int event_id, int* event_data) {
    if (!current_state_) return;
    for (const EventInfo* e = current_state_->pstEvents; e && e->nId != JwFsmB::kEndOfTable; ++e) {
        if (e->nId == event_id) {
            vAction(*e, event_data);
            return;
        }
    }
}

void JwTransaction::vAction(const EventInfo& event, int* event_data) {
    int next = event.pfnAction ? event.pfnAction(context_, event_data) : JwFsmB::kTakeNext;
    if (next == JwFsmB::kTakeNext) next = event.nNextState;
    if (next == JwFsmB::kStay) return;
    if (next == JwFsmB::kFinal) {
        current_state_ = nullptr;
        return;
    }
    Enter(pstGetStateFromId(next));
}

void JwTransaction::Enter(const StateInfo* state) {
    current_state_ = state;
    if (!current_state_) return;  // an id the table lacks ends the machine
    if (current_state_->pfnAction) current_state_->pfnAction(context_);
    tResetTimeout();
}
