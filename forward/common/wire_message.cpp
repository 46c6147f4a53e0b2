#include "common/wire_message.h"

#include <algorithm>

namespace fwd {
namespace {

constexpr std::array<WireFieldInfo, kWireFieldCount> kFields = {{
#define FWD_INFO_ENTRY(name, id) {#name, id},
    FWD_WIRE_TEXT_FIELDS(FWD_INFO_ENTRY)
#undef FWD_INFO_ENTRY
}};

// The order texts go on the wire, which is not the member order.
constexpr std::array<std::int32_t, kWireFieldCount> kWireOrder = {
    0,  1,  2,  3,  4,  6,  7,   30,   31,   32,   33,   34,   37, 40, 44, 51, 65,   72,   75,
    79, 80, 81, 82, 90, 91, 111, 1000, 1001, 1002, 1003, 1004, 17, 39, 45, 88, 2000, 2501, 2502};

constexpr std::array<int, kWireFieldCount> WireOrderFields() {
    std::array<int, kWireFieldCount> fields{};
    for (std::size_t w = 0; w < kWireFieldCount; ++w)
        for (std::size_t f = 0; f < kWireFieldCount; ++f)
            if (kFields[f].id == kWireOrder[w]) fields[w] = static_cast<int>(f);
    return fields;
}
constexpr auto kWireOrderFields = WireOrderFields();

void PutWord(Bytes& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// Reads big-endian words off a body without ever passing its end.
class WordReader {
  public:
    explicit WordReader(const Bytes& body) : body_(body) {}
    bool Word(std::int32_t& value) {
        if (body_.size() - at_ < 4) return false;
        value = static_cast<std::int32_t>(std::uint32_t{body_[at_]} << 24 |
                                          std::uint32_t{body_[at_ + 1]} << 16 |
                                          std::uint32_t{body_[at_ + 2]} << 8 | body_[at_ + 3]);
        at_ += 4;
        return true;
    }
    bool Text(std::int32_t n, std::string_view& text) {
        if (n < 0 || body_.size() - at_ < static_cast<std::size_t>(n)) return false;
        text = std::string_view(reinterpret_cast<const char*>(body_.data()) + at_,
                                static_cast<std::size_t>(n));
        at_ += static_cast<std::size_t>(n);
        return true;
    }

  private:
    const Bytes& body_;
    std::size_t at_ = 0;
};

}  // namespace

const std::array<WireFieldInfo, kWireFieldCount>& WireFields() { return kFields; }

int TextFieldIndexOfId(std::int32_t id) {
    for (std::size_t i = 0; i < kFields.size(); ++i)
        if (kFields[i].id == id) return static_cast<int>(i);
    return -1;
}

int TextFieldIndexOfName(std::string_view name) {
    for (std::size_t i = 0; i < kFields.size(); ++i)
        if (kFields[i].name == name) return static_cast<int>(i);
    return -1;
}

void CTransactionMessage::Reset() {
    type_ = kMessageType25;
    code_ = 0;
    status_ = kStatusNotSet;
    session_ = kNoSession;
    for (auto& t : texts_) t.clear();
}

std::int32_t CTransactionPacket::ComputeSize() const {
    std::size_t size = 0;
    for (std::size_t i = 0; i < kWireFieldCount; ++i) {
        const auto n = Text(static_cast<int>(i)).size();
        if (n) size += 8 + n;
    }
    if (size == 0 && GetTransactionCode() == 0) return 0;
    size += 8 + 4;
    if (GetReturnStatus() != kStatusNotSet) size += 8;
    if (GetSessionId() != kNoSession) size += 8;
    return static_cast<std::int32_t>(size);
}

std::int32_t CTransactionPacket::Serialize() {
    const std::int32_t size = ComputeSize();
    body_.clear();
    if (size == 0) return 0;
    body_.reserve(static_cast<std::size_t>(size));
    PutWord(body_, GetMessageType());
    PutWord(body_, GetTransactionCode());
    if (GetReturnStatus() != kStatusNotSet) {
        PutWord(body_, kIdReturnStatus);
        PutWord(body_, GetReturnStatus());
    }
    if (GetSessionId() != kNoSession) {
        PutWord(body_, kIdSessionId);
        PutWord(body_, GetSessionId());
    }
    for (int field : kWireOrderFields) {
        const std::string& text = Text(field);
        if (text.empty()) continue;
        PutWord(body_, kFields[static_cast<std::size_t>(field)].id);
        PutWord(body_, static_cast<std::int32_t>(text.size()));
        body_.insert(body_.end(), text.begin(), text.end());
    }
    PutWord(body_, kIdEnd);
    return size;
}

std::int32_t CTransactionPacket::SerializeFrom(const CTransactionMessage& message) {
    static_cast<CTransactionMessage&>(*this) = message;
    return Serialize();
}

void CTransactionPacket::SetBuffer(std::span<const std::uint8_t> bytes) {
    body_.assign(bytes.begin(), bytes.end());
}

bool CTransactionPacket::Parse() {
    if (body_.empty()) {
        Reset();
        return true;
    }
    WordReader in(body_);
    std::int32_t word = 0;
    if (!in.Word(word)) return false;
    SetMessageType(word);
    if (!in.Word(word)) return false;
    SetTransactionCode(word);
    for (;;) {
        std::int32_t id = 0, value = 0;
        if (!in.Word(id)) return false;
        if (id == kIdEnd) return true;
        if (!in.Word(value)) return false;
        if (id == kIdReturnStatus) {
            SetReturnStatus(value);
        } else if (id == kIdSessionId) {
            SetSessionId(value);
        } else {
            std::string_view text;
            if (!in.Text(value, text)) return false;
            if (const int field = TextFieldIndexOfId(id); field >= 0)
                SetText(field, text.substr(0, text.find('\0')));
        }
    }
}

bool CTransactionPacket::ParseBuffer(std::span<const std::uint8_t> bytes) {
    SetBuffer(bytes);
    return Parse();
}

bool CTransactionPacket::ParseInto(std::span<const std::uint8_t> bytes,
                                   CTransactionMessage& message) {
    const bool whole = ParseBuffer(bytes);
    message = *this;
    return whole;
}

}  // namespace fwd
