#include "component.h"

#include <charconv>
#include <climits>
#include <clocale>
#include <cstring>
#include <limits>
#include <mutex>

#include "com/object_context.h"
#include "com/registration.h"
#include "protect/protect.h"

namespace sslpay {

const Identity kPlainBuild = {
    com::MakeGuid("{4A518492-88F5-4801-A98C-F251F40055FE}"),
    com::MakeGuid("{97334A8B-24D3-43E9-BF65-2FFED17B57D5}"),
    com::MakeGuid("{9BDFD416-044D-44BE-9393-4B1DFB90CBD4}"),
    "SkyvellumOPC.SSLCreditPayment.1",
    "SkyvellumOPC.SSLCreditPayment",
    "Skyvellum SSLCreditPayment",
    "SkyvellumOPC.SSLCreditPaymentPPG.1",
    "SkyvellumOPC.SSLCreditPaymentPPG",
    "SSLCreditPaymentPPG Class",
    "SkyvellumOPC",
    "mirlopc 1.0 Type Library",
    "Skyvellum SSLCreditPaymentPPG",
    "XBLN SSLCreditPayment",
    "SSLCreditPayment",
    false,
};

const Identity kTransactionBuild = {
    com::MakeGuid("{9DE96D6A-5321-472B-A457-C54BB1A4A2E1}"),
    com::MakeGuid("{D56D582A-F57A-4D52-98A9-D54063266029}"),
    com::MakeGuid("{360647F2-DFC5-4784-AE9E-ED778F1EEB53}"),
    "SkyvellumMtsOPC.MtsSSLCreditPayment.1",
    "SkyvellumMtsOPC.MtsSSLCreditPayment",
    "Skyvellum MtsSSLCreditPayment",
    "SkyvellumMtsOPC.MtsSSLCreditPaymentPPG.1",
    "SkyvellumMtsOPC.MtsSSLCreditPaymentPPG",
    "MtsSSLCreditPaymentPPG Class",
    "SkyvellumMtsOPC",
    "mirlopct 1.0 Type Library",
    "Skyvellum MtsSSLCreditPaymentPPG",
    "XBLN MtsSSLCreditPayment",
    "MtsSSLCreditPayment",
    true,
};

namespace {

// The version information compiled into the module.
constexpr char kProductName[] = "XBLN SSLCreditPayment";
constexpr char kProductVersion[] = "1, 0, 0, 1";
constexpr unsigned kFileVersion[4] = {1, 0, 0, 1};
constexpr char kLegalCopyright[] = "Copyright (C) 1998 XBLN";

std::atomic<long> g_instances{0};
std::mutex g_versionMutex;
std::weak_ptr<const VersionInfo> g_version;

std::shared_ptr<const VersionInfo> SharedVersion() {
    std::lock_guard lock(g_versionMutex);
    if (auto v = g_version.lock()) return v;
    auto info = std::make_shared<VersionInfo>();
    info->productName = kProductName;
    for (const char c : std::string_view(kProductVersion)) {
        if (c == ' ') continue;
        info->productVersion += c == ',' ? '.' : c;
    }
    info->fileName = com::ModulePathOf(reinterpret_cast<const void*>(&SharedVersion));
    info->fileVersion = std::to_string(kFileVersion[0]) + "." + std::to_string(kFileVersion[1]) +
                        "." + std::to_string(kFileVersion[2]) + "." +
                        std::to_string(kFileVersion[3]);
    info->legalCopyright = kLegalCopyright;
    g_version = info;
    return info;
}

enum Dispid : std::int32_t {
    kZrid = 1,
    kSecret,
    kHostLocation,
    kProxyPassword,
    kProxyUsername,
    kServerPassword,
    kServerUsername,
    kMethod,
    kCurrencyCode,
    kCurrencyDigits,
    kVerify,
    kApplyWhen,
    kProductNameId,
    kProductVersionId,
    kFileNameId,
    kComponentNameId,
    kFileVersionId,
    kLegalCopyrightId,
};
constexpr com::DispatchMember kMembers[] = {
    {kZrid, "ZRID"},
    {kSecret, "Secret"},
    {kHostLocation, "HostLocation"},
    {kProxyPassword, "ProxyPassword"},
    {kProxyUsername, "ProxyUsername"},
    {kServerPassword, "ServerPassword"},
    {kServerUsername, "ServerUsername"},
    {kMethod, "Method"},
    {kCurrencyCode, "CurrencyCode"},
    {kCurrencyDigits, "CurrencyDigits"},
    {kVerify, "VerifyCoinwardCertificate"},
    {kApplyWhen, "ApplyWhen"},
    {kProductNameId, "ProductName"},
    {kProductVersionId, "ProductVersion"},
    {kFileNameId, "FileName"},
    {kComponentNameId, "ComponentName"},
    {kFileVersionId, "FileVersion"},
    {kLegalCopyrightId, "LegalCopyright"},
};

std::string ReadDefault(const Identity& identity, const char* name) {
    std::string value;
    if (!com::ReadClassValue(DefaultsKey(identity), name, value)) return {};
    if (protect::IsSealedText(value)) return protect::OpenText(value).value_or("");
    return value;
}

// Stream primitives: little-endian integers and counted UTF-16 texts.
com::HRESULT WriteBytes(com::IStream* s, const void* data, std::uint32_t n) {
    std::uint32_t written = 0;
    const com::HRESULT hr = s->Write(data, n, &written);
    if (com::Failed(hr)) return hr;
    return written == n ? com::S_OK : com::STG_E_READFAULT;
}
template <typename T>
com::HRESULT WriteInt(com::IStream* s, T value) {
    unsigned char bytes[sizeof(T)];
    using U = std::make_unsigned_t<T>;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<unsigned char>(static_cast<U>(value) >> (8 * i));
    return WriteBytes(s, bytes, sizeof(T));
}
com::HRESULT WriteText(com::IStream* s, std::string_view text) {
    const std::u16string wide = com::ToUtf16(text);
    std::string bytes;
    for (const char16_t c : wide) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    bytes.append(2, '\0');
    if (const com::HRESULT hr =
            WriteInt<std::uint32_t>(s, static_cast<std::uint32_t>(bytes.size()));
        com::Failed(hr))
        return hr;
    return WriteBytes(s, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}
// S_FALSE when the stream ended before the value.
template <typename T>
com::HRESULT ReadInt(com::IStream* s, T& value) {
    unsigned char bytes[sizeof(T)];
    std::uint32_t got = 0;
    const com::HRESULT hr = s->Read(bytes, sizeof(T), &got);
    if (com::Failed(hr)) return hr;
    if (got != sizeof(T)) return com::S_FALSE;
    std::make_unsigned_t<T> u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        u = static_cast<decltype(u)>(u | (static_cast<decltype(u)>(bytes[i]) << (8 * i)));
    value = static_cast<T>(u);
    return com::S_OK;
}
com::HRESULT ReadText(com::IStream* s, std::string& text) {
    std::uint32_t count = 0;
    com::HRESULT hr = ReadInt(s, count);
    if (hr != com::S_OK) return com::Failed(hr) ? hr : com::STG_E_READFAULT;
    // A setting is short; a count past this is a damaged stream, not a reason to allocate.
    if (count > (1u << 20) || count % 2) return com::STG_E_READFAULT;
    std::string bytes(count, '\0');
    std::uint32_t got = 0;
    if (count) {
        hr = s->Read(bytes.data(), count, &got);
        if (com::Failed(hr)) return hr;
        if (got != count) return com::STG_E_READFAULT;
    }
    std::u16string wide;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        wide += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (const std::size_t end = wide.find(u'\0'); end != std::u16string::npos) wide.resize(end);
    text = com::FromUtf16(wide);
    return com::S_OK;
}

// Secrets are kept in the stream as protected text; an older stream's clear text reads as is.
std::string Protected(const std::string& clear) {
    if (clear.empty()) return {};
    return protect::SealText(clear).value_or(std::string());
}
com::HRESULT ReadSecret(com::IStream* s, std::string& text) {
    if (const com::HRESULT hr = ReadText(s, text); com::Failed(hr)) return hr;
    if (!protect::IsSealedText(text)) return com::S_OK;
    const auto opened = protect::OpenText(text);
    if (!opened) return com::STG_E_READFAULT;
    text = *opened;
    return com::S_OK;
}

com::Variant Texts(std::initializer_list<const char*> texts) {
    com::Variant::Array array;
    for (const char* t : texts) array.emplace_back(t);
    return com::Variant(std::move(array));
}

}  // namespace

std::string DefaultsKey(const Identity& identity) {
    return "CLSID\\" + com::ToString(identity.clsid) + "\\Defaults";
}

SSLCreditPayment::SSLCreditPayment(const Identity& identity)
    : identity_(identity), version_(SharedVersion()) {
    ++g_instances;
}
SSLCreditPayment::~SSLCreditPayment() { --g_instances; }
long SSLCreditPayment::Instances() { return g_instances.load(); }

void* SSLCreditPayment::QueryInterface(const com::Guid& iid) {
    if (iid == com::IDispatch::kIid || iid == ISSLCreditPayment::kIid)
        return static_cast<com::IDispatch*>(this);
    if (iid == com::ISupportErrorInfo::kIid) return static_cast<com::ISupportErrorInfo*>(this);
    if (iid == com::IPersistStreamInit::kIid) return static_cast<com::IPersistStreamInit*>(this);
    if (iid == pipeline::IPipelineComponent::kIid)
        return static_cast<pipeline::IPipelineComponent*>(this);
    if (iid == com::ISpecifyPropertyPages::kIid)
        return static_cast<com::ISpecifyPropertyPages*>(this);
    if (iid == pipeline::IPipelineComponentDescription::kIid ||
        iid == IID_IPipelineComponentDescriptionAlt)
        return static_cast<pipeline::IPipelineComponentDescription*>(this);
    return Object::QueryInterface(iid);
}

std::span<const com::DispatchMember> SSLCreditPayment::Members() const { return kMembers; }

com::HRESULT SSLCreditPayment::GetIdOfName(std::string_view name, std::int32_t& dispid) {
    return TableDispatch::GetIdOfName(name, dispid);
}

com::HRESULT SSLCreditPayment::InvokeById(std::int32_t dispid, com::DispatchKind kind,
                                          std::vector<com::Variant>& args, com::Variant* result) {
    Settings& s = settings_;
    std::string* texts[] = {&s.zrid,           &s.secret,        &s.hostLocation,
                            &s.proxyPassword,  &s.proxyUsername, &s.serverPassword,
                            &s.serverUsername, &s.method,        &s.currencyCode};
    const VersionInfo* v = version_.get();
    if (kind == com::DispatchKind::kMethod) return com::DISP_E_MEMBERNOTFOUND;
    if (kind == com::DispatchKind::kGet) {
        if (!result) return com::E_POINTER;
        if (dispid >= kZrid && dispid <= kCurrencyCode) {
            *result = com::Variant(*texts[dispid - 1]);
        } else if (dispid == kCurrencyDigits) {
            *result = com::Variant(static_cast<std::int32_t>(s.currencyDigits));
        } else if (dispid == kVerify) {
            *result = com::Variant(s.verifyCertificate);
        } else if (dispid == kApplyWhen) {
            *result = com::Variant(static_cast<std::int32_t>(s.applyWhen));
        } else if (dispid == kComponentNameId) {
            *result = com::Variant(identity_.componentName);
        } else if (dispid >= kProductNameId && dispid <= kLegalCopyrightId) {
            if (!v) {
                *result = com::Variant();
                return com::S_OK;
            }
            const std::string* values[] = {&v->productName, &v->productVersion, &v->fileName,
                                           nullptr,         &v->fileVersion,    &v->legalCopyright};
            *result = com::Variant(*values[dispid - kProductNameId]);
        } else {
            return com::DISP_E_MEMBERNOTFOUND;
        }
        return com::S_OK;
    }
    if (dispid < kZrid || dispid > kApplyWhen) return com::DISP_E_MEMBERNOTFOUND;
    if (args.size() != 1) return com::DISP_E_BADPARAMCOUNT;
    if (dispid <= kCurrencyCode) {
        std::string text;
        if (!args[0].empty() && com::Failed(com::ToText(args[0], text)))
            return com::DISP_E_TYPEMISMATCH;
        *texts[dispid - 1] = text;
    } else {
        std::int32_t n = 0;
        if (com::Failed(com::ToInt32(args[0], n))) return com::DISP_E_TYPEMISMATCH;
        if (dispid == kCurrencyDigits)
            s.currencyDigits = static_cast<std::int16_t>(n);
        else if (dispid == kVerify)
            s.verifyCertificate = n;
        else
            s.applyWhen = static_cast<std::int16_t>(n);
    }
    changed_ = true;
    return com::S_OK;
}

com::HRESULT SSLCreditPayment::InterfaceSupportsErrorInfo(const com::Guid& iid) {
    return iid == ISSLCreditPayment::kIid ? com::S_OK : com::S_FALSE;
}

com::HRESULT SSLCreditPayment::GetClassID(com::Guid& clsid) {
    clsid = identity_.clsid;
    return com::S_OK;
}

com::HRESULT SSLCreditPayment::IsDirty() { return changed_ ? com::S_OK : com::S_FALSE; }

com::HRESULT SSLCreditPayment::InitNew() {
    if (initialized_) return com::E_INVALIDARG;
    initialized_ = true;
    changed_ = false;
    settings_ = Settings{};
    settings_.zrid = "test-jxq";
    settings_.secret = ReadDefault(identity_, "Secret");
    settings_.hostLocation = ReadDefault(identity_, "HostLocation");
    // Unset, unreadable or not above zero: the default stands.
    const auto positive = [&](const char* name, auto fallback) {
        const std::string text = ReadDefault(identity_, name);
        unsigned long long n = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        return ec == std::errc() && end == text.data() + text.size() && n > 0 &&
                       n <= static_cast<unsigned long long>(
                                std::numeric_limits<decltype(fallback)>::max())
                   ? static_cast<decltype(fallback)>(n)
                   : fallback;
    };
    settings_.timeoutSeconds = positive("TimeoutSeconds", Settings::kDefaultTimeoutSeconds);
    settings_.maxAnswerBytes = positive("MaxAnswerBytes", Settings::kDefaultMaxAnswerBytes);
    settings_.verifyCertificate = 1;
    settings_.applyWhen = 2;
    const std::lconv* lc = std::localeconv();
    const std::string symbol = lc && lc->int_curr_symbol ? lc->int_curr_symbol : "";
    if (symbol.size() >= 3 && lc->int_frac_digits != CHAR_MAX) {
        settings_.currencyCode.clear();
        for (std::size_t i = 0; i < 3; ++i)
            settings_.currencyCode +=
                static_cast<char>(std::tolower(static_cast<unsigned char>(symbol[i])));
        settings_.currencyDigits = static_cast<std::int16_t>(lc->int_frac_digits);
    } else {
        settings_.currencyCode = "usd";
        settings_.currencyDigits = 2;
    }
    return com::S_OK;
}

com::HRESULT SSLCreditPayment::Load(com::Object* stream) {
    if (initialized_) return com::E_INVALIDARG;
    auto* s = com::Query<com::IStream>(stream);
    if (!s) return com::E_INVALIDARG;
    InitNew();
    std::int32_t version = -1, revision = -1;
    if (com::HRESULT hr = ReadInt(s, version); com::Failed(hr)) return hr;
    if (com::HRESULT hr = ReadInt(s, revision); com::Failed(hr)) return hr;
    if (version > 0) return static_cast<com::HRESULT>(0x80030104u);
    if (version < 0) return static_cast<com::HRESULT>(0x80030105u);
    Settings& t = settings_;
    struct Field {
        std::string* text;
        bool secret;
    };
    const Field fields[] = {{&t.zrid, false},          {&t.secret, true},
                            {&t.method, false},        {&t.hostLocation, false},
                            {&t.proxyPassword, true},  {&t.proxyUsername, false},
                            {&t.serverPassword, true}, {&t.serverUsername, false}};
    for (const Field& f : fields)
        if (const com::HRESULT hr = f.secret ? ReadSecret(s, *f.text) : ReadText(s, *f.text);
            com::Failed(hr))
            return hr;
    const auto readInt = [&](auto& value) {
        const com::HRESULT hr = ReadInt(s, value);
        return hr == com::S_FALSE ? com::STG_E_READFAULT : hr;
    };
    if (revision < 1) {
        t.currencyCode = "usd";
        t.currencyDigits = 2;
    } else {
        if (const com::HRESULT hr = ReadText(s, t.currencyCode); com::Failed(hr)) return hr;
        if (const com::HRESULT hr = readInt(t.currencyDigits); com::Failed(hr)) return hr;
    }
    if (revision < 2) {
        t.verifyCertificate = 0;
    } else if (const com::HRESULT hr = readInt(t.verifyCertificate); com::Failed(hr)) {
        return hr;
    }
    if (revision < 3) {
        t.hostLocation = ReadDefault(identity_, "HostLocation");
        t.verifyCertificate = t.verifyCertificate == 0 ? 1 : 0;
        t.applyWhen = 2;
    } else if (const com::HRESULT hr = readInt(t.applyWhen); com::Failed(hr)) {
        return hr;
    }
    return com::S_OK;
}

com::HRESULT SSLCreditPayment::Save(com::Object* stream, bool clearDirty) {
    auto* s = com::Query<com::IStream>(stream);
    if (!s) return com::E_INVALIDARG;
    const Settings& t = settings_;
    const std::string texts[] = {t.zrid,
                                 Protected(t.secret),
                                 t.method,
                                 t.hostLocation,
                                 Protected(t.proxyPassword),
                                 t.proxyUsername,
                                 Protected(t.serverPassword),
                                 t.serverUsername,
                                 t.currencyCode};
    if (const com::HRESULT hr = WriteInt<std::int32_t>(s, 0); com::Failed(hr)) return hr;
    if (const com::HRESULT hr = WriteInt<std::int32_t>(s, 3); com::Failed(hr)) return hr;
    for (const std::string& text : texts)
        if (const com::HRESULT hr = WriteText(s, text); com::Failed(hr)) return hr;
    for (const com::HRESULT hr :
         {WriteInt<std::int16_t>(s, t.currencyDigits),
          WriteInt<std::int32_t>(s, t.verifyCertificate), WriteInt<std::int16_t>(s, t.applyWhen)})
        if (com::Failed(hr)) return hr;
    if (clearDirty) changed_ = false;
    return com::S_OK;
}

com::HRESULT SSLCreditPayment::GetSizeMax(std::uint64_t* size) {
    if (!size) return com::E_POINTER;
    const Settings& t = settings_;
    const std::size_t lengths = t.zrid.size() + Protected(t.secret).size() + t.method.size() +
                                t.hostLocation.size() + Protected(t.proxyPassword).size() +
                                t.proxyUsername.size() + Protected(t.serverPassword).size() +
                                t.serverUsername.size() + t.currencyCode.size();
    *size = 2 * lengths + 134;
    return com::S_OK;
}

com::HRESULT SSLCreditPayment::Execute(com::Object* orderForm, com::Object* context, std::int32_t,
                                       std::int32_t* errorLevel) {
    std::int32_t level = 1;
    const com::HRESULT hr = ExecutePayment(settings_, VersionText(), orderForm, context, level);
    if (errorLevel) *errorLevel = level;
    if (identity_.reportsToObjectContext)
        if (com::IObjectContext* ctx = com::GetObjectContext())
            level == 1 || level == 2 ? ctx->SetComplete() : ctx->SetAbort();
    return hr;
}

com::HRESULT SSLCreditPayment::EnableDesign(bool design) {
    design_ = design;
    return com::S_OK;
}

com::HRESULT SSLCreditPayment::GetPages(std::vector<com::Guid>& pages) {
    pages = {identity_.pageClsid};
    return com::S_OK;
}

com::HRESULT SSLCreditPayment::ValuesRead(com::Variant& values) {
    values = Texts({"bill_to_name", "bill_to_street", "bill_to_city", "bill_to_state",
                    "bill_to_zip", "bill_to_country", "bill_to_phone", "cc_name", "cc_type",
                    "_cc_number", "_cc_expmonth", "_cc_expyear", "order_id", "_payment_auth_code",
                    "_payment_method", "_total_total"});
    return com::S_OK;
}

com::HRESULT SSLCreditPayment::ValuesWritten(com::Variant& values) {
    values = Texts({"_payment_auth_code", "_payment_payment_request", "_payment_payment_response",
                    "_payment_pop.auth-code", "_payment_pop.avs-code", "_payment_pop.customer-id",
                    "_payment_pop.error-code", "_payment_pop.merchant-id", "_payment_pop.order-id",
                    "_payment_pop.order-valid-till", "_payment_pop.payload", "_payment_pop.price",
                    "_payment_pop.product-descr", "_payment_pop.ref-code", "_payment_pop.sale-date",
                    "_payment_pop.sign", "_payment_pop.status", "_payment_pop.txn-id",
                    "_Purchase_Errors"});
    return com::S_OK;
}

com::HRESULT SSLCreditPayment::ContextValuesRead(com::Variant& values) {
    values = com::Variant(com::Variant::Array{});
    return com::S_OK;
}

std::string SSLCreditPayment::VersionText() const {
    std::string text = identity_.versionPrefix;
    if (version_) text += " " + version_->productVersion;
    return text;
}

}  // namespace sslpay
