#pragma once
// Headless windows: a handle, a message procedure and a text, owned by the thread that created
// them. Nothing is drawn; programs with a real user interface sit on the ui layer instead.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace win32 {

// Pointer-sized handle; 0 is never a window. Handles are not reused within a process, so a
// destroyed window's handle stays invalid.
using WindowHandle = std::uintptr_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;
using WindowProc = std::function<LResult(WindowHandle, unsigned message, WParam, LParam)>;

inline constexpr unsigned kWmSetText = 0x000C;  // lparam: const char* zero-terminated text
inline constexpr unsigned kWmPaint = 0x000F;
inline constexpr unsigned kWmUser = 0x0400;
inline constexpr unsigned kFirstRegisteredMessage = 0xC000;

// The same name (compared without regard to case) gives the same number within the process;
// numbers start at 0xC000. An empty name gives 0.
unsigned register_window_message(std::string_view name);

WindowHandle create_window(WindowProc proc, std::string_view text = {});
// Returns false when the handle is not a window.
bool destroy_window(WindowHandle window);
bool is_window(WindowHandle window);

// Delivers the message to the window's procedure and returns its result (0 when the handle is
// no window). kWmSetText stores the text before the procedure sees it. A send from a thread that
// does not own the window waits until the owner pumps (peek_message) or destroys it.
LResult send_message(WindowHandle window, unsigned message, WParam wparam, LParam lparam);
bool set_window_text(WindowHandle window, std::string_view text);
std::string window_text(WindowHandle window);

// Queues a message for the calling thread's own queue (used by tests and event loops).
void post_thread_message(unsigned message, WParam wparam, LParam lparam);

// Looks whether a posted message numbered first..last (0, 0: any) waits in the calling
// thread's queue, without removing it. Messages sent to the thread's windows from other threads
// are delivered first, as the system does on every peek.
bool peek_message(unsigned first, unsigned last);

}  // namespace win32
