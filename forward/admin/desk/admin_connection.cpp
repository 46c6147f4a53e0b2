#include "admin_connection.h"

namespace fwd {

namespace {

constexpr std::uint8_t kLogoff = 21;
constexpr std::int32_t kProtocolVersion = 0;
constexpr std::uint8_t kPasswordLogon = 0;

constexpr AdminClientField kFields[] = {
#define ZOV_ADMIN_ROW(name, id, type, scope, settable) \
    {id, AdminValueType::type, AdminScope::scope, settable},
    ZOV_ADMIN_CLIENT_FIELDS(ZOV_ADMIN_ROW)
#undef ZOV_ADMIN_ROW
};

// Set and get request kinds of each scope.
constexpr std::uint8_t kSetKind[] = {2, 4, 6, 23};
constexpr std::uint8_t kGetKind[] = {3, 5, 7, 24};

}  // namespace

const AdminClientField* FindAdminClientField(std::uint8_t id) {
    for (const AdminClientField& field : kFields)
        if (field.id == id) return &field;
    return nullptr;
}

void CAdminConnection::BeginRequest(std::uint8_t kind) {
    Clear();
    PutByte(kind);
}

int CAdminConnection::Transact(int put_result) {
    // Send appends the closing byte only while it fits: a full buffer would go out without it.
    if (put_result != kAdminSuccess || Buffered().size() >= kAdminSendBufferSize)
        return kAdminBufferFull;
    if (Send() != kAdminSuccess) throw AdminConnectionLost{kAdminSendFailed};
    return ReadStatus();
}

int CAdminConnection::ReadStatus() {
    if (Receive() != kAdminSuccess) throw AdminConnectionLost{kAdminReceiveFailed};
    cursor_ = 0;
    status_ = ReadInt();
    return status_;
}

void CAdminConnection::ShortReply() {
    // A reply that ends inside its values cannot be trusted for the next request either.
    Close();
    throw AdminConnectionLost{kAdminReceiveFailed};
}

std::int32_t CAdminConnection::ReadInt() {
    AdminBodyReader reader(Received(), cursor_);
    const auto value = reader.Int();
    if (!value) ShortReply();
    cursor_ = reader.position();
    return *value;
}

std::uint8_t CAdminConnection::ReadByte() {
    AdminBodyReader reader(Received(), cursor_);
    const auto value = reader.Byte();
    if (!value) ShortReply();
    cursor_ = reader.position();
    return *value;
}

std::string CAdminConnection::ReadText() {
    AdminBodyReader reader(Received(), cursor_);
    auto value = reader.String();
    if (!value) ShortReply();
    cursor_ = reader.position();
    return std::move(*value);
}

int CAdminConnection::Logon(std::string_view user, std::string_view password) {
    Clear();
    int put = PutInt(kProtocolVersion);
    put |= PutByte(kPasswordLogon);
    put |= PutString(user);
    put |= PutString(password);
    return Transact(put);
}

int CAdminConnection::Logoff() { return PlainRequest(kLogoff); }

int CAdminConnection::PlainRequest(std::uint8_t kind) {
    BeginRequest(kind);
    return Transact(kAdminSuccess);
}

int CAdminConnection::IndexRequest(std::uint8_t kind, std::int32_t index) {
    BeginRequest(kind);
    return Transact(PutInt(index));
}

int CAdminConnection::IntRequest(std::uint8_t kind, std::int32_t& value) {
    BeginRequest(kind);
    const int status = Transact(kAdminSuccess);
    if (status == kAdminSuccess) value = ReadInt();
    return status;
}

int CAdminConnection::GetLocalGroupName(std::int32_t n, std::string& name) {
    BeginRequest(29);
    const int status = Transact(PutInt(n));
    if (status == kAdminSuccess) name = ReadText();
    return status;
}

int CAdminConnection::GetDataSourceList(std::string& list) {
    BeginRequest(20);
    const int status = Transact(kAdminSuccess);
    if (status == kAdminSuccess) list = ReadText();
    return status;
}

int CAdminConnection::BeginField(const AdminClientField& field, std::int32_t index, bool set) {
    const auto scope = static_cast<std::size_t>(field.scope);
    BeginRequest(set ? kSetKind[scope] : kGetKind[scope]);
    int put = kAdminSuccess;
    if (field.scope != AdminScope::kServer) put |= PutInt(index);
    put |= PutByte(field.id);
    return put;
}

int CAdminConnection::GetFieldValue(std::uint8_t id, std::int32_t index, AdminValueType want,
                                    std::int32_t* number, std::string* text) {
    const AdminClientField* field = FindAdminClientField(id);
    if (!field || (field->type == AdminValueType::kText) != (want == AdminValueType::kText))
        return kAdminBadField;
    const int status = Transact(BeginField(*field, index, false));
    if (status != kAdminSuccess) return status;
    if (ReadByte() != id) return kAdminBadField;
    switch (field->type) {
        case AdminValueType::kInt:
            *number = ReadInt();
            break;
        case AdminValueType::kByte:
            *number = static_cast<std::int8_t>(ReadByte());
            break;
        case AdminValueType::kText:
            *text = ReadText();
            break;
    }
    return kAdminSuccess;
}

int CAdminConnection::GetField(std::uint8_t id, std::int32_t index, std::int32_t& value) {
    return GetFieldValue(id, index, AdminValueType::kInt, &value, nullptr);
}

int CAdminConnection::GetField(std::uint8_t id, std::int32_t index, std::string& value) {
    return GetFieldValue(id, index, AdminValueType::kText, nullptr, &value);
}

int CAdminConnection::SetField(std::uint8_t id, std::int32_t index, std::int32_t value) {
    const AdminClientField* field = FindAdminClientField(id);
    if (!field || !field->settable || field->type == AdminValueType::kText) return kAdminBadField;
    int put = BeginField(*field, index, true);
    put |= field->type == AdminValueType::kInt ? PutInt(value)
                                               : PutByte(static_cast<std::uint8_t>(value));
    return Transact(put);
}

int CAdminConnection::SetField(std::uint8_t id, std::int32_t index, std::string_view value) {
    const AdminClientField* field = FindAdminClientField(id);
    if (!field || !field->settable || field->type != AdminValueType::kText) return kAdminBadField;
    int put = BeginField(*field, index, true);
    put |= PutString(value);
    return Transact(put);
}

}  // namespace fwd
