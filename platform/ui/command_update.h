#pragma once
// A menu command's state as its update handler gives it, without a toolkit.
namespace ui {

struct CommandUpdate {
    bool enabled = true, checked = false;
};

}  // namespace ui
