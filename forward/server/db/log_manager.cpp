#include "db/log_manager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "db/log_values.h"
#include "db/sql_error_log.h"
#include "txdb/amounts.h"
#include "txdb/tables.h"
#include "record/transaction_record.h"
#include "win32/clock.h"

namespace fwd {
namespace {

// How a column's value is made, in the new row and in the completed row's update.
enum class Form {
    kSkip,        // not written
    kNull,        // NULL
    kText,        // the record's text, cut to the column's width
    kCode,        // the transaction code
    kServerId,    // the configured "TessaroID"
    kPosportId,   // the carrying device's posport id
    kNow,         // the current timestamp
    kRecordTime,  // the record's date and time
    kAmount,      // cents as a decimal
    kIdOrEmpty,   // a batch, group or draft id; 0 as ''
    kState,       // the record state
    kValid,       // 'T': the row counts
};

struct Column {
    const char* name;
    std::size_t width;
    Form insert, update;
    SqlValue::Shown shown = SqlValue::Shown::kWhole;
};

using F = Form;
constexpr auto kLastFour = SqlValue::Shown::kLastFour;
constexpr auto kHidden = SqlValue::Shown::kHidden;

// In table order, as yv::Column numbers them.
const Column kColumns[yv::kColumnCount] = {
    {"TRANSACTION_CODE", 2, F::kCode, F::kSkip},
    {"PRESENTATION_RESPONSE_CODE", 2, F::kNull, F::kText},
    {"SERVER_ID", 3, F::kServerId, F::kSkip},
    {"POSPORT_ID", 3, F::kPosportId, F::kSkip},
    {"AUTHORIZATION_RESPONSE_CODE", 2, F::kNull, F::kText},
    {"APPROVAL_CODE", 6, F::kText, F::kText},
    {"AUTHORIZATION_RESPONSE_MSG", 16, F::kNull, F::kText},
    {"TRANSACTION_DATE_TIME", 0, F::kNow, F::kRecordTime},
    {"MERCHANT_NUMBER", 12, F::kText, F::kText},
    {"STORE_NUMBER", 4, F::kText, F::kText},
    {"ACCOUNT_NUMBER", 28, F::kText, F::kText, kLastFour},
    {"EXPIRATION_DATE", 4, F::kText, F::kText, kHidden},
    {"ACCOUNT_DATA_SOURCE", 1, F::kText, F::kText},
    {"TRANSACTION_TYPE", 2, F::kNull, F::kText},
    {"CARD_TYPE", 4, F::kNull, F::kText},
    {"PURCHASE_AMOUNT", 0, F::kAmount, F::kAmount},
    {"TOTAL_PURCHASE_AMOUNT", 0, F::kAmount, F::kAmount},
    {"BATCH_ID", 4, F::kNull, F::kIdOrEmpty},
    {"GROUP_ID", 4, F::kNull, F::kIdOrEmpty},
    {"MERCHANT_ID_SELECTOR", 3, F::kNull, F::kText},
    {"DRAFT_ID", 6, F::kNull, F::kIdOrEmpty},
    {"ADDRESS_VERIFICATION_FIELD", 29, F::kText, F::kText},
    {"ADDRESS_VERIFICATION_RESULT", 1, F::kText, F::kText},
    {"RETRIEVAL_REFERENCE_NUMBER", 12, F::kText, F::kText},
    {"TRANSACTION_ID", 15, F::kText, F::kText},
    {"VALIDATION_CODE", 4, F::kNull, F::kText},
    {"CARD_HOLDER_NAME", 26, F::kNull, F::kText},
    {"MULTIPLE_CLEARING_SEQ_NUMBER", 2, F::kText, F::kText},
    {"MULTIPLE_CLEARING_SEQ_COUNT", 2, F::kText, F::kText},
    {"NO_SHOW_SPECIAL_PROGRAM", 1, F::kNull, F::kText},
    {"PURCHASE_IDENTIFIER_FORMAT", 1, F::kNull, F::kText},
    {"PURCHASE_IDENTIFIER", 25, F::kText, F::kText},
    {"USER_DEFINED_1", 20, F::kText, F::kSkip},
    {"USER_DEFINED_2", 20, F::kText, F::kSkip},
    {"USER_SEQUENCE_NUMBER", 20, F::kText, F::kSkip},
    {"TESSARO_SEQUENCE_NUMBER", 12, F::kText, F::kSkip},
    {"PARENT_SEQUENCE_NUMBER", 12, F::kText, F::kSkip},
    {"RETURN_STATUS", 4, F::kState, F::kState},
    {"VALID_TRANSACTION", 1, F::kNull, F::kValid},
    {"BAD_DATA_FIELD_NUMBER", 2, F::kNull, F::kSkip},
    {"BAD_DATA_FIELD", 17, F::kNull, F::kSkip},
    {"CARD_HOLDER_ID_CODE", 1, F::kText, F::kText},
    {"AUTHORIZATION_SOURCE_CODE", 1, F::kText, F::kText},
    {"OPTIONAL_AMOUNT", 0, F::kAmount, F::kAmount},
    {"OPTIONAL_AMOUNT_ID", 1, F::kText, F::kText},
    {"SUB_ACCOUNT_NUMBER", 16, F::kText, F::kText, kLastFour},
    {"RETURNED_ACI", 1, F::kNull, F::kText},
    {"REQUESTED_ACI", 1, F::kText, F::kText},
    {"USER_NAME", 31, F::kText, F::kText},
    {"SOURCE_IP_ADDRESS", 15, F::kText, F::kText},
};

constexpr char kInsertNewTransaction[] = "[LOG_MANAGER:InsertNewTransaction]";
constexpr char kUpdateBaseTransactions[] = "[LOG_MANAGER:UpdateBaseTransactions]";
constexpr char kInvalidateParentTransaction[] = "[LOG_MANAGER:InvalidateParentTransaction]";
constexpr char kUpdateTransStatus[] = "[LOG_MANAGER:UpdateTransStatus]";
constexpr char kLogManualAuthorization[] = "[LOG_MANAGER:LogManualAuthorization]";

std::string Decimal(long value) { return std::to_string(value); }

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

SqlValue Now() { return CurrentTimestamp(win32::clock::local_now()); }

// The record's date and time; the placeholder 991231 000000 stands for now.
SqlValue RecordTime(const LoggedTransaction& t) {
    if (t.date == "991231" && t.time == "000000") {
        const auto now = win32::clock::local_now();
        char date[16], time[16];
        std::snprintf(date, sizeof date, "%02d%02d%02d", now.year % 100, now.month, now.day);
        std::snprintf(time, sizeof time, "%02d%02d%02d", now.hour, now.minute, now.second);
        return RecordTimestamp(date, time);
    }
    return RecordTimestamp(t.date, t.time);
}

SqlValue Text(const LoggedTransaction& t, yv::Column column) {
    const Column& c = kColumns[column];
    SqlValue v = SqlValue::Text(t[column].substr(0, c.width));
    v.shown = c.shown;
    return v;
}

SqlValue IdOrEmpty(std::int32_t id) { return SqlValue::Text(id == 0 ? "" : Decimal(id)); }

// Appends the column's value to the statement: bound behind a marker, or as fixed SQL.
void AddValue(LoggedStatement& s, Form form, int column, const LoggedTransaction& t,
              LogApplication& application) {
    const auto bind = [&s](SqlValue v) {
        s.sql += "?";
        s.values.push_back(std::move(v));
    };
    switch (form) {
        case F::kSkip:
            return;
        case F::kNull:
            s.sql += "NULL";
            return;
        case F::kValid:
            s.sql += "'T'";
            return;
        case F::kText:
            return bind(Text(t, static_cast<yv::Column>(column)));
        case F::kCode:
            return bind(SqlValue::Text(Decimal(t.code)));
        case F::kServerId:
            return bind(SqlValue::Text(application.GetTessaroID()));
        case F::kPosportId:
            return bind(SqlValue::Text(Decimal(t.posport_id)));
        case F::kNow:
            return bind(Now());
        case F::kRecordTime:
            return bind(RecordTime(t));
        case F::kAmount:
            return bind(AmountValue(t.text[column]));
        case F::kIdOrEmpty:
            return bind(IdOrEmpty(column == yv::kBatchId   ? t.batch_id
                                  : column == yv::kGroupId ? t.group_id
                                                           : t.draft_id));
        case F::kState:
            return bind(SqlValue::Text(Decimal(t.state)));
    }
}

std::string TrimmedRight(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

}  // namespace

LoggedTransaction LoggedFrom(const CTransactionRecord& record) {
    LoggedTransaction t;
    t.code = record.GetTransactionCode();
    t.state = record.GetState();
    t.posport_id = record.GetPosportId();
    t.batch_id = record.GetBatchID();
    t.group_id = record.GetGroupID();
    t.draft_id = record.GetDraftID();
    t.date = record.GetTransactionDate();
    t.time = record.GetTransactionTime();
    for (std::size_t f = 0; f < kTextFieldCount; ++f) {
        const auto field = static_cast<TextField>(f);
        const std::string_view column = FieldInfo(field).column;
        if (column.empty() || column == kColumns[yv::kTransactionDateTime].name) continue;
        for (int c = 0; c < yv::kColumnCount; ++c)
            if (column == kColumns[c].name) t.text[c] = record.Get(field);
    }
    t[yv::kSourceIpAddress] = record.SourceIPAddress;
    return t;
}

LOG_MANAGER::LOG_MANAGER(LogApplication& application)
    : application_(application),
      failed_(application.FilesFolder()),
      connection_(std::make_unique<CDatabaseConnection>()) {}

LOG_MANAGER::~LOG_MANAGER() { connection_->Disconnect(); }

int LOG_MANAGER::LogonDatabase() {
    const int r =
        connection_->Connect(application_.GetDatasourceName(), application_.GetDatabaseUsername(),
                             application_.GetDatabasePassword());
    if (SqlSucceeded(r)) {
        // Without its tables every row would be refused: no transaction is taken then.
        missing_tables_.clear();
        for (const char* table : {kTransactionTable, kSettlementTable, kMessageTable, kStatusTable}) {
            auto statement = connection_->AllocStatement();
            if (!SqlSucceeded(statement->Execute("select count(*) from " + std::string(table) +
                                                 " where 1 = 0")))
                missing_tables_ += (missing_tables_.empty() ? "" : ", ") + std::string(table);
            connection_->FreeStatement(std::move(statement));
        }
        if (!missing_tables_.empty()) {
            connection_->Disconnect();
            application_.LogEvent(kEventLoginFailed, kEventError,
                                  {"The database lacks the tables " + missing_tables_ +
                                   ". Please create them and restart Tessaro."},
                                  {});
            return 4;
        }
        connected_ = 1;
        StartReplay();
        return 0;
    }
    std::string state, message;
    std::int32_t native = 0;
    connection_->GetConnectionError(state, native, message);
    int result = 3;
    std::string reason;
    if (state == "IM002") {
        result = 1;
        reason =
            "Tessaro is configured with an invalid datasource. Please configure and restart "
            "Tessaro.";
    } else if (state == "28000") {
        result = 2;
        reason = "Invalid user name/password. Please configure and restart Tessaro.";
    } else {
        reason = "Error During Logon: " + message;
    }
    application_.LogEvent(kEventLoginFailed, kEventError, {reason}, {});
    return result;
}

int LOG_MANAGER::LogTransaction(const LoggedTransaction& t, bool completed) {
    const auto one_of = [&t](std::initializer_list<int> codes) {
        return std::find(codes.begin(), codes.end(), t.code) != codes.end();
    };
    // A completion that left the record new (demonstration 23 and 45) has its row already.
    if (t.state == 1 && completed && one_of({10, 13, 20, 23, 25, 26, 45}))
        return UpdateBaseTransactions(t);
    if (t.state == 1) {
        if (one_of({10, 13, 20, 23, 25, 26, 45})) return InsertNewTransaction(t);
        return t.code == 10000 ? LogManualAuthorization(t) : -2;
    }
    if (t.state == 0) {
        if (one_of({10, 20, 25, 26, 45})) return UpdateBaseTransactions(t);
        if (!one_of({13, 23})) return -2;
        const int r = UpdateBaseTransactions(t);
        InvalidateParentTransaction(t);
        return r;
    }
    return t.state == 6 || t.state == 7 || t.state == 8 ? UpdateTransStatus(t) : -2;
}

int LOG_MANAGER::LogTransaction(const CTransactionRecord& record, bool completed) {
    return LogTransaction(LoggedFrom(record), completed);
}

int LOG_MANAGER::InsertNewTransaction(const LoggedTransaction& t) {
    LoggedStatement s{"insert into YV_TRANSACTION values ( ", {}};
    for (int column = 0; column < yv::kColumnCount; ++column) {
        if (column > 0) s.sql += ", ";
        AddValue(s, kColumns[column].insert, column, t, application_);
    }
    s.sql += ") ";
    return ExecuteLogged(s, kInsertNewTransaction);
}

int LOG_MANAGER::UpdateBaseTransactions(const LoggedTransaction& t) {
    LoggedStatement s{"update YV_TRANSACTION set ", {}};
    bool first = true;
    for (int column = 0; column < yv::kColumnCount; ++column) {
        const Form form = kColumns[column].update;
        if (form == F::kSkip) continue;
        if (!first) s.sql += ", ";
        first = false;
        s.sql += kColumns[column].name;
        s.sql += " = ";
        AddValue(s, form, column, t, application_);
    }
    s.sql += " where TESSARO_SEQUENCE_NUMBER = ?";
    s.values.push_back(Text(t, yv::kTessaroSequenceNumber));
    return ExecuteLogged(s, kUpdateBaseTransactions);
}

void LOG_MANAGER::InvalidateParentTransaction(const LoggedTransaction& t) {
    const std::string& code = t[yv::kAuthorizationResponseCode];
    if ((code != "00" && code != "85") || t[yv::kParentSequenceNumber].empty()) return;
    ExecuteLogged({"update YV_TRANSACTION set VALID_TRANSACTION = 'F' "
                   "where TESSARO_SEQUENCE_NUMBER = ?",
                   {Text(t, yv::kParentSequenceNumber)}},
                  kInvalidateParentTransaction);
}

int LOG_MANAGER::UpdateTransStatus(const LoggedTransaction& t) {
    return ExecuteLogged(
        {"update YV_TRANSACTION set RETURN_STATUS = ?, TRANSACTION_DATE_TIME = ? "
         "where TESSARO_SEQUENCE_NUMBER = ?",
         {SqlValue::Text(Decimal(t.state)), RecordTime(t), Text(t, yv::kTessaroSequenceNumber)}},
        kUpdateTransStatus);
}

int LOG_MANAGER::LogManualAuthorization(const LoggedTransaction& t) {
    if (t[yv::kParentSequenceNumber].empty() || t[yv::kApprovalCode].empty()) return 0;
    return ExecuteLogged({"update YV_TRANSACTION set APPROVAL_CODE = ?, "
                          "AUTHORIZATION_RESPONSE_MSG = '  MANUAL AUTH' "
                          "where TESSARO_SEQUENCE_NUMBER = ?",
                          {Text(t, yv::kApprovalCode), Text(t, yv::kParentSequenceNumber)}},
                         kLogManualAuthorization);
}

bool LOG_MANAGER::LookupTransaction(CTransactionRecord& record, std::string_view sequence) {
    auto statement = connection_->AllocStatement();
    const LoggedStatement s{"select * from YV_TRANSACTION where TESSARO_SEQUENCE_NUMBER = ?",
                            {SqlValue::Text(std::string(sequence))}};
    const int r = statement->Execute(s.sql, s.values);
    if (!SqlSucceeded(r)) {
        // A query changes nothing: it is never kept for the replay.
        if (r == kSqlNotConnected) LoseConnection();
        connection_->FreeStatement(std::move(statement));
        return false;
    }
    if (!SqlSucceeded(statement->Fetch())) {
        connection_->FreeStatement(std::move(statement));
        record.Put(TextField::PresentationResponseCode, "XA");
        return false;
    }
    std::array<std::string, yv::kColumnCount> row;
    for (int c = 0; c < yv::kColumnCount; ++c) statement->GetText(row[c], c + 1);
    for (int c : {yv::kPurchaseAmount, yv::kTotalPurchaseAmount, yv::kOptionalAmount})
        if (!row[c].empty()) row[c] = DecimalToCents(row[c]);
    for (std::size_t f = 0; f < kTextFieldCount; ++f) {
        const auto field = static_cast<TextField>(f);
        const std::string_view column = FieldInfo(field).column;
        if (column.empty() || column == kColumns[yv::kTransactionDateTime].name) continue;
        for (int c = 0; c < yv::kColumnCount; ++c)
            if (column == kColumns[c].name) record.Put(field, row[c]);
    }
    const std::string& stamp = row[yv::kTransactionDateTime];  // YYYY-MM-DD HH:MM:SS
    if (stamp.size() >= 19) {
        record.Put(TextField::TransactionDate, stamp.substr(2, 2) + stamp.substr(5, 2) + stamp.substr(8, 2));
        record.Put(TextField::TransactionTime,
                   stamp.substr(11, 2) + stamp.substr(14, 2) + stamp.substr(17, 2));
    }
    record.SetBatchID(std::atoi(row[yv::kBatchId].c_str()));
    record.SetGroupID(std::atoi(row[yv::kGroupId].c_str()));
    record.SetDraftID(std::atoi(row[yv::kDraftId].c_str()));
    record.SourceIPAddress = row[yv::kSourceIpAddress];
    const bool several = SqlSucceeded(statement->Fetch());
    connection_->FreeStatement(std::move(statement));
    if (several) record.Put(TextField::PresentationResponseCode, "XB");
    return !several;
}

void LOG_MANAGER::LogMessage(std::uint32_t id, std::string_view location, int type,
                             const std::vector<std::string>& strings, std::string_view raw) {
    application_.LogEvent(id, type, strings, raw);
    if (type == kEventInformation && application_.GetTraceValue() != 1) return;
    const std::string server = application_.GetTessaroID();
    const LoggedStatement s{"insert into MESSAGE values ( ?, ?, ?, ?, ?) ",
                            {AllDigits(server) ? SqlValue::Number(server) : SqlValue::Null(), Now(),
                             SqlValue::Text(MessageCode(id, type)),
                             SqlValue::Text(TrimmedRight(FormatEventText(id, strings))),
                             SqlValue::Text(std::string(location))}};
    if (replaying_) {
        SaveFailedStatement(s);
        return;
    }
    auto statement = connection_->AllocStatement();
    const int r = statement->Execute(s.sql, s.values);
    if (r == kSqlNotConnected) HandleDatabaseDisconnect(s);
    if (!SqlSucceeded(r)) LogSQLError(*statement, s);
    connection_->FreeStatement(std::move(statement));
}

bool LOG_MANAGER::SaveFailedStatement(const LoggedStatement& statement) {
    if (failed_.Append(statement)) {
        if (replaying_) pending_.push_back(statement);
        return true;
    }
    application_.LogEvent(kEventStoreStatement, kEventError,
                          {StoreFailureReason(failed_.Error(), failed_.LogPath())}, {});
    return false;
}

bool LOG_MANAGER::HandleDatabaseDisconnect(const LoggedStatement& statement) {
    const bool kept = SaveFailedStatement(statement);
    LoseConnection();
    return kept;
}

void LOG_MANAGER::LoseConnection() {
    if (connected_ == 0) return;
    connected_ = 0;
    replaying_ = false;
    LogMessage(kEventDatabaseLost, "LOG_MANAGER::HandleDatabaseDisconnect", kEventError);
    application_.ReconnectLater();
}

void LOG_MANAGER::ReconnectDatabase() {
    if (connected_ == 1) return;
    if (LogonDatabase() != 0) application_.ReconnectLater();
}

void LOG_MANAGER::StartReplay() {
    replaying_ = false;
    pending_.clear();
    next_ = 0;
    if (!failed_.Exists()) return;
    bool torn = false, unreadable = false;
    pending_ = failed_.Pending(torn, unreadable);
    replayed_ = failed_.Replayed();
    if (torn || unreadable)
        application_.LogEvent(kEventRestoreStatements, kEventError,
                              {RestoreFailureReason(failed_.Error(), failed_.LogPath())}, {});
    replaying_ = true;
    if (pending_.empty()) {
        replaying_ = false;
        failed_.Finish();
    }
}

bool LOG_MANAGER::AlreadyStored(const LoggedStatement& s) {
    std::string query;
    std::vector<SqlValue> values;
    if (s.sql.starts_with("insert into YV_TRANSACTION")) {
        // Some columns are written as literals: the sequence number's value is the one of the
        // markers before its column.
        std::size_t column = 0, marker = 0, at = s.sql.find('(');
        bool found = false;
        while (at != std::string::npos && at + 1 < s.sql.size()) {
            const std::size_t end = s.sql.find(',', at + 1);
            const std::string_view item = std::string_view(s.sql).substr(
                at + 1, (end == std::string::npos ? s.sql.size() : end) - at - 1);
            const bool is_marker = item.find('?') != std::string_view::npos;
            if (column == yv::kTessaroSequenceNumber) {
                found = is_marker;
                break;
            }
            marker += is_marker;
            ++column;
            at = end;
        }
        if (!found || marker >= s.values.size()) return false;
        query = "select count(*) from YV_TRANSACTION where TESSARO_SEQUENCE_NUMBER = ?";
        values = {s.values[marker]};
    } else if (s.sql.starts_with("insert into MESSAGE") && s.values.size() == 5) {
        query =
            "select count(*) from MESSAGE where DATE_TIME = ? and CODE = ? and MESSAGE = ? and "
            "LOCATION = ?";
        values.assign(s.values.begin() + 1, s.values.end());
    } else if (s.sql.starts_with("insert into SETTLEMENT") && s.values.size() == 10) {
        // A settlement's row is the same row when every value it was given matches.
        static constexpr const char* kSettlementColumns[] = {
            "SERVER_ID",    "POSPORT_ID",        "BATCH_ID",          "RESPONSE_CODE",
            "OPEN_DATE_TIME", "MERCHANT_NUM",    "CDC_BATCH_ID",      "CDC_RESPONSE_CODE",
            "CDC_RESPONSE_MESSAGE", "SETTLE_DATE_TIME"};
        query = "select count(*) from SETTLEMENT where ";
        for (std::size_t i = 0; i < s.values.size(); ++i) {
            if (i > 0) query += " and ";
            query += kSettlementColumns[i];
            if (s.values[i].kind == SqlValue::Kind::kNull) {
                query += " is null";
            } else {
                query += " = ?";
                values.push_back(s.values[i]);
            }
        }
    } else {
        return false;
    }
    auto statement = connection_->AllocStatement();
    std::string count;
    const bool found = SqlSucceeded(statement->Execute(query, values)) &&
                       SqlSucceeded(statement->Fetch()) &&
                       SqlSucceeded(statement->GetText(count, 1)) && std::atol(count.c_str()) > 0;
    connection_->FreeStatement(std::move(statement));
    return found;
}

void LOG_MANAGER::ReplayStep() {
    if (!replaying_) return;
    if (next_ < pending_.size()) {
        const LoggedStatement s = pending_[next_];
        if (!AlreadyStored(s)) {
            auto statement = connection_->AllocStatement();
            const int r = statement->Execute(s.sql, s.values);
            if (!SqlSucceeded(r)) {
                // The statement and those after it wait in the file for the next log-on.
                replaying_ = false;
                if (r != kSqlNotConnected) LogSQLError(*statement, s, true);
                // A connection lost under the replay is no refused line.
                if (r == kSqlNotConnected || connection_->IsDead())
                    LoseConnection();
                else
                    LogMessage(kEventReloadStatements, "[LOG_MANAGER::InsertFailedSQLStmtToDB]",
                               kEventError);
                connection_->FreeStatement(std::move(statement));
                return;
            }
            connection_->FreeStatement(std::move(statement));
        }
        ++next_;
        ++replayed_;
        if (!failed_.SetReplayed(replayed_))
            application_.LogEvent(kEventRestoreStatements, kEventError,
                                  {RestoreFailureReason(failed_.Error(), failed_.LogPath())}, {});
    }
    if (next_ >= pending_.size()) {
        replaying_ = false;
        failed_.Finish();
    }
}

void LOG_MANAGER::LogSQLError(CStatement& statement, const LoggedStatement& text, bool kept) {
    std::string state, message;
    std::int32_t native = 0;
    statement.GetError(state, native, message);
    if (message.size() > 256) message.resize(256);
    AppendSqlErrorLog(application_.FilesFolder() + "tessaro.log",
                      SqlErrorEntry(win32::clock::local_now(), state, message,
                                    ShownStatement(text.sql, text.values)));
    if (state == "08S01" || connection_->DriverSaysDead()) {
        connection_->MarkDead();
        if (kept)
            LoseConnection();
        else
            HandleDatabaseDisconnect(text);
    }
}

int LOG_MANAGER::LogSettlement(const SettlementValues& b) {
    const auto cut = [](const std::string& text, std::size_t width) {
        return SqlValue::Text(text.substr(0, width));
    };
    return ExecuteLogged(
        {"insert into SETTLEMENT values ( ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, NULL) ",
         {SqlValue::Text(application_.GetTessaroID()), SqlValue::Text(Decimal(b.posport_id)),
          SqlValue::Text(Decimal(b.batch_id)), cut(b.response_code, 2),
          RecordTimestamp(b.open_date, b.open_time), cut(b.merchant_number, 12),
          cut(b.cdc_batch_id, 3), cut(b.cdc_response_code, 2), cut(b.cdc_response_message, 30),
          RecordTimestamp(b.settle_date, b.settle_time)}},
        "[LOG_MANAGER:LogSettlement]");
}

int LOG_MANAGER::LogBadTransaction(std::int32_t batch_id, std::int32_t group_id,
                                   std::int32_t draft_id, std::string_view field_number,
                                   std::string_view field_text) {
    return ExecuteLogged({"update YV_TRANSACTION set VALID_TRANSACTION = 'B', "
                          "BAD_DATA_FIELD_NUMBER = ?, BAD_DATA_FIELD = ? "
                          "where BATCH_ID = ? and GROUP_ID = ? and DRAFT_ID = ?",
                          {SqlValue::Text(std::string(field_number.substr(0, 2))),
                           SqlValue::Text(std::string(field_text.substr(0, 17))),
                           SqlValue::Text(Decimal(batch_id)), SqlValue::Text(Decimal(group_id)),
                           SqlValue::Text(Decimal(draft_id))}},
                         "[LOG_MANAGER:LogBadTransaction]");
}

std::int32_t LOG_MANAGER::GetDBAgeParam() { return ReadStatus("OLDEST_TRANSACTION", "GetDBAgeParam"); }
std::int32_t LOG_MANAGER::GetDBVolumeParam() {
    return ReadStatus("TOTAL_TRANSACTIONS", "GetDBVolumeParam");
}

std::int32_t LOG_MANAGER::ReadStatus(std::string_view column, std::string_view operation) {
    const LoggedStatement s{"select " + std::string(column) + " from DB_STATUS", {}};
    auto statement = connection_->AllocStatement();
    std::string text;
    const char* step = "Execute";
    int r = statement->Execute(s.sql);
    if (SqlSucceeded(r)) {
        step = "FetchNextRow";
        r = statement->Fetch();
    }
    if (SqlSucceeded(r)) {
        step = "GetResultColumn";
        r = statement->GetData(1, text, 10);
    }
    if (!SqlSucceeded(r)) {
        if (r == kSqlNotConnected) LoseConnection();
        LogSQLError(*statement, s);
        connection_->FreeStatement(std::move(statement));
        LogMessage(kEventDatabaseSize,
                   "[LOG_MANAGER:" + std::string(operation) + ":" + step + "]", kEventError);
        return -1;
    }
    connection_->FreeStatement(std::move(statement));
    return static_cast<std::int32_t>(std::atol(text.c_str()));
}

int LOG_MANAGER::ExecuteLogged(const LoggedStatement& s, std::string_view location) {
    if (replaying_) return SaveFailedStatement(s) ? kSqlSuccess : kLogNotKept;
    auto statement = connection_->AllocStatement();
    int r = statement->Execute(s.sql, s.values);
    if (!SqlSucceeded(r)) {
        bool kept = false;
        if (r == kSqlNotConnected) {
            kept = HandleDatabaseDisconnect(s);
            LogSQLError(*statement, s, true);
        } else {
            // A link the driver reports lost is no refused statement. A refused row (a full
            // disk, a table gone) counts as a lost database all the same: the statement is kept
            // for the replay and the rows after it queue behind it, so that nothing is answered
            // that is neither written nor kept.
            LogSQLError(*statement, s, true);
            if (!connection_->IsDead()) {
                LogMessage(kEventSqlExecute, location, kEventError);
                connection_->MarkDead();
            }
            kept = HandleDatabaseDisconnect(s);
        }
        r = kept ? kSqlNotConnected : kLogNotKept;
    }
    connection_->FreeStatement(std::move(statement));
    return r;
}

}  // namespace fwd
