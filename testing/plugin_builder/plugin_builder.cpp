#include "plugin_builder/plugin_builder.h"

#include <cstdio>
#include <stdexcept>

namespace orlen::builder {

Bytes& Bytes::U8(int v) {
    out_.push_back(static_cast<char>(v & 0xFF));
    return *this;
}

Bytes& Bytes::I16(int v) { return U8(v).U8(v >> 8); }

Bytes& Bytes::I32(std::int64_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    return I16(static_cast<int>(u & 0xFFFF)).I16(static_cast<int>(u >> 16));
}

Bytes& Bytes::Raw(std::string_view bytes) {
    out_.append(bytes);
    return *this;
}

Bytes& Bytes::PStr(std::string_view text, std::size_t slot) {
    const std::size_t start = out_.size();
    U8(static_cast<int>(text.size()));
    Raw(text);
    if (slot > 0) PadTo(start + slot);
    return *this;
}

Bytes& Bytes::PadTo(std::size_t size) {
    if (out_.size() < size) out_.resize(size, '\0');
    return *this;
}

Bytes& Bytes::PutI16(std::size_t offset, int v) {
    PadTo(offset + 2);
    out_[offset] = static_cast<char>(v & 0xFF);
    out_[offset + 1] = static_cast<char>((v >> 8) & 0xFF);
    return *this;
}

Bytes& Bytes::PutU8(std::size_t offset, int v) {
    PadTo(offset + 1);
    out_[offset] = static_cast<char>(v & 0xFF);
    return *this;
}

PluginFile& PluginFile::Add(std::string_view type, int id, std::string_view name,
                            std::string_view data, std::uint32_t reserved) {
    if (data.size() > 32767) throw std::length_error("plug-in resource over 32767 bytes");
    AddHeader(type, id, static_cast<int>(data.size()), name);
    out_.PutI16(out_.size() - 36, static_cast<int>(reserved & 0xFFFF));
    out_.PutI16(out_.size() - 34, static_cast<int>(reserved >> 16));
    out_.Raw(data);
    return *this;
}

PluginFile& PluginFile::AddHeader(std::string_view type, int id, int size, std::string_view name) {
    const std::size_t start = out_.size();
    out_.Raw(type.substr(0, 4)).PadTo(start + 4);
    out_.I16(id).I16(size).I32(0);
    out_.Raw(name.substr(0, 31)).PadTo(start + 44);
    return *this;
}

PluginFile& PluginFile::AddBytes(std::string_view raw) {
    out_.Raw(raw);
    return *this;
}

bool PluginFile::Write(const std::string& path) const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes().data(), 1, bytes().size(), f) == bytes().size();
    return std::fclose(f) == 0 && ok;
}

std::string AgencyEntry::bytes() const {
    Bytes b;
    b.PadTo(66);
    b.PutI16(0, kind).PutI16(2, range_list).PutI16(4, card_type).PutI16(6, auth_script);
    b.PutI16(8, multi_script).PutI16(10, settle_script).PutI16(14, license_issuer);
    b.PutI16(16, micr_issuer).PutI16(22, options).PutI16(24, first_batch);
    b.PutI16(26, buffer_size).PutI16(28, error_limit).PutI16(30, last_batch);
    b.PutI16(32, max_items).PutI16(34, port_alert_options).PutI16(36, debit_issuer);
    b.PutI16(38, dedicated_line).PutI16(40, receive_script).PutI16(42, framing);
    b.PutU8(63, stx).PutU8(64, etx).PutU8(65, block_check ? 1 : 0);
    return b.str();
}

std::string RangeList(const std::vector<CardRange>& ranges) {
    Bytes b;
    b.I16(static_cast<int>(ranges.size()));
    for (const auto& r : ranges) b.I16(r.agency).I16(r.issuer).PStr(r.low, 7).PStr(r.high, 7);
    return b.str();
}

std::string IssuerRecord::bytes() const {
    Bytes b;
    b.PadTo(24);
    b.PutI16(2, card_type).PutI16(4, check_rule).PutI16(6, min_length).PutI16(8, max_length);
    b.PutI16(10, text_item).PutU8(12, item_0602).PutU8(13, expiry_flags).PutI16(14, id);
    b.PutI16(16, default_category).PutU8(18, customer_code).PutU8(19, post);
    b.PutU8(20, void_option).PutU8(21, return_option).PutU8(22, deposit).PutU8(23, option_bits);
    return b.str();
}

std::string StringList(const std::vector<std::string>& strings) {
    Bytes b;
    b.I16(static_cast<int>(strings.size()));
    for (const auto& s : strings) b.PStr(s);
    return b.str();
}

std::string CodeTable(const std::vector<std::pair<int, std::string>>& entries) {
    Bytes b;
    b.I16(static_cast<int>(entries.size()));
    for (const auto& [code, text] : entries) {
        b.PadTo((b.size() + 1) & ~std::size_t{1});
        b.I16(code).PStr(text);
    }
    return b.str();
}

Script& Script::Words(std::initializer_list<int> words) {
    for (int w : words) out_.I16(w);
    return *this;
}

Script& Script::WithText(std::initializer_list<int> words, std::string_view text) {
    Words(words);
    out_.PStr(text);
    out_.PadTo((out_.size() + 1) & ~std::size_t{1});
    return *this;
}

Script& Script::NumIf(int label, int item, int mask, std::int32_t value) {
    Words({kNumIf, label, item, mask});
    out_.I32(value);
    return *this;
}

Script& Script::SetNumeric(int item, std::int32_t value) {
    Words({kSetNumeric, item});
    out_.I32(value);
    return *this;
}

PackTemplate& PackTemplate::Literal(std::string_view bytes) {
    for (char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u == 0 || u > 247) throw std::invalid_argument("template literal outside 1-247");
        out_.U8(u);
    }
    return *this;
}

PackTemplate& PackTemplate::Directive(int code, int item, int width, int flags, int extra) {
    out_.U8(code).I16(item).U8(width).U8(flags).U8(extra);
    return *this;
}

}  // namespace orlen::builder
