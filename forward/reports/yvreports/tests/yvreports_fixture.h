#pragma once
// A test's own registry and SQLite data source "TessaroDB" with the transaction tables, the
// report program's STORE_LIST and MERCHANT_LIST, and the message boxes of the run collected.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "forward_db/data_source.h"
#include "registry/registry.h"
#include "win32/message_box.h"

namespace yvreports_test {

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ReportsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/yvreports-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        registry::set_root(folder_ + "/registry");
        ::setenv("ZOV_REGISTRY_ROOT", (folder_ + "/registry").c_str(), 1);
        database_ = folder_ + "/tessaro.db";
        ASSERT_TRUE(forward_db::WriteDataSource(folder_, database_));
        std::string error;
        ASSERT_TRUE(forward_db::CreateTables(database_, &error)) << error;
        Exec("CREATE TABLE MERCHANT_LIST (MERCHANT_ID DOUBLE, MERCHANT_NUMBER VARCHAR(12), "
             "MERCHANT_NAME VARCHAR(50));"
             "CREATE TABLE STORE_LIST (MERCHANT_ID DOUBLE, STORE_ID DOUBLE, STORE_NUMBER VARCHAR(4), "
             "STORE_NAME VARCHAR(50));");
        win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes_.push_back(r.text);
            return win32::default_button_answer(r.style);
        });
    }
    void TearDown() override {
        win32::set_message_box_handler({});
        registry::set_root("");
        ::unsetenv("ZOV_REGISTRY_ROOT");
        std::filesystem::remove_all(folder_);
    }

    void Exec(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(database_.c_str(), &db));
        char* message = nullptr;
        const int r = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        const std::string text = message ? message : "";
        sqlite3_free(message);
        sqlite3_close(db);
        ASSERT_EQ(SQLITE_OK, r) << text;
    }

    // Stores 1 and 2 of merchant 1, and transactions of 07/10/1998, 07/20/1998 and 08/02/1998.
    void AddTransactions() {
        Exec("INSERT INTO MERCHANT_LIST VALUES (1, '000000000001', 'Shop');"
             "INSERT INTO STORE_LIST VALUES (1, 1, '0001', 'North'), (1, 2, '0002', 'South');"
             "INSERT INTO YV_TRANSACTION (TRANSACTION_DATE_TIME, MERCHANT_NUMBER, STORE_NUMBER, "
             "ACCOUNT_NUMBER, CARD_TYPE, TRANSACTION_TYPE, PURCHASE_AMOUNT, APPROVAL_CODE, "
             "AUTHORIZATION_RESPONSE_CODE) VALUES "
             "('1998-07-10 10:00:00', '000000000001', '0001', '4111111111111111', 'VI', 'SA', 12.5, "
             "'A10001', '00'),"
             "('1998-07-20 15:30:00', '000000000001', '0002', '5500000000000004', 'MC', 'SA', 40, "
             "'A10002', '00'),"
             "('1998-08-02 09:00:00', '000000000001', '0001', '4012888888881881', 'VI', 'SA', 99.99, "
             "'A10003', '00');");
    }

    std::string folder_, database_;
    std::vector<std::string> boxes_;
};

}  // namespace yvreports_test
