#include "message_box.h"

#include <cstdio>
#include <mutex>

namespace win32 {
namespace {
std::mutex g_mutex;
MessageBoxHandler g_handler;
}  // namespace

int default_button_answer(unsigned style) {
    static constexpr int kAnswers[][3] = {
        {kIdOk, kIdOk, kIdOk},           {kIdOk, kIdCancel, kIdCancel},
        {kIdAbort, kIdRetry, kIdIgnore}, {kIdYes, kIdNo, kIdCancel},
        {kIdYes, kIdNo, kIdNo},          {kIdRetry, kIdCancel, kIdCancel},
    };
    unsigned buttons = style & 0xF;
    unsigned def = (style >> 8) & 0xF;
    if (buttons > 5) buttons = 0;
    if (def > 2) def = 0;
    return kAnswers[buttons][def];
}

MessageBoxHandler set_message_box_handler(MessageBoxHandler handler) {
    std::lock_guard lock(g_mutex);
    std::swap(g_handler, handler);
    return handler;
}

int message_box(WindowHandle owner, const std::string& text, const std::string& caption,
                unsigned style) {
    MessageBoxHandler handler;
    {
        std::lock_guard lock(g_mutex);
        handler = g_handler;
    }
    if (handler) return handler(MessageBoxRequest{owner, text, caption, style});
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    return default_button_answer(style);
}

}  // namespace win32
