#include "pipeline/order_extension.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

namespace {

constexpr int kOk = 0;
constexpr int kError = 1;

struct Registered {
    ExtCallback callback;
    void* context;
};

std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, Registered>& components() {
    static std::map<std::string, Registered> c;
    return c;
}

pipeline::Dictionary* asDictionary(void* object) {
    return static_cast<pipeline::Dictionary*>(object);
}

bool value(void* object, const char* name, com::Variant& out) {
    if (!object || !name) return false;
    if (asDictionary(object)->GetValue(name, out) != com::S_OK) return false;
    return !std::holds_alternative<std::monostate>(out.value);
}

}  // namespace

int Ext_initComponent(const char* name, int, ExtCallback callback, void* context) {
    if (!name || !callback) return kError;
    std::lock_guard lock(registryMutex());
    components()[name] = {callback, context};
    return kOk;
}

int Ext_getAttr(void* object, const char* name, char* buffer, int size) {
    if (!buffer || size <= 0) return kError;
    buffer[0] = '\0';
    com::Variant v;
    std::string text;
    if (!value(object, name, v) || com::ToText(v, text) != com::S_OK) return kError;
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return kOk;
}

int Ext_getIntAttr(void* object, const char* name, std::int32_t* out) {
    if (!out) return kError;
    com::Variant v;
    if (!value(object, name, v) || com::ToInt32(v, *out) != com::S_OK) return kError;
    return kOk;
}

int Ext_setAttr(void* object, const char* name, const char* text) {
    if (!object || !name || !text) return kError;
    return asDictionary(object)->PutValue(name, std::string(text)) == com::S_OK ? kOk : kError;
}

int Ext_setError(void* order, const char* text, int, int) {
    if (!order || !text) return kError;
    pipeline::ISimpleList* errors = nullptr;
    if (pipeline::GetDictionaryList(asDictionary(order), "_Purchase_Errors", &errors) !=
            com::S_OK ||
        !errors)
        return kError;
    return errors->Add(std::string(text)) == com::S_OK ? kOk : kError;
}

int Ext_nthItem(void* order, void** item, int index) {
    if (!item) return kError;
    *item = nullptr;
    if (!order) return kError;
    pipeline::ISimpleList* items = nullptr;
    if (pipeline::GetDictionaryList(asDictionary(order), "Items", &items) != com::S_OK || !items)
        return kError;
    com::Variant v;
    if (index < 0 || index >= items->Count() || items->Item(index, v) != com::S_OK) return kError;
    const auto* object = std::get_if<com::Ptr<com::Object>>(&v.value);
    if (!object || !*object) return kError;
    auto* dictionary = dynamic_cast<pipeline::Dictionary*>(object->get());
    if (!dictionary) return kError;
    *item = dictionary;
    return kOk;
}

namespace pipeline {

bool RunOrderExtension(const std::string& component, Dictionary& order, int event, int* result) {
    Registered r{};
    {
        std::lock_guard lock(registryMutex());
        const auto it = components().find(component);
        if (it == components().end()) return false;
        r = it->second;
    }
    const int rc = r.callback(r.context, &order, event);
    if (result) *result = rc;
    return true;
}

void ResetOrderExtensions() {
    std::lock_guard lock(registryMutex());
    components().clear();
}

}  // namespace pipeline
