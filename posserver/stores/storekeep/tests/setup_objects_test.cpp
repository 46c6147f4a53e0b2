#include "com/custom_interface.h"
#include "com/registration.h"
#include "fixture.h"
#include "storekeep/setup_objects.h"

namespace {

using com::Ptr;
using storekeep::IStoreContext;

Ptr<com::Object> Create(const com::Guid& clsid) {
    void* raw = nullptr;
    EXPECT_EQ(DllGetClassObject(&clsid, &com::IClassFactory::kIid, &raw), com::S_OK);
    auto factory = Ptr<com::Object>::Adopt(static_cast<com::Object*>(raw));
    Ptr<com::Object> object;
    com::Query<com::IClassFactory>(factory)->CreateInstance(object);
    return object;
}

std::vector<std::string> Cards(IStoreContext* context, std::int32_t& count) {
    std::vector<com::Bstr> raw(8, nullptr);
    context->GetCards(&count, raw.data());
    std::vector<std::string> out;
    for (std::int32_t i = 0; i < count; ++i) {
        out.push_back(com::FromUtf16(com::BstrView(raw[static_cast<std::size_t>(i)])));
        com::SysFreeString(raw[static_cast<std::size_t>(i)]);
    }
    return out;
}

TEST(StoreContext, CardsAreCopiedUpToTheCountAndRemovedFirstFound) {
    const Ptr<com::Object> object = Create(storekeep::kClsidStoreContext);
    auto* context = com::Query<IStoreContext>(object);
    ASSERT_NE(context, nullptr);
    std::int32_t type = 9;
    context->GetStoreType(&type);
    EXPECT_EQ(type, 0);
    const char16_t* cards[] = {u"VISA", u"MC", u"VISA"};
    context->SetCards(3, cards);
    std::int32_t count = 5;
    EXPECT_EQ(Cards(context, count), (std::vector<std::string>{"VISA", "MC", "VISA"}));
    EXPECT_EQ(count, 3);
    count = 0;
    EXPECT_TRUE(Cards(context, count).empty());
    EXPECT_EQ(context->RemoveCard(u"VISA"), com::S_OK);
    count = 5;
    EXPECT_EQ(Cards(context, count), (std::vector<std::string>{"MC", "VISA"}));
    EXPECT_EQ(context->RemoveCard(u"visa"), com::S_FALSE);
    // The module stays loaded while an object lives.
    EXPECT_EQ(DllCanUnloadNow(), com::S_FALSE);
    const com::Guid other = com::MakeGuid("{00000000-0000-0000-0000-000000000001}");
    void* raw = nullptr;
    EXPECT_EQ(DllGetClassObject(&other, &com::IClassFactory::kIid, &raw),
              com::CLASS_E_CLASSNOTAVAILABLE);
}

class Registration : public StoreFixture {};

TEST_F(Registration, TwiceIsOneRegistrationAndUnregisteringKeepsTheTypeLibrary) {
    ASSERT_EQ(DllRegisterServer(), com::S_OK);
    ASSERT_EQ(DllRegisterServer(), com::S_OK);
    const std::string clsid = com::ToString(storekeep::kClsidStoreContext);
    std::string value;
    ASSERT_TRUE(com::ReadClassValue("Setupobj.StoreContext.1\\CLSID", "", value));
    EXPECT_EQ(value, "{BC39716F-9E59-457E-90EE-53674B31CAD3}");
    ASSERT_TRUE(com::ReadClassValue("CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel", value));
    EXPECT_EQ(value, "Both");
    EXPECT_EQ(registry::subkeys(registry::Hive::LocalMachine,
                                std::string(com::kClassesRoot) + "\\CLSID"),
              (std::vector<std::string>{com::ToString(storekeep::kClsidStoreContext),
                                        com::ToString(storekeep::kClsidMtilContext)}));
    // Created by ProgID through the registration, as the installer creates them.
    Ptr<com::Object> mtil;
    ASSERT_EQ(com::CreateInstance("Setupobj.mTILContext", mtil), com::S_OK);
    EXPECT_NE(com::Query<storekeep::ImTILContext>(mtil), nullptr);

    EXPECT_EQ(DllUnregisterServer(), com::S_OK);
    EXPECT_FALSE(com::ReadClassValue("Setupobj.StoreContext.1\\CLSID", "", value));
    EXPECT_FALSE(com::ReadClassValue("CLSID\\" + clsid, "", value));
    EXPECT_TRUE(com::ReadClassValue(
        "TypeLib\\" + com::ToString(storekeep::kLibidSetupObj) + "\\1.0", "", value));
    EXPECT_EQ(value, "setupobj 1.0 Type Library");
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(Registration, ARefusedClassRootFailsWithTheSystemsError) {
    registry::set_refused_keys(registry::Hive::LocalMachine, {com::kClassesRoot});
    EXPECT_EQ(DllRegisterServer(), com::HResultFromWin32(5));
}

}  // namespace
