#include "window.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace win32 {
namespace {

struct SentMessage {
    WindowHandle window;
    unsigned message;
    WParam wparam;
    LParam lparam;
    std::promise<LResult> result;
};

struct Inbox {
    std::mutex mutex;
    std::deque<std::shared_ptr<SentMessage>> sent;
    // The size of sent, stored under the mutex: the owner's pump (run once a record in long
    // loops) looks at it without taking either lock when nothing waits.
    std::atomic<std::size_t> waiting{0};

    void count() { waiting.store(sent.size(), std::memory_order_release); }
};

struct WindowRecord {
    WindowProc proc;
    std::string text;
    std::thread::id owner;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, unsigned> messages;
    unsigned next_message = kFirstRegisteredMessage;
    std::unordered_map<WindowHandle, WindowRecord> windows;
    WindowHandle next_handle = 0x10000;
    std::unordered_map<std::thread::id, std::shared_ptr<Inbox>> inboxes;

    std::shared_ptr<Inbox> inbox_of(std::thread::id id) {
        auto& slot = inboxes[id];
        if (!slot) slot = std::make_shared<Inbox>();
        return slot;
    }
};

Registry& registry() {
    static Registry r;
    return r;
}

struct PostedMessage {
    unsigned message;
    WParam wparam;
    LParam lparam;
};
thread_local std::deque<PostedMessage> t_posted;
// Whether t_posted holds anything: a plain flag spares the pump the queue's set-up when empty.
thread_local bool t_any_posted = false;
// The calling thread's inbox, once looked up: the registry keeps every inbox it made.
thread_local Inbox* t_inbox = nullptr;

LResult call_proc(WindowHandle window, unsigned message, WParam wparam, LParam lparam) {
    WindowProc proc;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.windows.find(window);
        if (it == r.windows.end()) return 0;
        if (message == kWmSetText)
            it->second.text = lparam ? reinterpret_cast<const char*>(lparam) : "";
        proc = it->second.proc;
    }
    return proc ? proc(window, message, wparam, lparam) : 0;
}

void deliver_sent_messages() {
    Inbox* inbox = t_inbox;
    if (inbox == nullptr) {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        inbox = t_inbox = r.inbox_of(std::this_thread::get_id()).get();
    }
    // A message pushed after this look is delivered by the next pump, as one pushed just after
    // the locked look would be.
    if (inbox->waiting.load(std::memory_order_acquire) == 0) return;
    for (;;) {
        std::shared_ptr<SentMessage> item;
        {
            std::lock_guard lock(inbox->mutex);
            if (inbox->sent.empty()) return;
            item = inbox->sent.front();
            inbox->sent.pop_front();
            inbox->count();
        }
        item->result.set_value(call_proc(item->window, item->message, item->wparam, item->lparam));
    }
}

}  // namespace

unsigned register_window_message(std::string_view name) {
    if (name.empty()) return 0;
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto [it, added] = r.messages.try_emplace(key, r.next_message);
    if (added) {
        if (r.next_message == 0xFFFF) {
            r.messages.erase(it);
            return 0;
        }
        ++r.next_message;
    }
    return it->second;
}

WindowHandle create_window(WindowProc proc, std::string_view text) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    WindowHandle handle = r.next_handle;
    r.next_handle += 0x10;
    r.windows.emplace(handle,
                      WindowRecord{std::move(proc), std::string(text), std::this_thread::get_id()});
    return handle;
}

bool destroy_window(WindowHandle window) {
    auto& r = registry();
    std::vector<std::shared_ptr<SentMessage>> orphans;
    {
        std::lock_guard lock(r.mutex);
        auto it = r.windows.find(window);
        if (it == r.windows.end()) return false;
        auto inbox = r.inbox_of(it->second.owner);
        r.windows.erase(it);
        std::lock_guard inbox_lock(inbox->mutex);
        auto& sent = inbox->sent;
        for (auto s = sent.begin(); s != sent.end();) {
            if ((*s)->window == window) {
                orphans.push_back(*s);
                s = sent.erase(s);
            } else {
                ++s;
            }
        }
        inbox->count();
    }
    for (auto& o : orphans) o->result.set_value(0);
    return true;
}

bool is_window(WindowHandle window) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    return r.windows.count(window) != 0;
}

LResult send_message(WindowHandle window, unsigned message, WParam wparam, LParam lparam) {
    auto& r = registry();
    std::shared_ptr<SentMessage> item;
    std::shared_ptr<Inbox> inbox;
    {
        std::lock_guard lock(r.mutex);
        auto it = r.windows.find(window);
        if (it == r.windows.end()) return 0;
        if (it->second.owner != std::this_thread::get_id()) {
            // The text must outlive the wait, as the sender's buffer does.
            item = std::make_shared<SentMessage>(SentMessage{window, message, wparam, lparam, {}});
            inbox = r.inbox_of(it->second.owner);
        }
    }
    if (!item) return call_proc(window, message, wparam, lparam);
    auto result = item->result.get_future();
    {
        std::lock_guard lock(inbox->mutex);
        inbox->sent.push_back(item);
        inbox->count();
    }
    return result.get();
}

bool set_window_text(WindowHandle window, std::string_view text) {
    if (!is_window(window)) return false;
    std::string copy(text);
    send_message(window, kWmSetText, 0, reinterpret_cast<LParam>(copy.c_str()));
    return true;
}

std::string window_text(WindowHandle window) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.windows.find(window);
    return it == r.windows.end() ? std::string() : it->second.text;
}

void post_thread_message(unsigned message, WParam wparam, LParam lparam) {
    t_posted.push_back({message, wparam, lparam});
    t_any_posted = true;
}

bool peek_message(unsigned first, unsigned last) {
    deliver_sent_messages();
    if (!t_any_posted) return false;
    if (first == 0 && last == 0) return !t_posted.empty();
    return std::any_of(t_posted.begin(), t_posted.end(), [&](const PostedMessage& m) {
        return m.message >= first && m.message <= last;
    });
}

}  // namespace win32
