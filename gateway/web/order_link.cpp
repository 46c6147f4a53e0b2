#include "order_link.h"

#include <memory>
#include <string_view>

#include "jw_log.h"
#include "web_common.h"

namespace orderlink {

namespace {

constexpr std::size_t kMaxNames = 25;
constexpr std::size_t kMaxText = 260;

std::unique_ptr<JwLog> MakeLog() {
    return jltweb::MakeLog("JLTComponent", jltweb::kComponentKey,
                           reinterpret_cast<const void*>(&MakeLog));
}

std::vector<std::string> FieldNames(std::string_view list) {
    std::vector<std::string> names;
    while (names.size() < kMaxNames) {
        const std::size_t comma = list.find(',');
        names.emplace_back(list.substr(0, comma));
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 1);
    }
    return names;
}

}  // namespace

void* COrderLink::QueryInterface(const com::Guid& iid) {
    if (iid == pipeline::IPipelineComponent::kIid)
        return static_cast<pipeline::IPipelineComponent*>(this);
    if (iid == com::IPersistStreamInit::kIid) return static_cast<com::IPersistStreamInit*>(this);
    if (iid == com::ISpecifyPropertyPages::kIid)
        return static_cast<com::ISpecifyPropertyPages*>(this);
    return Object::QueryInterface(iid);
}

com::HRESULT COrderLink::GetClassID(com::Guid& clsid) {
    clsid = CLSID_OrderLink;
    return com::S_OK;
}

com::HRESULT COrderLink::GetSizeMax(std::uint64_t* size) {
    if (!size) return com::E_POINTER;
    *size = 0;
    return com::S_OK;
}

com::HRESULT COrderLink::GetPages(std::vector<com::Guid>& pages) {
    pages = {CLSID_OrderLinkPpg};
    return com::S_OK;
}

com::HRESULT COrderLink::Execute(com::Object* orderForm, com::Object*, std::int32_t,
                                 std::int32_t* errorLevel) {
    const auto log = MakeLog();
    log->eWrite(JwLog::kDebug, 0, 15);
    if (!orderForm) {
        log->eWrite(JwLog::kError, 0, 82);
        return com::E_INVALIDARG;
    }
    std::int32_t level = 3;
    pipeline::IDictionary* order = nullptr;
    com::HRESULT hr = pipeline::QueryDictionary(orderForm, &order);
    if (com::Failed(hr)) {
        log->eWrite(JwLog::kError, 0, 82);
    } else {
        hr = StoreDescription(*log, order);
        level = com::Succeeded(hr) ? 1 : 3;
        log->eWrite(JwLog::kDebug, 0, 16);
    }
    if (errorLevel) *errorLevel = level;
    return hr;
}

com::HRESULT COrderLink::StoreDescription(JwLog& log, pipeline::IDictionary* order) {
    std::string attributes;
    if (const com::HRESULT hr =
            pipeline::GetDictionaryString(order, "jlt_order_attribs", attributes);
        com::Failed(hr)) {
        log.eWrite(JwLog::kError, 0, 94);
        return hr;
    }
    const std::vector<std::string> names =
        FieldNames(std::string_view(attributes).substr(0, kMaxText));
    pipeline::ISimpleList* items = nullptr;
    if (const com::HRESULT hr = pipeline::GetDictionaryList(order, "Items", &items);
        com::Failed(hr)) {
        log.eWrite(JwLog::kError, 0, 41);
        return hr;
    }
    const std::int32_t count = items->Count();
    if (count < 0) {
        log.eWrite(JwLog::kError, 0, 41);
        return com::E_FAIL;
    }
    std::string table;
    for (std::int32_t i = 0; i < count; ++i) {
        com::Variant item;
        pipeline::IDictionary* fields = nullptr;
        com::HRESULT hr = items->Item(i, item);
        if (com::Succeeded(hr)) hr = pipeline::QueryDictionary(item.object(), &fields);
        if (com::Failed(hr)) {
            log.eWrite(JwLog::kError, 0, 40);
            return hr;
        }
        for (const std::string& name : names) {
            std::string value;
            if (com::Failed(pipeline::GetDictionaryString(fields, name, value))) {
                log.eWrite(JwLog::kError, 1, 43, name);
                continue;
            }
            table += value.substr(0, kMaxText);
            table += '\t';
        }
        table += "\r\n";
        // A table past its buffer would be cut short: no description to send.
        if (table.size() >= kTableBuffer) {
            log.eWrite(JwLog::kError, 0, 17);
            return com::E_FAIL;
        }
    }
    if (table.empty()) {
        log.eWrite(JwLog::kError, 0, 17);
        return com::E_FAIL;
    }
    if (const com::HRESULT hr =
            pipeline::PutDictionaryString(order, "jlt_order_desc", jltweb::EncodeBase64(table));
        com::Failed(hr)) {
        log.eWrite(JwLog::kError, 0, 44);
        return hr;
    }
    return com::S_OK;
}

void* COrderLinkPpg::QueryInterface(const com::Guid& iid) {
    if (iid == com::IPropertyPage::kIid) return static_cast<com::IPropertyPage*>(this);
    return Object::QueryInterface(iid);
}

}  // namespace orderlink
