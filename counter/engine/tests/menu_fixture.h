#pragma once
// Menus and the common code row as the menu loader leaves them, for tests that need a form
// without a menu definition file.
#include <string>
#include <vector>

#include "record/field_values.h"
#include "runtime/engine_globals.h"
#include "runtime/messages.h"

namespace zov::testing {

struct MenuCode {
    const char* code;
    std::int32_t menu, item;
};

// Menus of item texts (label "|" selector "|"), and the codes of the common row with their menu
// and item numbers.
inline void LoadMenus(const std::vector<std::vector<std::string>>& menus,
                      const std::vector<MenuCode>& codes) {
    auto& g = G();
    std::int32_t mode = 0;
    MenuItemText(mode, -2, 0);
    for (std::size_t m = 0; m < menus.size(); ++m)
        for (std::size_t i = 0; i < menus[m].size(); ++i) {
            g.WorkString = menus[m][i];
            MenuItemText(mode, static_cast<std::int32_t>(m), static_cast<std::int32_t>(i));
        }
    MenuItemText(mode, -1, 0);
    std::int32_t cursor = 0;
    StrStore2x2x13(0, cursor, 0);
    std::int32_t k = 0;
    for (const auto& c : codes) {
        ++k;
        g.WorkString = std::string(c.code) + "|";
        g.StoreValueText = "X|";
        cursor = 12;
        StrStore2x2x13(-1, cursor, 0);
        IntTable100x2(-c.menu, k, 0);
        IntTable100x2(-c.item, k, 1);
    }
}

}  // namespace zov::testing
