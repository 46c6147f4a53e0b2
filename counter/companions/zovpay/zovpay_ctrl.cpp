#include "zovpay_ctrl.h"

#include <strings.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "exchange.h"
#include "win32/message_box.h"

namespace zovpay {
namespace {

std::atomic<long> g_instances{0};

enum class Type { kText, kInt, kDouble };

struct Property {
    const char* name;
    int dispid;
    Type type;
};
const Property kProperties[] = {
    {"Merch_Code", 1, Type::kText},     {"Tran_Code", 2, Type::kText},
    {"Req_Dir", 3, Type::kText},        {"AVS_Mode", 5, Type::kInt},
    {"Comment_Field", 6, Type::kText},  {"CC_Number", 11, Type::kText},
    {"CC_Exp_Year", 12, Type::kInt},    {"CC_Exp_Month", 13, Type::kInt},
    {"Order_Total", 14, Type::kDouble}, {"Bill_To_ZIP", 15, Type::kText},
    {"Bill_To_St", 16, Type::kText},    {"ZOVReq", 19, Type::kText},
    {"ZOVAns", 20, Type::kText},        {"Approval_Code", 28, Type::kText},
    {"Clerk_Field", 31, Type::kText},   {"CC_Swipe_Data", 32, Type::kText},
};

const Property* FindProperty(std::string_view name) {
    for (const Property& p : kProperties)
        if (::strncasecmp(p.name, name.data(), name.size()) == 0 && p.name[name.size()] == '\0')
            return &p;
    return nullptr;
}

// The submit methods and their generic kinds.
struct Method {
    const char* name;
    int kind;  // -1 request-answer, -2 reset
};
const Method kMethods[] = {
    {"SubmitBookTx", 0},      {"SubmitShipTx", 1},         {"SubmitSaleTx", 2},
    {"SubmitVoidSaleTx", 3},  {"SubmitCreditReturnTx", 4}, {"SubmitCreditVoidTx", 5},
    {"SubmitForceSaleTx", 6}, {"SubmitAuthOnlyTx", 7},     {"SubmitReqAnsTx", -1},
    {"ResetProperties", -2},
};

std::string Number(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}
std::string Number(const char* format, std::int32_t value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

com::HRESULT WriteAll(com::IStream* s, const void* data, std::uint32_t n) {
    std::uint32_t written = 0;
    const com::HRESULT hr = s->Write(data, n, &written);
    if (com::Succeeded(hr) && written != n) return com::STG_E_READFAULT;
    return hr;
}

com::HRESULT WriteText(com::IStream* s, const std::string& text) {
    const std::u16string units = com::ToUtf16(text);
    std::string bytes;
    const auto count = static_cast<std::uint32_t>(units.size());
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(count >> (8 * i) & 0xFF);
    for (char16_t u : units) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    return WriteAll(s, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

com::HRESULT ReadExact(com::IStream* s, void* data, std::uint32_t n) {
    std::uint32_t got = 0;
    const com::HRESULT hr = s->Read(data, n, &got);
    if (com::Failed(hr)) return hr;
    return got == n ? com::S_OK : com::STG_E_READFAULT;
}

com::HRESULT ReadInt(com::IStream* s, std::int32_t& value) {
    unsigned char b[4];
    if (const com::HRESULT hr = ReadExact(s, b, 4); com::Failed(hr)) return hr;
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | b[1] << 8 | b[2] << 16 |
                                      static_cast<std::uint32_t>(b[3]) << 24);
    return com::S_OK;
}

// A count that is negative or reaches past the stream's end is a damaged stream.
com::HRESULT ReadText(com::IStream* s, std::string& text) {
    std::int32_t count = 0;
    if (const com::HRESULT hr = ReadInt(s, count); com::Failed(hr)) return hr;
    if (count < 0) return com::STG_E_READFAULT;
    std::u16string units;
    unsigned char chunk[4096];
    for (std::int64_t left = static_cast<std::int64_t>(count) * 2; left > 0;) {
        const auto n = static_cast<std::uint32_t>(left < 4096 ? left : 4096);
        if (const com::HRESULT hr = ReadExact(s, chunk, n); com::Failed(hr)) return hr;
        for (std::uint32_t i = 0; i + 1 < n; i += 2)
            units += static_cast<char16_t>(chunk[i] | chunk[i + 1] << 8);
        left -= n;
    }
    text = com::FromUtf16(units);
    return com::S_OK;
}

com::Variant Texts(std::initializer_list<const char*> texts) {
    com::Variant::Array a;
    for (const char* t : texts) a.emplace_back(t);
    return com::Variant(std::move(a));
}

}  // namespace

RequestNumberPool& Pool() {
    static RequestNumberPool pool;
    return pool;
}

CZovPayCtrl::CZovPayCtrl() {
    storage_.ctrl = this;
    g_instances.fetch_add(1);
}

CZovPayCtrl::~CZovPayCtrl() { g_instances.fetch_sub(1); }

long CZovPayCtrl::Instances() { return g_instances.load(); }

void* CZovPayCtrl::QueryInterface(const com::Guid& iid) {
    if (iid == IZovPayCtrl::kIid || iid == com::IDispatch::kIid)
        return static_cast<com::IDispatch*>(static_cast<IZovPayCtrl*>(this));
    if (iid == com::IPersistStreamInit::kIid) return static_cast<com::IPersistStreamInit*>(this);
    if (iid == com::IPersistStorage::kIid) return static_cast<com::IPersistStorage*>(&storage_);
    if (iid == com::ISupportErrorInfo::kIid) return static_cast<com::ISupportErrorInfo*>(this);
    if (iid == com::ISpecifyPropertyPages::kIid)
        return static_cast<com::ISpecifyPropertyPages*>(this);
    if (iid == pipeline::IPipelineComponent::kIid)
        return static_cast<pipeline::IPipelineComponent*>(this);
    if (iid == pipeline::IPipelineComponentDescription::kIid)
        return static_cast<pipeline::IPipelineComponentDescription*>(this);
    return Object::QueryInterface(iid);
}

std::vector<std::string> CZovPayCtrl::PropertyNames() {
    std::vector<std::string> names;
    for (const Property& p : kProperties) names.push_back(p.name);
    return names;
}

com::HRESULT CZovPayCtrl::Invoke(std::string_view name, com::DispatchKind kind,
                                 std::vector<com::Variant>& args, com::Variant* result) {
    if (kind == com::DispatchKind::kGet) {
        com::Variant v;
        const com::HRESULT hr = Get(name, v);
        if (result) *result = v;
        return hr;
    }
    if (kind == com::DispatchKind::kPut) {
        if (args.size() != 1) return com::DISP_E_BADPARAMCOUNT;
        return Put(name, args[0]);
    }
    if (!args.empty()) return com::DISP_E_BADPARAMCOUNT;
    const com::HRESULT hr = Call(name);
    if (result) *result = com::Variant(static_cast<std::int32_t>(hr));
    return hr;
}

com::HRESULT CZovPayCtrl::Get(std::string_view name, com::Variant& value) {
    const Property* p = FindProperty(name);
    if (!p) return com::DISP_E_MEMBERNOTFOUND;
    std::lock_guard lock(lock_);
    switch (p->dispid) {
        case 1:
            value = v_.merchCode;
            break;
        case 2:
            value = v_.tranCode;
            break;
        case 3:
            value = v_.reqDir;
            break;
        case 5:
            value = v_.avsMode;
            break;
        case 6:
            value = v_.commentField;
            break;
        case 11:
            value = v_.ccNumber;
            break;
        case 12:
            value = v_.expYear;
            break;
        case 13:
            value = v_.expMonth;
            break;
        case 14:
            value = v_.orderTotal;
            break;
        case 15:
            value = v_.billZip;
            break;
        case 16:
            value = v_.billStreet;
            break;
        case 19:
            value = v_.zovReq;
            break;
        case 20:
            value = v_.zovAns;
            break;
        case 28:
            value = v_.approvalCode;
            break;
        case 31:
            value = v_.clerkField;
            break;
        case 32:
            value = v_.ccSwipeData;
            break;
    }
    return com::S_OK;
}

com::HRESULT CZovPayCtrl::Put(std::string_view name, com::Variant value) {
    const Property* p = FindProperty(name);
    if (!p) return com::DISP_E_MEMBERNOTFOUND;
    std::string text;
    std::int32_t n = 0;
    double d = 0;
    com::HRESULT hr = com::S_OK;
    if (p->type == Type::kText) hr = com::ToText(value, text);
    if (p->type == Type::kInt) hr = com::ToInt32(value, n);
    if (p->type == Type::kDouble) hr = com::ToDouble(value, d);
    if (com::Failed(hr)) return hr;
    COLEAutomationDevError dev;
    std::lock_guard lock(lock_);
    switch (p->dispid) {
        case 1:
            if (text.empty()) return dev.Report(26, "");
            v_.merchCode = text;
            break;
        case 2:
            if (text.empty()) return dev.Report(27, "");
            v_.tranCode = text;
            break;
        case 3:
            if (text.empty()) return dev.Report(31, "");
            v_.reqDir = text;
            break;
        case 5:
            if (n < 0 || n > 4) return dev.Report(23, Number(" %d", n));
            v_.avsMode = n;
            break;
        case 6:
            v_.commentField = text;
            break;
        case 11:
            if (text.empty()) return dev.Report(30, "");
            v_.ccNumber = text;
            break;
        case 12:
            if (n < 0) return dev.Report(28, Number(" %d", n));
            v_.expYear = n;
            break;
        case 13:
            if (n < 1 || n > 12) return dev.Report(29, Number(" %d", n));
            v_.expMonth = n;
            break;
        case 14:
            if (!(d > 0)) return dev.Report(14, Number(" %2f", d));
            v_.orderTotal = d;
            break;
        case 15:
            v_.billZip = text;
            break;
        case 16:
            v_.billStreet = text;
            break;
        case 19:
            v_.zovReq = text;
            break;
        case 20:
            v_.zovAns = text;
            break;
        case 28:
            if (!text.empty()) v_.approvalCode = text;
            break;
        case 31:
            v_.clerkField = text;
            break;
        case 32:
            v_.ccSwipeData = text;
            break;
    }
    return com::S_OK;
}

com::HRESULT CZovPayCtrl::Call(std::string_view method) {
    for (const Method& m : kMethods) {
        if (::strncasecmp(m.name, method.data(), method.size()) != 0 ||
            m.name[method.size()] != '\0')
            continue;
        if (m.kind == -1) return SubmitReqAnsTx();
        if (m.kind == -2) return ResetProperties();
        return Submit(m.kind);
    }
    return com::DISP_E_MEMBERNOTFOUND;
}

std::int32_t CZovPayCtrl::Submit(int kind) {
    try {
        CZOVGenericTxFactory factory(&Pool(), kind);
        const auto dev = factory.CreateDevError();
        const auto user = factory.CreateUserError();
        const auto tx = factory.CreateTransaction();
        CContextWrapper settings;
        COrderWrapper order;
        {
            std::lock_guard lock(lock_);
            if (v_.merchCode.empty()) return dev->Report(26, "");
            if (v_.reqDir.empty()) return dev->Report(31, "");
            if (v_.avsMode < 0 || v_.avsMode > 4) return dev->Report(23, Number(" %d", v_.avsMode));
            if (v_.ccNumber.empty()) return dev->Report(30, "");
            if (v_.expYear < 0) return dev->Report(28, Number(" %d", v_.expYear));
            if (v_.expMonth < 1 || v_.expMonth > 12)
                return dev->Report(29, Number(" %d", v_.expMonth));
            if (!(v_.orderTotal > 0)) return dev->Report(14, Number(" %2f", v_.orderTotal));
            settings = {v_.reqDir, v_.merchCode, v_.tranCode, v_.avsMode, v_.commentField};
            order =
                COrderWrapper(v_.tranCode, v_.merchCode, v_.clerkField, v_.commentField,
                              v_.ccNumber, v_.expYear, v_.expMonth, v_.ccSwipeData, v_.orderTotal,
                              v_.billZip, v_.billStreet, v_.zovReq, v_.approvalCode);
        }
        std::string approval;
        const std::int32_t result = tx->Run(settings, order, approval, *dev, *user);
        std::lock_guard lock(lock_);
        v_.approvalCode = approval;
        v_.zovReq = order.requestText;
        v_.zovAns = order.answerText;
        return result;
    } catch (...) {
        return 1;
    }
}

std::int32_t CZovPayCtrl::SubmitReqAnsTx() {
    try {
        CZOVReqAnsTx tx(&Pool());
        COLEAutomationDevError dev;
        COLEAutomationUserError user;
        CContextWrapper settings;
        COrderWrapper order;
        {
            std::lock_guard lock(lock_);
            settings = {v_.reqDir, v_.merchCode, v_.tranCode, v_.avsMode, v_.commentField};
            order = COrderWrapper(v_.tranCode, v_.merchCode, v_.clerkField, v_.commentField,
                                  v_.ccNumber, v_.expYear, v_.expMonth, v_.ccSwipeData,
                                  v_.orderTotal, v_.billZip, v_.billStreet, v_.zovReq, "");
        }
        std::string approval;
        const std::int32_t result = tx.Run(settings, order, approval, dev, user);
        std::lock_guard lock(lock_);
        v_.zovReq = order.requestText;
        v_.zovAns = order.answerText;
        v_.approvalCode.clear();
        return result;
    } catch (...) {
        return 1;
    }
}

com::HRESULT CZovPayCtrl::ResetProperties() {
    std::lock_guard lock(lock_);
    const std::string clerk = v_.clerkField, swipe = v_.ccSwipeData;
    v_ = Values{};
    v_.clerkField = clerk;
    v_.ccSwipeData = swipe;
    return com::S_OK;
}

com::HRESULT CZovPayCtrl::Execute(com::Object* orderForm, com::Object* context, std::int32_t,
                                  std::int32_t* errorLevel) {
    if (!orderForm) return com::E_INVALIDARG;
    try {
        CContextWrapper settings;
        {
            std::lock_guard lock(lock_);
            settings = {v_.reqDir, v_.merchCode, v_.tranCode, v_.avsMode, v_.commentField};
        }
        CZOVCommerceServerTxFactory factory(&Pool(), orderForm, context);
        const auto dev = factory.CreateDevError();
        const auto user = factory.CreateUserError();
        const auto tx = factory.CreateTransaction();
        int built = 0;
        COrderWrapper order(orderForm, *dev, built);
        if (built != 0) return 1;
        if (settings.avsMode < 0 || settings.avsMode > 4)
            return dev->Report(23, Number("%d", settings.avsMode));
        std::string approval;
        std::int32_t result = tx->Run(settings, order, approval, *dev, *user);
        int level = static_cast<CCommerceServerDevError&>(*dev).level();
        if (level == 1 && user->reports() > 0) {
            level = 2;
            result = 0;
        } else if (level == 2) {
            result = 0;
        }
        pipeline::IDictionary* d = nullptr;
        if (com::Failed(pipeline::QueryDictionary(orderForm, &d)) ||
            com::Failed(pipeline::PutDictionaryString(d, "_payment_auth_code", approval))) {
            result = 1;
            level = 3;
        }
        if (errorLevel) *errorLevel = level;
        return result;
    } catch (...) {
        if (errorLevel) *errorLevel = 3;
        COLEAutomationDevError dev;
        return dev.Report(0, "");
    }
}

com::HRESULT CZovPayCtrl::ValuesRead(com::Variant& values) {
    values = Texts({"_cc_number", "_cc_expyear", "_cc_expmonth", "merchant_code", "tran_code"});
    return com::S_OK;
}

com::HRESULT CZovPayCtrl::ValuesWritten(com::Variant& values) {
    values = Texts({"_payment_auth_code"});
    return com::S_OK;
}

com::HRESULT CZovPayCtrl::ContextValuesRead(com::Variant& values) {
    values = com::Variant(com::Variant::Array{});
    return com::S_OK;
}

com::HRESULT CZovPayCtrl::GetClassID(com::Guid& clsid) {
    clsid = CLSID_ZovPayCtrl;
    return com::S_OK;
}

com::HRESULT CZovPayCtrl::Load(com::Object* stream) {
    auto* s = com::Query<com::IStream>(stream);
    if (!s) return com::E_INVALIDARG;
    std::lock_guard lock(lock_);
    std::string reqDir, merch, tran, comment;
    std::int32_t avs = 0;
    for (const com::HRESULT hr : {ReadText(s, reqDir), ReadText(s, merch), ReadText(s, tran),
                                  ReadInt(s, avs), ReadText(s, comment)})
        if (com::Failed(hr)) return hr;  // a damaged stream leaves the old values
    v_.reqDir = reqDir;
    v_.merchCode = merch;
    v_.tranCode = tran;
    v_.avsMode = avs;
    v_.commentField = comment;
    return com::S_OK;
}

com::HRESULT CZovPayCtrl::Save(com::Object* stream, bool) {
    auto* s = com::Query<com::IStream>(stream);
    if (!s) return com::E_INVALIDARG;
    std::lock_guard lock(lock_);
    if (const com::HRESULT hr = WriteText(s, v_.reqDir); com::Failed(hr)) return hr;
    WriteText(s, v_.merchCode);
    WriteText(s, v_.tranCode);
    unsigned char avs[4];
    for (int i = 0; i < 4; ++i)
        avs[i] = static_cast<unsigned char>(static_cast<std::uint32_t>(v_.avsMode) >> (8 * i));
    WriteAll(s, avs, 4);
    return WriteText(s, v_.commentField);
}

com::HRESULT CZovPayCtrl::GetSizeMax(std::uint64_t* size) {
    if (!size) return com::E_INVALIDARG;
    if (!initialized_) return com::E_UNEXPECTED;
    *size = 0;
    return com::S_OK;
}

com::HRESULT CZovPayCtrl::InitNew() {
    if (initialized_) return com::E_UNEXPECTED;
    initialized_ = true;
    return com::S_OK;
}

com::HRESULT CZovPayCtrl::StoragePart::InitNew(com::Object*) { return ctrl->InitNew(); }

com::HRESULT CZovPayCtrl::StoragePart::Load(com::Object* storage) {
    auto* st = com::Query<com::IStorage>(storage);
    if (!st) return com::E_INVALIDARG;
    com::Ptr<com::Object> stream;
    if (const com::HRESULT hr = st->OpenStream("Contents", stream); com::Failed(hr)) return hr;
    return ctrl->Load(stream.get());
}

com::HRESULT CZovPayCtrl::StoragePart::Save(com::Object* storage, bool) {
    auto* st = com::Query<com::IStorage>(storage);
    if (!st) return com::E_INVALIDARG;
    com::Ptr<com::Object> stream;
    if (const com::HRESULT hr = st->CreateStream("Contents", stream); com::Failed(hr)) return hr;
    return ctrl->Save(stream.get(), true);
}

com::HRESULT CZovPayCtrl::InterfaceSupportsErrorInfo(const com::Guid& iid) {
    return iid == IZovPayCtrl::kIid || iid == pipeline::IPipelineComponent::kIid ||
                   iid == pipeline::IPipelineComponentDescription::kIid
               ? com::S_OK
               : com::S_FALSE;
}

com::HRESULT CZovPayCtrl::GetPages(std::vector<com::Guid>& pages) {
    pages = {CLSID_ZovPayPropSheet1};
    return com::S_OK;
}

void CZovPayPropSheet1::SetObjects(std::vector<com::Ptr<com::Object>> objects) {
    objects_ = std::move(objects);
}

CZovPayPropSheet1::Boxes CZovPayPropSheet1::Fill() {
    Boxes b;
    for (const auto& o : objects_) {
        auto* c = com::Query<IZovPayCtrl>(o);
        if (!c) continue;
        std::vector<com::Variant> none;
        com::Variant v;
        auto text = [&](const char* name, std::string& out) {
            if (com::Succeeded(c->Invoke(name, com::DispatchKind::kGet, none, &v)))
                com::ToText(v, out);
        };
        text("Req_Dir", b.reqDir);
        text("Merch_Code", b.merchCode);
        text("Tran_Code", b.tranCode);
        text("AVS_Mode", b.avsMode);
        text("Comment_Field", b.commentField);
        break;
    }
    dirty_ = false;
    return b;
}

com::HRESULT CZovPayPropSheet1::Apply(const Boxes& boxes) {
    try {
        for (const auto& o : objects_) {
            auto* c = com::Query<IZovPayCtrl>(o);
            if (!c) continue;
            auto put = [&](const char* name, com::Variant value) {
                std::vector<com::Variant> args{std::move(value)};
                return c->Invoke(name, com::DispatchKind::kPut, args, nullptr);
            };
            put("Req_Dir", boxes.reqDir);
            com::HRESULT hr = put("Merch_Code", boxes.merchCode);
            if (com::Succeeded(hr)) hr = put("Tran_Code", boxes.tranCode);
            const bool digits = !boxes.avsMode.empty() &&
                                boxes.avsMode.find_first_not_of("0123456789") == std::string::npos;
            if (com::Succeeded(hr) && digits)
                hr = put("AVS_Mode", static_cast<std::int32_t>(std::atoi(boxes.avsMode.c_str())));
            if (com::Succeeded(hr)) hr = put("Comment_Field", boxes.commentField);
            if (com::Failed(hr)) {
                win32::message_box(0, GetErrorDescription(), "Processing Properties",
                                   win32::kMbOk | win32::kMbIconError);
                dirty_ = false;
                return hr;
            }
        }
        dirty_ = false;
        return com::S_OK;
    } catch (...) {
        return 1;
    }
}

}  // namespace zovpay
