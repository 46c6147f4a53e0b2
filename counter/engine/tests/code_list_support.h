#pragma once
// The configured transaction-code list of a test: exactly the codes given, code k (from 1) at
// menu k + 1, item 10 + k.
#include <initializer_list>
#include <string>

#include "record/field_values.h"
#include "runtime/engine_globals.h"

namespace zov::testing {

inline void ConfigureCodes(std::initializer_list<const char*> codes) {
    auto& g = G();
    std::int32_t cursor = 0;
    StrStore2x2x13(0, cursor, 0);
    std::int32_t k = 0;
    for (const char* code : codes) {
        ++k;
        g.WorkString = std::string(code) + "|";
        g.StoreValueText = "X|";
        cursor = 12;
        StrStore2x2x13(-1, cursor, 0);
        IntTable100x2(-(k + 1), k, 0);
        IntTable100x2(-(10 + k), k, 1);
    }
}

}  // namespace zov::testing
