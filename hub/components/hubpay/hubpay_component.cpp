#include "hubpay_component.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "auth_xapi.h"

namespace hubpay {

namespace {

std::atomic<long> g_instances{0};

// Stream widths, in stream order.
constexpr std::size_t kStoreWidth = 18;
constexpr std::size_t kTypeWidth = 100;
constexpr std::size_t kVerifyWidth = 5;
constexpr std::size_t kHostWidth = 255;

const char* const kNames[] = {"SrvrPort", "SrvrIPName", "TransType", "AddrVerify", "StoreName"};

int PropertyIndex(std::string_view name) {
    for (int i = 0; i < 5; ++i) {
        const std::string_view known = kNames[i];
        if (known.size() != name.size()) continue;
        bool same = true;
        for (std::size_t c = 0; c < name.size() && same; ++c)
            same = std::tolower(static_cast<unsigned char>(name[c])) ==
                   std::tolower(static_cast<unsigned char>(known[c]));
        if (same) return i;
    }
    return -1;
}

void PutField(std::string& out, const std::string& text, std::size_t width) {
    std::string field = text.substr(0, width);
    field.resize(width, '\0');
    out += field;
}

std::string TakeField(const std::string& bytes, std::size_t& at, std::size_t width) {
    std::string field = bytes.substr(at, width);
    at += width;
    const std::size_t nul = field.find('\0');
    if (nul != std::string::npos) field.resize(nul);
    return field;
}

std::string Cents(std::int32_t cents) {
    char text[32];
    std::snprintf(text, sizeof text, "%1.2f", cents * 0.01);
    return text;
}

std::string LastTwo(const std::string& text) {
    return text.size() <= 2 ? text : text.substr(text.size() - 2);
}

// A key the order form lacks reads as empty (or 0); a failing access is the caller's result.
com::HRESULT ReadString(pipeline::IDictionary* d, const char* key, std::string& out) {
    out.clear();
    com::Variant v;
    if (const com::HRESULT hr = pipeline::GetDictionaryValue(d, key, v); com::Failed(hr)) return hr;
    if (v.empty()) return com::S_OK;
    return com::ToText(v, out);
}

com::HRESULT ReadCents(pipeline::IDictionary* d, const char* key, std::int32_t& out) {
    out = 0;
    com::Variant v;
    if (const com::HRESULT hr = pipeline::GetDictionaryValue(d, key, v); com::Failed(hr)) return hr;
    if (v.empty()) return com::S_OK;
    return com::ToInt32(v, out);
}

}  // namespace

CHubPayComponent::CHubPayComponent() { g_instances.fetch_add(1); }
CHubPayComponent::~CHubPayComponent() { g_instances.fetch_sub(1); }
long CHubPayComponent::Instances() { return g_instances.load(); }

void* CHubPayComponent::QueryInterface(const com::Guid& iid) {
    if (iid == IHubPay::kIid || iid == com::IDispatch::kIid)
        return static_cast<com::IDispatch*>(static_cast<IHubPay*>(this));
    if (iid == com::IPersistStreamInit::kIid) return static_cast<com::IPersistStreamInit*>(this);
    if (iid == com::ISpecifyPropertyPages::kIid)
        return static_cast<com::ISpecifyPropertyPages*>(this);
    if (iid == pipeline::IPipelineComponent::kIid)
        return static_cast<pipeline::IPipelineComponent*>(this);
    return Object::QueryInterface(iid);
}

std::vector<std::string> CHubPayComponent::PropertyNames() {
    return {std::begin(kNames), std::end(kNames)};
}

com::HRESULT CHubPayComponent::Invoke(std::string_view name, com::DispatchKind kind,
                                      std::vector<com::Variant>& args, com::Variant* result) {
    const int index = PropertyIndex(name);
    if (index < 0) return com::DISP_E_MEMBERNOTFOUND;
    std::lock_guard hold(lock_);
    std::string* texts[] = {nullptr, &v_.host, &v_.transType, &v_.addrVerify, &v_.storeName};
    if (kind == com::DispatchKind::kGet) {
        if (result == nullptr) return com::E_INVALIDARG;
        *result = index == 0 ? com::Variant(v_.port) : com::Variant(*texts[index]);
        return com::S_OK;
    }
    if (kind != com::DispatchKind::kPut) return com::DISP_E_MEMBERNOTFOUND;
    if (args.size() != 1) return com::DISP_E_BADPARAMCOUNT;
    const com::HRESULT hr =
        index == 0 ? com::ToInt32(args[0], v_.port) : com::ToText(args[0], *texts[index]);
    if (com::Succeeded(hr)) dirty_ = true;
    return hr;
}

com::HRESULT CHubPayComponent::Execute(com::Object* orderForm, com::Object*, std::int32_t,
                                       std::int32_t* errorLevel) {
    if (errorLevel != nullptr) *errorLevel = 3;
    if (orderForm == nullptr) return com::E_INVALIDARG;
    pipeline::IDictionary* d = nullptr;
    if (const com::HRESULT hr = pipeline::QueryDictionary(orderForm, &d); com::Failed(hr))
        return hr;
    std::string number, month, year, shopper, order, street, zip;
    std::int32_t total = 0, tax = 0, shipping = 0;
    const std::pair<const char*, std::string*> texts[] = {
        {"_cc_number", &number},  {"_cc_expmonth", &month}, {"_cc_expyear", &year},
        {"shopper_ID", &shopper}, {"order_id", &order},     {"bill_to_street", &street},
        {"bill_to_zip", &zip}};
    for (const auto& [key, out] : texts) {
        if (const com::HRESULT hr = ReadString(d, key, *out); com::Failed(hr)) return hr;
    }
    const std::pair<const char*, std::int32_t*> amounts[] = {
        {"_total_total", &total}, {"_tax_total", &tax}, {"_shipping_total", &shipping}};
    for (const auto& [key, out] : amounts) {
        if (const com::HRESULT hr = ReadCents(d, key, *out); com::Failed(hr)) return hr;
    }
    if (number.empty() || month.empty() || year.empty() || total == 0) return com::S_FALSE;

    Values settings;
    {
        std::lock_guard hold(lock_);
        settings = v_;
    }
    CAuthXAPI api;
    api.host = settings.host;
    api.port = settings.port;
    api.request["TYPE"] = settings.transType == "Auth Only NO DEPOSIT" ? "AO" : "NA";
    api.request["PANN"] = number;
    api.request["EXPD"] = LastTwo("0" + month) + LastTwo(year);
    api.request["CUST"] = shopper;
    api.request["INVN"] = order;
    api.request["MRCH"] = settings.storeName;
    api.request["AMNT"] = Cents(total);
    api.request["TAXA"] = Cents(tax);
    api.request["TIPA"] = Cents(shipping);
    if (settings.addrVerify == "Yes") {
        api.request["AVSA"] = street;
        api.request["AVSZ"] = zip;
    }
    // A reply without an authorization code is no authorization.
    const bool authorized = api.SendTransaction() && !api.reply["AUTH"].empty();
    const com::HRESULT hr = pipeline::PutDictionaryString(
        d, "_payment_auth_code", authorized ? api.reply["AUTH"] : "denied");
    if (com::Failed(hr)) return hr;
    if (!authorized) return com::S_FALSE;
    if (errorLevel != nullptr) *errorLevel = 1;
    return com::S_OK;
}

com::HRESULT CHubPayComponent::GetClassID(com::Guid& clsid) {
    clsid = CLSID_HubPay;
    return com::S_OK;
}

com::HRESULT CHubPayComponent::IsDirty() {
    std::lock_guard hold(lock_);
    return dirty_ ? com::S_OK : com::S_FALSE;
}

com::HRESULT CHubPayComponent::Load(com::Object* stream) {
    auto* s = com::Query<com::IStream>(stream);
    if (s == nullptr) return com::E_INVALIDARG;
    std::string bytes(kStreamSize, '\0');
    std::uint32_t got = 0;
    if (const com::HRESULT hr = s->Read(bytes.data(), std::uint32_t(kStreamSize), &got);
        com::Failed(hr))
        return hr;
    // A short stream is a damaged one: the values stay as they were.
    if (got != kStreamSize) return com::STG_E_READFAULT;
    std::lock_guard hold(lock_);
    std::size_t at = 0;
    v_.storeName = TakeField(bytes, at, kStoreWidth);
    v_.transType = TakeField(bytes, at, kTypeWidth);
    v_.addrVerify = TakeField(bytes, at, kVerifyWidth);
    const auto* port = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    v_.port = std::int32_t(std::uint32_t(port[0]) | std::uint32_t(port[1]) << 8 |
                           std::uint32_t(port[2]) << 16 | std::uint32_t(port[3]) << 24);
    at += 4;
    v_.host = TakeField(bytes, at, kHostWidth);
    dirty_ = false;
    return com::S_OK;
}

com::HRESULT CHubPayComponent::Save(com::Object* stream, bool clearDirty) {
    auto* s = com::Query<com::IStream>(stream);
    if (s == nullptr) return com::E_INVALIDARG;
    std::lock_guard hold(lock_);
    std::string bytes;
    PutField(bytes, v_.storeName, kStoreWidth);
    PutField(bytes, v_.transType, kTypeWidth);
    PutField(bytes, v_.addrVerify, kVerifyWidth);
    for (int i = 0; i < 4; ++i) bytes += char(std::uint32_t(v_.port) >> (8 * i) & 0xFF);
    PutField(bytes, v_.host, kHostWidth);
    std::uint32_t written = 0;
    const com::HRESULT hr = s->Write(bytes.data(), std::uint32_t(bytes.size()), &written);
    if (com::Failed(hr)) return hr;
    if (written != bytes.size()) return com::STG_E_READFAULT;
    if (clearDirty) dirty_ = false;
    return com::S_OK;
}

com::HRESULT CHubPayComponent::GetSizeMax(std::uint64_t* size) {
    if (size == nullptr) return com::E_INVALIDARG;
    *size = kStreamSize;
    return com::S_OK;
}

com::HRESULT CHubPayComponent::InitNew() {
    std::lock_guard hold(lock_);
    v_ = Values{};
    dirty_ = false;
    return com::S_OK;
}

com::HRESULT CHubPayComponent::GetPages(std::vector<com::Guid>& pages) {
    pages = {CLSID_HubPayPpg};
    return com::S_OK;
}

const char* const CHubPayPropertyPage::kTransTypes[2] = {"Sale & Desposit", "Auth Only NO DEPOSIT"};
const char* const CHubPayPropertyPage::kAddrVerify[2] = {"No", "Yes"};

CHubPayPropertyPage::Boxes CHubPayPropertyPage::Fill() {
    Boxes boxes;
    if (objects_.empty()) return boxes;
    auto* dispatch = com::Query<com::IDispatch>(objects_.front().get());
    if (dispatch == nullptr) return boxes;
    const auto text = [dispatch](const char* name) {
        std::vector<com::Variant> none;
        com::Variant v;
        std::string out;
        if (com::Succeeded(dispatch->Invoke(name, com::DispatchKind::kGet, none, &v)))
            com::ToText(v, out);
        return out;
    };
    boxes.storeName = text("StoreName");
    boxes.transType = text("TransType");
    boxes.addrVerify = text("AddrVerify");
    boxes.host = text("SrvrIPName");
    boxes.port = text("SrvrPort");
    return boxes;
}

std::string CHubPayPropertyPage::Check(const Boxes& boxes) {
    if (boxes.storeName.size() > kStoreWidth) return "Enter no more than 18 characters.";
    if (boxes.transType.size() > kHostWidth || boxes.host.size() > kHostWidth)
        return "Enter no more than 255 characters.";
    if (boxes.addrVerify.size() > kVerifyWidth) return "Enter no more than 5 characters.";
    long port = 0;
    bool digits = !boxes.port.empty() && boxes.port.size() <= 5;
    for (char c : boxes.port) {
        digits = digits && c >= '0' && c <= '9';
        if (digits) port = port * 10 + (c - '0');
    }
    if (!digits || port < 1 || port > 65535) return "Please enter an integer between 1 and 65535.";
    return {};
}

std::string CHubPayPropertyPage::Apply(const Boxes& boxes) {
    if (std::string why = Check(boxes); !why.empty()) return why;
    for (const com::Ptr<com::Object>& object : objects_) {
        auto* dispatch = com::Query<com::IDispatch>(object.get());
        if (dispatch == nullptr) continue;
        const std::pair<const char*, com::Variant> values[] = {
            {"StoreName", com::Variant(boxes.storeName)},
            {"TransType", com::Variant(boxes.transType)},
            {"AddrVerify", com::Variant(boxes.addrVerify)},
            {"SrvrIPName", com::Variant(boxes.host)},
            {"SrvrPort", com::Variant(std::int32_t(std::stol(boxes.port)))}};
        for (const auto& [name, value] : values) {
            std::vector<com::Variant> args{value};
            dispatch->Invoke(name, com::DispatchKind::kPut, args, nullptr);
        }
    }
    return {};
}

}  // namespace hubpay
