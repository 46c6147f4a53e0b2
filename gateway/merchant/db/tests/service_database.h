#pragma once
// The merchant service's tables for its tests, as gtest parameters over both drivers.
#include <gtest/gtest.h>

#include <ostream>

#include "db/tests/service_tables.h"

namespace jlt_test {

inline void PrintTo(Driver driver, std::ostream* out) {
    *out << (driver == Driver::kSQLite ? "SQLite" : "PostgreSQL");
}

inline std::string DriverName(const ::testing::TestParamInfo<Driver>& info) {
    return info.param == Driver::kSQLite ? "SQLite" : "PostgreSQL";
}

inline const auto kBothDrivers = ::testing::Values(Driver::kSQLite, Driver::kPostgreSQL);

}  // namespace jlt_test
