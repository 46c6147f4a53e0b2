#include "ui/line_boxes.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "win32/message_box.h"

namespace ui {

bool has_display() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

void install_line_boxes(const std::string& program, eventlog::Type other_type) {
    static const eventlog::MessageTable table{{1, "%1"}};
    // The handler outlives this call: the source lives as long as the process.
    static std::unique_ptr<eventlog::EventSource> source;
    source = std::make_unique<eventlog::EventSource>(program, table);
    win32::set_message_box_handler([program, other_type](const win32::MessageBoxRequest& r) {
        std::string line;
        for (char c : r.text) line += c == '\n' ? std::string("\\n") : std::string(1, c);
        std::fprintf(stderr, "%s: %s\n", program.c_str(), line.c_str());
        const std::string strings[] = {r.text};
        source->Report((r.style & 0xF0) == win32::kMbIconError ? eventlog::Type::kError
                                                                 : other_type,
                       1, strings);
        return win32::default_button_answer(r.style);
    });
}

}  // namespace ui
