// Drives a component as a store's program does: loads it by ProgID, sets properties, calls its
// methods or runs it as a pipeline component, shows its property page, and prints what it left.
//
//   zov-zovpay-driver [register=LIBRARY]... [unregister=LIBRARY]... [progid=PROGID]
//                     [object=NAME:PROGID]... [[NAME.]PROPERTY=VALUE]... [get=[NAME.]PROPERTY]...
//                     [call=[NAME.]METHOD[(ARGUMENT,...)]]... [execute] [order:KEY=VALUE]...
//                     [message:NAME=TEXT]... [page] [page:CONTROL=VALUE]... [page-ok]
//
// Arguments run in order; "register" and "unregister" run first. The main object is "progid"'s
// (the payment control's when none is given); "object" makes more, named for arguments: an
// argument "@NAME" passes that object, any other is a text. Values given to the order form are
// texts, "message:" teaches the site's message manager a text; "execute" runs the object, with
// the settings given it, as a pipeline runs its component. "page" shows the first page the object names, "page:" sets its controls and "page-ok"
// applies it. Prints each call's result, the payment control's properties, the order form's
// values after an execute, and the thread's error description.
#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "com/registration.h"
#include "masked_card.h"
#include "pipeline/pipeline.h"

namespace {

constexpr char kDefaultProgId[] = "ZovPayCtrl.ZovPayCtrl";

std::string Description() {
    com::Ptr<com::Object> info;
    if (com::GetErrorInfo(info) != com::S_OK) return {};
    std::string text;
    if (auto* e = com::Query<com::IErrorInfo>(info)) e->GetDescription(text);
    return text;
}

int RunEntry(const std::string& library, const char* entryName) {
    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::printf("cannot load %s: %s\n", library.c_str(), ::dlerror());
        return 1;
    }
    using Entry = com::HRESULT (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(handle, entryName));
    const com::HRESULT hr = entry ? entry() : com::E_FAIL;
    std::printf("%s: %d\n", entryName[3] == 'R' ? "register" : "unregister", hr);
    return com::Succeeded(hr) ? 0 : 1;
}

std::string TextOf(const com::Variant& v) {
    std::string text;
    if (com::Failed(com::ToText(v, text))) {
        auto* list = com::Query<pipeline::ISimpleList>(v.object());
        for (int i = 0; list && i < list->Count(); ++i) {
            com::Variant item;
            list->Item(i, item);
            std::string t;
            com::ToText(item, t);
            text += (i ? " | " : "") + t;
        }
        if (!list && v.object()) text = "(object)";
    }
    return text;
}

struct Driver {
    std::map<std::string, com::Ptr<com::Object>> objects;
    com::Ptr<com::Object> page;

    // "NAME.rest" for a named object, else the main one.
    com::IDispatch* Target(std::string& member) {
        const std::size_t dot = member.find('.');
        std::string name;
        if (dot != std::string::npos && objects.count(member.substr(0, dot))) {
            name = member.substr(0, dot);
            member.erase(0, dot + 1);
        }
        return com::Query<com::IDispatch>(objects[name]);
    }

    std::vector<com::Variant> Arguments(const std::string& list) {
        std::vector<com::Variant> args;
        if (list.empty()) return args;
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = list.find(',', start);
            const std::string a = list.substr(start, comma - start);
            if (a.size() > 1 && a[0] == '@' && objects.count(a.substr(1)))
                args.emplace_back(objects[a.substr(1)]);
            else
                args.emplace_back(a);
            if (comma == std::string::npos) return args;
            start = comma + 1;
        }
    }

    void Call(std::string call) {
        std::string list;
        if (const std::size_t open = call.find('('); open != std::string::npos) {
            list = call.substr(open + 1, call.size() - open - 2);
            call.erase(open);
        }
        const std::string shown = call;
        com::IDispatch* d = Target(call);
        std::vector<com::Variant> args = Arguments(list);
        com::Variant result;
        const com::HRESULT hr =
            d ? d->Invoke(call, com::DispatchKind::kMethod, args, &result) : com::E_NOINTERFACE;
        if (result.empty())
            std::printf("%s: %d\n", shown.c_str(), hr);
        else
            std::printf("%s: %d = %s\n", shown.c_str(), hr, TextOf(result).c_str());
    }

    void Get(std::string member) {
        const std::string shown = member;
        com::IDispatch* d = Target(member);
        std::vector<com::Variant> none;
        com::Variant v;
        const com::HRESULT hr =
            d ? d->Invoke(member, com::DispatchKind::kGet, none, &v) : com::E_NOINTERFACE;
        if (com::Failed(hr))
            std::printf("get %s: %d\n", shown.c_str(), hr);
        else
            std::printf("%s = %s\n", shown.c_str(), TextOf(v).c_str());
    }

    // The page's controls answer by name through its dispatch side.
    void ShowPage() {
        auto* pages = com::Query<com::ISpecifyPropertyPages>(objects[""]);
        std::vector<com::Guid> ids;
        if (!pages || com::Failed(pages->GetPages(ids)) || ids.empty()) {
            std::printf("page: none\n");
            return;
        }
        const com::HRESULT hr = com::CreateInstance(ids[0], page);
        auto* p = com::Query<com::IPropertyPage>(page);
        if (!p) {
            std::printf("page %s: %d\n", com::ToString(ids[0]).c_str(), hr);
            return;
        }
        p->SetObjects({objects[""]});
        std::printf("page %s: %d\n", com::ToString(ids[0]).c_str(), p->Activate());
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string progId = kDefaultProgId;
    for (const std::string& a : args) {
        if (a.rfind("register=", 0) == 0 && RunEntry(a.substr(9), "DllRegisterServer") != 0)
            return 1;
        if (a.rfind("unregister=", 0) == 0 && RunEntry(a.substr(11), "DllUnregisterServer") != 0)
            return 1;
        if (a.rfind("progid=", 0) == 0) progId = a.substr(7);
    }
    bool onlyRegistration = !args.empty();
    for (const std::string& a : args)
        if (a.rfind("register=", 0) != 0 && a.rfind("unregister=", 0) != 0) onlyRegistration = false;
    if (onlyRegistration) return 0;

    Driver driver;
    const com::HRESULT created = com::CreateInstance(progId, driver.objects[""]);
    if (com::Failed(created)) {
        std::printf("cannot create %s: %d\n", progId.c_str(), created);
        return 1;
    }
    auto* dispatch = com::Query<com::IDispatch>(driver.objects[""]);
    if (!dispatch) return 1;

    auto order = pipeline::NewOrderForm();
    auto context = pipeline::NewContext();
    bool executed = false;
    for (const std::string& a : args) {
        if (a.rfind("register=", 0) == 0 || a.rfind("unregister=", 0) == 0 ||
            a.rfind("progid=", 0) == 0)
            continue;
        if (a.rfind("object=", 0) == 0) {
            const std::size_t colon = a.find(':');
            if (colon == std::string::npos) return 2;
            const std::string name = a.substr(7, colon - 7);
            const com::HRESULT hr = com::CreateInstance(a.substr(colon + 1), driver.objects[name]);
            if (com::Failed(hr)) std::printf("cannot create %s: %d\n", a.c_str() + colon + 1, hr);
            continue;
        }
        if (a.rfind("order:", 0) == 0) {
            const std::size_t eq = a.find('=');
            if (eq != std::string::npos) order->PutValue(a.substr(6, eq - 6), a.substr(eq + 1));
            continue;
        }
        if (a == "execute") {
            auto* component = com::Query<pipeline::IPipelineComponent>(driver.objects[""]);
            std::int32_t level = 1;
            const com::HRESULT hr =
                component ? component->Execute(order.get(), context.get(), 0, &level)
                          : com::E_NOINTERFACE;
            std::printf("execute: %d level %d\n", hr, level);
            executed = true;
            continue;
        }
        if (a.rfind("message:", 0) == 0) {
            const std::size_t eq = a.find('=');
            com::Variant manager;
            context->GetValue("MessageManager", manager);
            auto* m = dynamic_cast<pipeline::MessageManager*>(manager.object());
            if (m && eq != std::string::npos) m->AddMessage(a.substr(8, eq - 8), a.substr(eq + 1));
            continue;
        }
        if (a == "page") {
            driver.ShowPage();
            continue;
        }
        if (a.rfind("page:", 0) == 0) {
            const std::size_t eq = a.find('=');
            auto* d = com::Query<com::IDispatch>(driver.page);
            if (!d || eq == std::string::npos) return 2;
            std::vector<com::Variant> value{com::Variant(a.substr(eq + 1))};
            const com::HRESULT hr =
                d->Invoke(a.substr(5, eq - 5), com::DispatchKind::kPut, value, nullptr);
            if (hr != com::S_OK) std::printf("page %s: %d\n", a.substr(5, eq - 5).c_str(), hr);
            continue;
        }
        if (a == "page-ok") {
            auto* p = com::Query<com::IPropertyPage>(driver.page);
            std::printf("page-ok: %d\n", p ? p->Apply() : com::E_NOINTERFACE);
            continue;
        }
        if (a.rfind("call=", 0) == 0) {
            driver.Call(a.substr(5));
            continue;
        }
        if (a.rfind("get=", 0) == 0) {
            driver.Get(a.substr(4));
            continue;
        }
        const std::size_t eq = a.find('=');
        if (eq == std::string::npos) {
            std::printf("not understood: %s\n", a.c_str());
            return 2;
        }
        std::string member = a.substr(0, eq);
        com::IDispatch* d = driver.Target(member);
        std::vector<com::Variant> value{com::Variant(a.substr(eq + 1))};
        const com::HRESULT hr =
            d ? d->Invoke(member, com::DispatchKind::kPut, value, nullptr) : com::E_NOINTERFACE;
        if (hr != com::S_OK) std::printf("set %s: %d\n", a.substr(0, eq).c_str(), hr);
    }

    if (progId == kDefaultProgId)
        for (const char* name :
             {"Merch_Code", "Tran_Code", "Req_Dir", "AVS_Mode", "Comment_Field", "CC_Number",
              "CC_Exp_Year", "CC_Exp_Month", "Order_Total", "Bill_To_ZIP", "Bill_To_St", "ZOVReq",
              "ZOVAns", "Approval_Code", "Clerk_Field", "CC_Swipe_Data"}) {
            std::vector<com::Variant> none;
            com::Variant v;
            dispatch->Invoke(name, com::DispatchKind::kGet, none, &v);
            std::printf("%s = %s\n", name, TextOf(v).c_str());
        }
    if (executed)
        for (const std::string& key : order->Keys()) {
            com::Variant v;
            order->GetValue(key, v);
            std::printf("order %s = %s\n", key.c_str(),
                        testing_tools::MaskedCardNumbers(TextOf(v)).c_str());
        }
    std::printf("error: %s\n", Description().c_str());
    return 0;
}
