// Drives the payment control as a store's program does: loads it by ProgID, sets properties,
// calls its methods or runs it as a pipeline component, and prints what it left.
//
//   zov-zovpay-driver [register=LIBRARY] [NAME=VALUE]... [call=METHOD]... [execute]
//                     [order:KEY=VALUE]...
//
// Arguments run in order; "register" registers the library's classes first. Values given to
// the order form are texts. Prints each call's result, then every property, the order form's
// values after an execute, and the thread's error description.
#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <vector>

#include "com/registration.h"
#include "pipeline/pipeline.h"

namespace {

std::string Description() {
    com::Ptr<com::Object> info;
    if (com::GetErrorInfo(info) != com::S_OK) return {};
    std::string text;
    if (auto* e = com::Query<com::IErrorInfo>(info)) e->GetDescription(text);
    return text;
}

int Register(const std::string& library) {
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::printf("cannot load %s: %s\n", library.c_str(), ::dlerror());
        return 1;
    }
    using Entry = com::HRESULT (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, "DllRegisterServer"));
    const com::HRESULT hr = entry ? entry() : com::E_FAIL;
    std::printf("register: %d\n", hr);
    return com::Succeeded(hr) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args)
        if (a.rfind("register=", 0) == 0 && Register(a.substr(9)) != 0) return 1;

    com::Ptr<com::Object> control;
    const com::HRESULT created = com::CreateInstance("ZovPayCtrl.ZovPayCtrl", control);
    if (com::Failed(created)) {
        std::printf("cannot create ZovPayCtrl.ZovPayCtrl: %d\n", created);
        return 1;
    }
    auto* dispatch = com::Query<com::IDispatch>(control);
    auto* component = com::Query<pipeline::IPipelineComponent>(control);
    if (!dispatch || !component) return 1;

    auto order = pipeline::NewOrderForm();
    bool executed = false;
    for (const std::string& a : args) {
        if (a.rfind("register=", 0) == 0) continue;
        if (a.rfind("order:", 0) == 0) {
            const std::size_t eq = a.find('=');
            if (eq != std::string::npos) order->PutValue(a.substr(6, eq - 6), a.substr(eq + 1));
            continue;
        }
        if (a == "execute") {
            std::int32_t level = 1;
            const com::HRESULT hr =
                component->Execute(order.get(), pipeline::NewContext().get(), 0, &level);
            std::printf("execute: %d level %d\n", hr, level);
            executed = true;
            continue;
        }
        if (a.rfind("call=", 0) == 0) {
            std::vector<com::Variant> none;
            const com::HRESULT hr =
                dispatch->Invoke(a.substr(5), com::DispatchKind::kMethod, none, nullptr);
            std::printf("%s: %d\n", a.substr(5).c_str(), hr);
            continue;
        }
        const std::size_t eq = a.find('=');
        if (eq == std::string::npos) {
            std::printf("not understood: %s\n", a.c_str());
            return 2;
        }
        std::vector<com::Variant> value{com::Variant(a.substr(eq + 1))};
        const com::HRESULT hr =
            dispatch->Invoke(a.substr(0, eq), com::DispatchKind::kPut, value, nullptr);
        if (hr != com::S_OK) std::printf("set %s: %d\n", a.substr(0, eq).c_str(), hr);
    }

    for (const char* name :
         {"Merch_Code", "Tran_Code", "Req_Dir", "AVS_Mode", "Comment_Field", "CC_Number",
          "CC_Exp_Year", "CC_Exp_Month", "Order_Total", "Bill_To_ZIP", "Bill_To_St", "ZOVReq",
          "ZOVAns", "Approval_Code", "Clerk_Field", "CC_Swipe_Data"}) {
        std::vector<com::Variant> none;
        com::Variant v;
        dispatch->Invoke(name, com::DispatchKind::kGet, none, &v);
        std::string text;
        com::ToText(v, text);
        std::printf("%s = %s\n", name, text.c_str());
    }
    if (executed) {
        for (const std::string& key : order->Keys()) {
            com::Variant v;
            order->GetValue(key, v);
            std::string text;
            if (com::Failed(com::ToText(v, text))) {
                pipeline::ISimpleList* list = com::Query<pipeline::ISimpleList>(v.object());
                for (int i = 0; list && i < list->Count(); ++i) {
                    com::Variant item;
                    list->Item(i, item);
                    std::string t;
                    com::ToText(item, t);
                    text += (i ? " | " : "") + t;
                }
            }
            std::printf("order %s = %s\n", key.c_str(), text.c_str());
        }
    }
    std::printf("error: %s\n", Description().c_str());
    return 0;
}
