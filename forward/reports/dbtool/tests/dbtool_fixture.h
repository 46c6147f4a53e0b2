#pragma once
// A test's own registry and SQLite data source "TessaroDB" (tables made when asked), the
// message boxes of the run collected, and direct reads and writes of the database file.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "forward_db/data_source.h"
#include "registry/registry.h"
#include "win32/message_box.h"

namespace dbtool_test {

class UtilityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/dbtool-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        registry::set_root(folder_ + "/registry");
        ::setenv("ZOV_REGISTRY_ROOT", (folder_ + "/registry").c_str(), 1);
        database_ = folder_ + "/tessaro.db";
        ASSERT_TRUE(forward_db::WriteDataSource(folder_, database_));
        win32::set_message_box_handler([this](const win32::MessageBoxRequest& r) {
            boxes_.push_back(r.text);
            if (!answers_.empty()) {
                const int answer = answers_.front();
                answers_.pop_front();
                return answer;
            }
            return win32::default_button_answer(r.style);
        });
    }
    void TearDown() override {
        win32::set_message_box_handler({});
        registry::set_root("");
        ::unsetenv("ZOV_REGISTRY_ROOT");
        std::filesystem::remove_all(folder_);
    }

    void MakeTables() {
        std::string error;
        ASSERT_TRUE(forward_db::CreateTables(database_, &error)) << error;
    }

    // Runs statements on the file; fails the test on an error.
    void Exec(const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(database_.c_str(), &db));
        char* message = nullptr;
        const int r = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        const std::string text = message ? message : "";
        sqlite3_free(message);
        sqlite3_close(db);
        ASSERT_EQ(SQLITE_OK, r) << text << "\n" << sql.substr(0, 200);
    }

    // The rows, columns "|"-separated, NULL as "NULL", each row ended by "\n".
    std::string Query(const std::string& sql) const {
        sqlite3* db = nullptr;
        sqlite3_open(database_.c_str(), &db);
        sqlite3_stmt* s = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
            out = std::string("error: ") + sqlite3_errmsg(db);
        } else {
            while (sqlite3_step(s) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(s); ++i) {
                    if (i) out += "|";
                    const auto* t = sqlite3_column_text(s, i);
                    out += t ? reinterpret_cast<const char*>(t) : "NULL";
                }
                out += "\n";
            }
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    }

    // `count` transactions, one a second from the timestamp's second, with the given card
    // holder names cycling; all in one SQLite transaction.
    void AddTransactions(int count, long first_epoch, const std::string& name = "Tess") {
        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(database_.c_str(), &db));
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        ASSERT_EQ(SQLITE_OK,
                  sqlite3_prepare_v2(db,
                                     "insert into YV_TRANSACTION (TRANSACTION_CODE, "
                                     "TRANSACTION_DATE_TIME, ACCOUNT_NUMBER, PURCHASE_AMOUNT, "
                                     "BATCH_ID, CARD_HOLDER_NAME, TESSARO_SEQUENCE_NUMBER, "
                                     "RETURN_STATUS) values ('20', datetime(?, 'unixepoch', "
                                     "'localtime'), '4111111111111111', 12.34, '1', ?, ?, '0')",
                                     -1, &s, nullptr));
        for (int i = 0; i < count; ++i) {
            sqlite3_bind_int64(s, 1, first_epoch + i);
            sqlite3_bind_text(s, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            const std::string seq = std::to_string(100000 + i);
            sqlite3_bind_text(s, 3, seq.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string folder_, database_;
    std::vector<std::string> boxes_;
    std::deque<int> answers_;
};

}  // namespace dbtool_test
