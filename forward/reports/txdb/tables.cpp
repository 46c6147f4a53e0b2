#include "txdb/tables.h"

#include <cctype>
#include <cstdio>

#include "common/odbc_connection.h"

namespace fwd {

const char* const kTransactionColumnsHead =
    "TRANSACTION_CODE SQL_VARCHAR(2):PRESENTATION_RESPONSE_CODE SQL_VARCHAR(2):"
    "SERVER_ID SQL_VARCHAR(3):POSPORT_ID SQL_VARCHAR(3):AUTHORIZATION_RESPONSE_CODE "
    "SQL_VARCHAR(2):APPROVAL_CODE SQL_VARCHAR(6):AUTHORIZATION_RESPONSE_MSG SQL_VARCHAR(16):"
    "TRANSACTION_DATE_TIME SQL_TIMESTAMP:MERCHANT_NUMBER SQL_VARCHAR(12):"
    "STORE_NUMBER SQL_VARCHAR(4):ACCOUNT_NUMBER SQL_VARCHAR(28):EXPIRATION_DATE SQL_VARCHAR(4):"
    "ACCOUNT_DATA_SOURCE SQL_VARCHAR(1):TRANSACTION_TYPE SQL_VARCHAR(2):CARD_TYPE SQL_VARCHAR(4):"
    "PURCHASE_AMOUNT SQL_DECIMAL(12,2):TOTAL_PURCHASE_AMOUNT SQL_DECIMAL(12,2):"
    "BATCH_ID SQL_VARCHAR(4):GROUP_ID SQL_VARCHAR(4):MERCHANT_ID_SELECTOR SQL_VARCHAR(3):"
    "DRAFT_ID SQL_VARCHAR(6):ADDRESS_VERIFICATION_FIELD SQL_VARCHAR(29):"
    "ADDRESS_VERIFICATION_RESULT SQL_VARCHAR(1):RETRIEVAL_REFERENCE_NUMBER SQL_VARCHAR(12):"
    "TRANSACTION_ID SQL_VARCHAR(15):VALIDATION_CODE SQL_VARCHAR(4):"
    "CARD_HOLDER_NAME SQL_VARCHAR(26):MULTIPLE_CLEARING_SEQ_NUMBER SQL_VARCHAR(2):"
    "MULTIPLE_CLEARING_SEQ_COUNT SQL_VARCHAR(2):";
const char* const kTransactionColumnsTail =
    "NO_SHOW_SPECIAL_PROGRAM SQL_VARCHAR(1):PURCHASE_IDENTIFIER_FORMAT SQL_VARCHAR(1):"
    "PURCHASE_IDENTIFIER SQL_VARCHAR(25):USER_DEFINED_1 SQL_VARCHAR(20):"
    "USER_DEFINED_2 SQL_VARCHAR(20):USER_SEQUENCE_NUMBER SQL_VARCHAR(20):"
    "TESSARO_SEQUENCE_NUMBER SQL_VARCHAR(12):PARENT_SEQUENCE_NUMBER SQL_VARCHAR(12):"
    "RETURN_STATUS SQL_VARCHAR(4):VALID_TRANSACTION SQL_VARCHAR(1):"
    "BAD_DATA_FIELD_NUMBER SQL_VARCHAR(2):BAD_DATA_FIELD SQL_VARCHAR(17):"
    " CARD_HOLDER_ID_CODE SQL_VARCHAR(1): AUTHORIZATION_SOURCE_CODE SQL_VARCHAR(1):"
    " OPTIONAL_AMOUNT SQL_DECIMAL(12,2): OPTIONAL_AMOUNT_ID SQL_VARCHAR(1):"
    " SUB_ACCOUNT_NUMBER SQL_VARCHAR(16): RETURNED_ACI SQL_VARCHAR(1):"
    " REQUESTED_ACI SQL_VARCHAR(1): USER_NAME SQL_VARCHAR(31): SOURCE_IP_ADDRESS SQL_VARCHAR(15)";
const char* const kSettlementColumns =
    "SERVER_ID SQL_VARCHAR(3):POSPORT_ID SQL_VARCHAR(3):BATCH_ID SQL_VARCHAR(4):"
    "RESPONSE_CODE SQL_VARCHAR(2):OPEN_DATE_TIME SQL_TIMESTAMP:MERCHANT_NUM SQL_VARCHAR(12):"
    "CDC_BATCH_ID SQL_VARCHAR(3):CDC_RESPONSE_CODE SQL_VARCHAR(2):"
    "CDC_RESPONSE_MESSAGE SQL_VARCHAR(30):SETTLE_DATE_TIME SQL_TIMESTAMP:SUMMARIZED SQL_VARCHAR(1)";
const char* const kMessageColumns =
    "SERVER_ID SQL_DECIMAL(3):DATE_TIME SQL_TIMESTAMP:CODE SQL_VARCHAR(5):"
    "MESSAGE SQL_VARCHAR(200):LOCATION SQL_VARCHAR(80)";
const char* const kStatusColumns = "TOTAL_TRANSACTIONS SQL_DECIMAL(8): OLDEST_TRANSACTION SQL_DECIMAL(8)";

std::string TransactionColumns() {
    return std::string(kTransactionColumnsHead) + kTransactionColumnsTail;
}

const char* const kTransactionTable = "YV_TRANSACTION";
const char* const kSettlementTable = "SETTLEMENT";
const char* const kMessageTable = "MESSAGE";
const char* const kStatusTable = "DB_STATUS";
const char* const kIndexStatements[3] = {
    "CREATE INDEX I_BATCHGROUP_TRANSACTION ON YV_TRANSACTION (BATCH_ID, GROUP_ID, DRAFT_ID)",
    "CREATE INDEX I_SEQNUMBER_TRANSACTION ON YV_TRANSACTION (TESSARO_SEQUENCE_NUMBER)",
    "CREATE INDEX I_SETTLEMENT ON SETTLEMENT (BATCH_ID)",
};
const char* const kInitialStatusInsert = "insert into DB_STATUS values ( 0, 0 )";

std::string TimestampText(int year, int month, int day, int hour, int minute, int second) {
    char text[64];
    std::snprintf(text, sizeof text, "%d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                  second);
    return text;
}

bool IsTimestampText(std::string_view text) {
    static constexpr std::string_view kPicture = "dddd-dd-dd dd:dd:dd";
    if (text.size() < kPicture.size()) return false;
    for (std::size_t i = 0; i < kPicture.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (kPicture[i] == 'd' ? !digit : text[i] != kPicture[i]) return false;
    }
    const std::string_view fraction = text.substr(kPicture.size());
    if (fraction.empty()) return true;
    if (fraction.size() < 2 || fraction[0] != '.') return false;
    for (char c : fraction.substr(1))
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string TimestampLiteral(std::string_view text) {
    return "{ts '" + std::string(text) + "'}";
}

std::string DateRangeCondition(std::string_view column, std::string_view start,
                               std::string_view end) {
    if ((!start.empty() && !IsTimestampText(start)) || (!end.empty() && !IsTimestampText(end)))
        return "1 = 0 ";
    std::string condition;
    if (!start.empty())
        condition += std::string(column) + " >= " + TimestampLiteral(start) + " ";
    if (!end.empty()) {
        if (!condition.empty()) condition += "and ";
        condition += std::string(column) + " <= " + TimestampLiteral(end) + " ";
    }
    return condition;
}

bool CreateTessaroTables(CODBCConnection& connection, const std::function<void()>& step) {
    bool ok = true;
    const auto after = [&](bool step_ok) {
        ok = ok && step_ok;
        if (step) step();
    };
    const std::string transaction_columns = TransactionColumns();
    const std::pair<const char*, const char*> tables[] = {
        {kTransactionTable, transaction_columns.c_str()},
        {kSettlementTable, kSettlementColumns},
        {kMessageTable, kMessageColumns},
        {kStatusTable, kStatusColumns},
    };
    for (const auto& [name, columns] : tables) {
        const int r = connection.CreateTable(name, columns);
        after(r == 0 || r == 1);
    }
    const auto run = [&](const char* sql) {
        auto statement = connection.NewStatement();
        if (!statement) return false;
        const int r = statement->Execute(sql);
        if (r == 0 || r == 1) return true;
        statement->ShowError();
        return false;
    };
    after(run(kInitialStatusInsert));
    for (const char* index : kIndexStatements) after(run(index));
    return ok;
}

}  // namespace fwd
