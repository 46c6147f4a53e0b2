#include "admin/admin_session.h"

#include "admin/admin_fields.h"

namespace fwd {

namespace {

constexpr std::size_t kShortestHello = 6;

// Request kinds.
enum : std::uint8_t {
    kSetFields = 2,
    kGetFields = 3,
    kSetStore = 4,
    kGetStore = 5,
    kSetPosport = 6,
    kGetPosport = 7,
    kAccept = 8,
    kRefuse = 9,
    kSettleAll = 10,
    kSettleLost = 11,
    kStoreCount = 12,
    kAddStore = 13,
    kPosportCount = 14,
    kAddPosport = 15,
    kDeleteStore = 17,
    kDeletePosport = 18,
    kDataSources = 20,
    kEndSession = 21,
    kRestart = 22,
    kSetGroup = 23,
    kGetGroup = 24,
    kGroupCount = 25,
    kAddGroup = 26,
    kDeleteGroup = 27,
    kEnumerateGroups = 28,
    kLocalGroupName = 29,
    kReloadGroups = 30,
};

}  // namespace

CAdminSession::CAdminSession(AdminServer& server, CSessionTable& sessions)
    : server_(server), sessions_(sessions) {}

void CAdminSession::Close() {
    CAdminMessage::Close();
    state_ = 0;
}

int CAdminSession::Run(CStreamSocket* connection) {
    state_ = 1;
    connection_ = connection;
    // A connection that never says hello gives its place up to the next administrator.
    if (connection) connection->SetTimeout(config_.GetIntervals().pre_logon_timeout_ms);
    const int hello = HandleHello();
    if (connection) connection->SetTimeout(-1);
    if (hello != kAdminSuccess) return hello;
    state_ = 2;
    while (state_ != 0) {
        if (Receive() != kAdminSuccess) return kAdminReceiveFailed;
        Dispatch();
    }
    return kAdminSuccess;
}

int CAdminSession::HandleHello() {
    if (Receive() != kAdminSuccess) return kAdminReceiveFailed;
    std::int32_t status = kAdminSuccess;
    AdminBodyReader body(Received());
    if (Received().size() < kShortestHello) {
        status = kAdminBadHello;
    } else if (*body.Int() != kAdminProtocolVersion) {
        status = kAdminBadVersion;
    } else if (const std::uint8_t type = *body.Byte(); type == 0 || type == 1) {
        const auto user = body.String();
        const auto password = user ? body.String() : std::nullopt;
        status = password ? sessions_.AdministratorLogon(*user, *password) : kAdminBadHello;
    } else {
        status = kAdminBadLogonType;
    }
    Clear();
    PutInt(status);
    Send();
    if (status != kAdminSuccess) Close();
    return status;
}

int CAdminSession::Reply(std::int32_t status) {
    Clear();
    PutInt(status);
    Send();
    return status;
}

int CAdminSession::ReplyInt(std::int32_t value) {
    Clear();
    PutInt(kAdminSuccess);
    PutInt(value);
    Send();
    return kAdminSuccess;
}

void CAdminSession::Dispatch() {
    Clear();
    store_ = -1;
    posport_ = -1;
    AdminBodyReader body(Received());
    const auto kind = body.Byte();
    if (!kind) {
        Reply(kAdminBadKind);
        return;
    }
    switch (*kind) {
        case kSetFields:
            SetFields(body);
            break;
        case kGetFields:
            GetFields(body);
            break;
        case kSetStore:
        case kGetStore:
        case kSetPosport:
        case kGetPosport:
        case kSetGroup:
        case kGetGroup:
            Select(body, *kind);
            break;
        case kAccept:
            server_.AcceptTransactions();
            Reply(kAdminSuccess);
            break;
        case kRefuse:
            server_.RefuseTransactions();
            Reply(kAdminSuccess);
            break;
        case kSettleAll:
            server_.SettleAll();
            Reply(kAdminSuccess);
            break;
        case kSettleLost:
            server_.SettleLostBatches();
            Reply(kAdminSuccess);
            break;
        case kStoreCount:
            ReplyInt(static_cast<std::int32_t>(config_.GetStoreCount()));
            break;
        case kAddStore:
            ReplyInt(static_cast<std::int32_t>(config_.AddStore()));
            break;
        case kPosportCount:
            ReplyInt(static_cast<std::int32_t>(config_.GetPosportCount()));
            break;
        case kAddPosport:
            ReplyInt(static_cast<std::int32_t>(config_.AddPosport()));
            break;
        case kGroupCount:
            ReplyInt(static_cast<std::int32_t>(config_.GetGroupCount()));
            break;
        case kAddGroup:
            ReplyInt(static_cast<std::int32_t>(config_.AddGroup()));
            break;
        case kDeleteStore:
        case kDeletePosport:
        case kDeleteGroup:
            Invalidate(body, *kind);
            break;
        case kDataSources: {
            std::string names;
            if (!server_.ListDataSources(names)) {
                Reply(kAdminNoDataSources);
                break;
            }
            PutInt(kAdminSuccess);
            if (PutString(names) != kAdminSuccess) {
                Reply(kAdminBufferFull);
                break;
            }
            Send();
            break;
        }
        case kEndSession:
            Reply(kAdminSuccess);
            Close();
            break;
        case kRestart:
            server_.RestartServer();
            Reply(kAdminSuccess);
            break;
        case kEnumerateGroups:
            ReplyInt(local_groups_.Enumerate());
            break;
        case kLocalGroupName: {
            const auto n = body.Int();
            if (!n) {
                Reply(kAdminBadField);
                break;
            }
            PutInt(kAdminSuccess);
            if (PutString(local_groups_.Name(*n).value_or("")) != kAdminSuccess) {
                Reply(kAdminBufferFull);
                break;
            }
            Send();
            break;
        }
        case kReloadGroups:
            sessions_.ReloadGroups(config_);
            Reply(kAdminSuccess);
            break;
        default:
            Reply(kAdminBadKind);
            break;
    }
}

int CAdminSession::Select(AdminBodyReader& body, std::uint8_t kind) {
    const auto index = body.Int();
    if (!index) return Reply(kAdminBadField);
    const bool set = kind == kSetStore || kind == kSetPosport || kind == kSetGroup;
    if (kind == kSetStore || kind == kGetStore) {
        if (!config_.StoreExists(*index)) return Reply(kAdminBadStore);
        store_ = *index;
    } else if (kind == kSetPosport || kind == kGetPosport) {
        if (!config_.PosportExists(*index)) return Reply(kAdminBadPosport);
        posport_ = *index;
    } else {
        if (!config_.GroupExists(*index)) return Reply(kAdminBadGroup);
        group_ = *index;
    }
    return set ? SetFields(body) : GetFields(body);
}

int CAdminSession::Invalidate(AdminBodyReader& body, std::uint8_t kind) {
    const auto index = body.Int();
    if (!index) return Reply(kAdminBadField);
    if (kind == kDeleteStore) {
        if (!config_.StoreExists(*index)) return Reply(kAdminBadStore);
        config_.InvalidateStore(*index);
    } else if (kind == kDeletePosport) {
        if (!config_.PosportExists(*index)) return Reply(kAdminBadPosport);
        config_.InvalidatePosport(*index);
    } else {
        if (!config_.GroupExists(*index)) return Reply(kAdminBadGroup);
        config_.InvalidateGroup(*index);
    }
    return Reply(kAdminSuccess);
}

int CAdminSession::SetFields(AdminBodyReader& body) {
    for (;;) {
        const auto id = body.Byte();
        if (!id) return Reply(kAdminBadField);
        if (*id == 0) return Reply(kAdminSuccess);
        switch (GetFieldScope(*id)) {
            case FieldScope::kServer:
                break;
            case FieldScope::kStore:
                if (store_ == -1) return Reply(kAdminNoStore);
                break;
            case FieldScope::kPosport:
                if (posport_ == -1) return Reply(kAdminNoPosport);
                break;
            case FieldScope::kGroup:
                if (group_ == -1) return Reply(kAdminNoGroup);
                break;
            case FieldScope::kInvalid:
                return Reply(kAdminBadField);
        }
        const AdminField* field = FindAdminField(*id);
        if (!field || !field->set) return Reply(kAdminBadField);
        std::int32_t number = 0;
        std::string text;
        if (field->type == FieldType::kString) {
            auto value = body.String();
            if (!value) return Reply(kAdminBadField);
            text = std::move(*value);
        } else if (field->type == FieldType::kByte) {
            const auto value = body.Byte();
            if (!value) return Reply(kAdminBadField);
            number = *value;
        } else {
            const auto value = body.Int();
            if (!value) return Reply(kAdminBadField);
            number = *value;
        }
        const bool is_text = field->type == FieldType::kString;
        switch (field->scope) {
            case FieldScope::kServer:
                // The password is never read back, so an empty one means "unchanged".
                if (field->source == FieldSource::kDatabasePassword) {
                    if (!text.empty()) config_.SetDatabasePassword(text);
                } else if (is_text) {
                    config_.SetServerText(field->key, field->name, text);
                } else {
                    config_.SetServerNumber(field->key, field->name, number);
                }
                break;
            case FieldScope::kStore:
                is_text ? config_.SetStoreText(store_, field->name, text)
                        : config_.SetStoreNumber(store_, field->name, number);
                break;
            case FieldScope::kPosport:
                is_text ? config_.SetPosportText(posport_, field->name, text)
                        : config_.SetPosportNumber(posport_, field->name, number);
                break;
            case FieldScope::kGroup:
                is_text ? config_.SetGroupText(group_, field->name, text)
                        : config_.SetGroupNumber(group_, field->name, number);
                break;
            case FieldScope::kInvalid:
                break;
        }
    }
}

int CAdminSession::GetFields(AdminBodyReader& body) {
    Clear();
    bool full = PutInt(kAdminSuccess) != kAdminSuccess;
    for (;;) {
        const auto id = body.Byte();
        if (!id) return Reply(kAdminBadField);
        if (*id == 0) break;
        const AdminField* field = FindAdminField(*id);
        if (!field || !field->get) return Reply(kAdminBadField);
        if (full) continue;
        std::int32_t number = -1;
        std::string text;
        const bool is_text = field->type == FieldType::kString;
        switch (field->source) {
            case FieldSource::kDatabasePassword:
                break;
            case FieldSource::kReportedState:
                number = server_.GetReportedState();
                break;
            case FieldSource::kStartupMode:
                number = server_.GetStartupMode();
                break;
            case FieldSource::kStartupPipe:
                number = server_.GetStartupPaymentPipe();
                break;
            case FieldSource::kRegistry:
                switch (field->scope) {
                    case FieldScope::kStore:
                        if (is_text)
                            text = config_.GetStoreText(store_, field->name);
                        else
                            number = config_.GetStoreNumber(store_, field->name);
                        break;
                    case FieldScope::kPosport:
                        if (is_text)
                            text = config_.GetPosportText(posport_, field->name);
                        else
                            number = config_.GetPosportNumber(posport_, field->name);
                        break;
                    case FieldScope::kGroup:
                        if (is_text)
                            text = config_.GetGroupText(group_, field->name);
                        else
                            number = config_.GetGroupNumber(group_, field->name);
                        break;
                    default:
                        if (is_text)
                            text = config_.GetServerText(field->key, field->name);
                        else
                            number = config_.GetServerNumber(field->key, field->name);
                        break;
                }
                break;
        }
        full = PutByte(*id) != kAdminSuccess;
        if (!full) {
            if (is_text)
                full = PutString(text) != kAdminSuccess;
            else if (field->type == FieldType::kByte)
                full = PutByte(static_cast<std::uint8_t>(number)) != kAdminSuccess;
            else
                full = PutInt(number) != kAdminSuccess;
        }
    }
    if (full) return Reply(kAdminBufferFull);
    Send();
    return kAdminSuccess;
}

}  // namespace fwd
