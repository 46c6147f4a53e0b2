#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "errors.h"
#include "exchange.h"
#include "pipeline/pipeline.h"
#include "win32/clock.h"
#include "win32/message_box.h"
#include "zovpay_ctrl.h"

namespace {

namespace fs = std::filesystem;
using com::Variant;
using namespace zovpay;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// The machine-wide lock folder of this test program.
class LockFolder : public ::testing::Environment {
  public:
    static fs::path Path() {
        return fs::temp_directory_path() / ("zovpay-test-locks-" + std::to_string(getpid()));
    }
    void SetUp() override { setenv("ZOV_REQUEST_NUMBER_DIR", Path().c_str(), 1); }
    void TearDown() override { fs::remove_all(Path()); }
};
const auto* const g_lockFolder = ::testing::AddGlobalTestEnvironment(new LockFolder);

// The engine at the master, run from the clock's waits: takes each request file and (unless
// told otherwise) answers it.
struct EngineStandIn {
    fs::path dir;
    std::string answer = "\"YAB1234Y";
    bool take = true, answerIt = true;
    std::vector<std::pair<std::string, std::string>> requests;  // file name, bytes
    std::vector<std::string> answersSeenBeforeRequest;
    std::vector<unsigned> requestModes;

    void Poll() {
        if (!take) return;
        for (const auto& e : fs::directory_iterator(dir)) {
            if (e.path().extension() != ".req") continue;
            fs::path ans = e.path();
            ans.replace_extension(".ans");
            if (fs::exists(ans)) answersSeenBeforeRequest.push_back(ans.filename());
            requests.emplace_back(e.path().filename(), ReadFile(e.path()));
            requestModes.push_back(static_cast<unsigned>(fs::status(e.path()).permissions()));
            fs::remove(e.path());
            if (answerIt) WriteFile(ans, answer);
        }
    }
};

class ZovPayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        win32::clock::use_manual({2026, 7, 8, 12, 0, 0, 3});
        char pattern[] = "/tmp/zovpay-test-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir_ = pattern;
        engine_.dir = dir_;
        win32::clock::set_manual_wait_hook([this] { engine_.Poll(); });
        GetErrorDescription();  // no description left by another test
    }
    void TearDown() override {
        win32::clock::set_manual_wait_hook({});
        win32::clock::use_real();
        fs::remove_all(dir_);
    }
    com::Ptr<CZovPayCtrl> SaleControl() {
        auto c = com::MakeObject<CZovPayCtrl>();
        EXPECT_EQ(com::S_OK, c->Put("Req_Dir", dir_.string()));
        EXPECT_EQ(com::S_OK, c->Put("Merch_Code", "M1"));
        EXPECT_EQ(com::S_OK, c->Put("CC_Number", "4111111111111111"));
        EXPECT_EQ(com::S_OK, c->Put("CC_Exp_Year", std::int32_t{28}));
        EXPECT_EQ(com::S_OK, c->Put("CC_Exp_Month", std::int32_t{12}));
        EXPECT_EQ(com::S_OK, c->Put("Order_Total", 12.5));
        EXPECT_EQ(com::S_OK, c->Put("Bill_To_ZIP", "12345"));
        EXPECT_EQ(com::S_OK, c->Put("Bill_To_St", "1 Main St"));
        return c;
    }
    std::string Text(CZovPayCtrl& c, const char* name) {
        Variant v;
        c.Get(name, v);
        std::string t;
        com::ToText(v, t);
        return t;
    }
    // A control set for the pipeline path and an order form.
    com::Ptr<CZovPayCtrl> PipelineControl(int avsMode = 0) {
        auto c = com::MakeObject<CZovPayCtrl>();
        c->Put("Req_Dir", dir_.string());
        c->Put("Tran_Code", "C1");
        c->Put("Merch_Code", "12");
        c->Put("AVS_Mode", std::int32_t{avsMode});
        return c;
    }
    com::Ptr<pipeline::Dictionary> Order(std::int32_t total) {
        auto order = pipeline::NewOrderForm();
        order->PutValue("_cc_number", "4111111111111111");
        order->PutValue("_cc_expyear", std::int32_t{2028});
        order->PutValue("_cc_expmonth", std::int32_t{12});
        order->PutValue("_total_total", total);
        return order;
    }
    std::string OrderText(pipeline::Dictionary& order, const char* key) {
        Variant v;
        order.GetValue(key, v);
        return v.text() ? *v.text() : "";
    }
    std::vector<std::string> PurchaseErrors(pipeline::Dictionary& order) {
        pipeline::ISimpleList* list = nullptr;
        pipeline::GetDictionaryList(&order, "_Purchase_Errors", &list);
        std::vector<std::string> texts;
        for (int i = 0; list && i < list->Count(); ++i) {
            Variant v;
            list->Item(i, v);
            texts.push_back(*v.text());
        }
        return texts;
    }

    fs::path dir_;
    EngineStandIn engine_;
};

TEST_F(ZovPayTest, ASaleWritesTheGenericRequestAndTakesTheApproval) {
    auto c = SaleControl();
    EXPECT_EQ(0, c->Call("SubmitSaleTx"));
    ASSERT_EQ(1u, engine_.requests.size());
    EXPECT_EQ("vandr001.req", engine_.requests[0].first);
    const std::string request =
        "\"C1\",\"~M1~\",\"\",\"4111111111111111\",\"2812\",\"12.50\",\"12345\",\"1 Main St\",\"";
    EXPECT_EQ(request, engine_.requests[0].second);
    EXPECT_EQ(request, Text(*c, "ZOVReq"));
    EXPECT_EQ("\"YAB1234Y", Text(*c, "ZOVAns"));
    EXPECT_EQ("AB1234Y", Text(*c, "Approval_Code"));
    EXPECT_TRUE(fs::is_empty(dir_));  // the answer was read and deleted
    EXPECT_EQ("", GetErrorDescription());
    // The request holds the card number: owner and group (the engine's user), never others.
    EXPECT_EQ(std::vector<unsigned>{0660u}, engine_.requestModes);
    EXPECT_EQ(0770u, static_cast<unsigned>(fs::status(dir_).permissions()));
}

TEST_F(ZovPayTest, GenericLayoutsOfTheOtherKinds) {
    struct Case {
        const char* method;
        std::string ref;
        std::string request;
    } cases[] = {
        {"SubmitVoidSaleTx", "",
         "\"C2\",\"~M1~\",\"\",\"4111111111111111\",\"2812\",\"12.50\",\"\",\""},
        {"SubmitCreditVoidTx", "XY12",
         "\"CR\",\"~M1~\",\"\",\"4111111111111111\",\"2812\",\"12.50\",\"~XY12~\",\""},
        {"SubmitCreditReturnTx", "",
         "\"C3\",\"~M1~\",\"\",\"4111111111111111\",\"2812\",\"12.50\",\""},
        {"SubmitForceSaleTx", "A1",
         "\"C5\",\"~M1~\",\"\",\"4111111111111111\",\"2812\",\"12.50\",\"~A1~\",\"12345\",\"1 Main "
         "St\",\""},
        {"SubmitShipTx", "",
         "\"CO\",\"~M1~\",\"\",\"4111111111111111\",\"2812\",\"12.50\",\"12345\",\"1 Main St\",\""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.method);
        engine_.requests.clear();
        auto c = SaleControl();
        if (!k.ref.empty()) c->Put("Approval_Code", k.ref);
        EXPECT_EQ(0, c->Call(k.method));
        ASSERT_EQ(1u, engine_.requests.size());
        EXPECT_EQ(k.request, engine_.requests[0].second);
    }
}

TEST_F(ZovPayTest, SubmitChecksComeBeforeAnyFile) {
    struct Case {
        const char* property;
        Variant value;
        std::int32_t result;
        std::string description;
    } cases[] = {
        {"Bill_To_St", "x\",\"C3", -1000, "ZOV-1000 An error occurred. Field=Bill_To_St"},
        {"Comment_Field", "two\nlines", -1000, "ZOV-1000 An error occurred. Field=Comment_Field"},
        {"CC_Swipe_Data", "a\rb", -1000, "ZOV-1000 An error occurred. Field=CC_Swipe_Data"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.property);
        auto c = SaleControl();
        ASSERT_EQ(com::S_OK, c->Put(k.property, k.value));
        EXPECT_EQ(k.result, c->Call("SubmitSaleTx"));
        EXPECT_EQ(k.description, GetErrorDescription());
        EXPECT_TRUE(engine_.requests.empty());
        EXPECT_TRUE(fs::is_empty(dir_));
    }
    auto c = SaleControl();
    c->Put("ZOVReq", "");
    EXPECT_EQ(-1032, c->Call("SubmitReqAnsTx"));
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST_F(ZovPayTest, PropertySetters) {
    auto c = SaleControl();
    struct Case {
        const char* property;
        Variant value;
        std::int32_t result;
        std::string description;
        std::string kept;
    } cases[] = {
        {"Merch_Code", "", -1026, "ZOV-1026 Merchant code cannot be an empty string.", "M1"},
        {"AVS_Mode", std::int32_t{7}, -1023, "ZOV-1023 AVS mode must be between 0 and 4. Value=  7",
         "0"},
        {"CC_Exp_Month", std::int32_t{13}, -1029,
         "ZOV-1029 Credit Card expiry month must be in range 1-12. Value =  13", "12"},
        {"CC_Exp_Year", std::int32_t{-1}, -1028,
         "ZOV-1028 Credit Card expiry year cannot be negative. Value =  -1", "28"},
        {"Order_Total", 0.0, -1014, "ZOV-1014 Order total too small.  0.000000", "12.5"},
        {"Req_Dir", "", -1031, "ZOV-1031 The request directory cannot be an empty string.",
         dir_.string()},
        {"Approval_Code", "", 0, "", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.property);
        EXPECT_EQ(k.result, c->Put(k.property, k.value));
        EXPECT_EQ(k.description, GetErrorDescription());
        EXPECT_EQ(k.kept, Text(*c, k.property));
    }
    c->Put("Approval_Code", "OLD1");
    c->Put("Approval_Code", "");
    EXPECT_EQ("OLD1", Text(*c, "Approval_Code"));
    EXPECT_EQ(com::DISP_E_MEMBERNOTFOUND, c->Put("No_Such", "x"));

    c->Put("Clerk_Field", "ann");
    c->Put("CC_Swipe_Data", ";4111?");
    EXPECT_EQ(com::S_OK, c->Call("ResetProperties"));
    for (const char* name : {"Req_Dir", "Merch_Code", "CC_Number", "Bill_To_St", "Approval_Code"})
        EXPECT_EQ("", Text(*c, name)) << name;
    EXPECT_EQ("0", Text(*c, "Order_Total"));
    EXPECT_EQ("ann", Text(*c, "Clerk_Field"));
    EXPECT_EQ(";4111?", Text(*c, "CC_Swipe_Data"));
}

TEST_F(ZovPayTest, AnswersAndAddressVerification) {
    struct Case {
        std::string answer;
        int avs;
        std::int32_t result;
        std::string approval, description;
    } cases[] = {
        {"\"YAB1234Y", 2, 0, "AB1234Y", ""},
        {"\"YAB1234Y", 3, 0, "AB1234Y", ""},
        {"\"YAB1234Y", 4, -1021, "AB1234Y", "ZOV-1021 AVS Error:  level 4 failed:Y"},
        {"YAB1234A", 3, -1021, "AB1234A", "ZOV-1021 AVS Error:  level 3 failed:A"},
        {"qAB1234N", 0, 0, "AB1234N", ""},
        {"YAB1234X", 4, 0, "AB1234X", ""},
        {"YAB1234E", 2, -1015, "AB1234E", "ZOV-1015 AVS edit error."},
        {"YAB1234\"", 2, -1018, "AB1234\"", "ZOV-1018 No AVS response."},
        {"YAB12", 2, -1019, "AB12", "ZOV-1019 Unrecognised AVS response."},
        {"nX", 4, -2000, "", "The transaction was denied."},
        {"XABC", 0, -1020, "", "ZOV-1020 Unrecognised Vandrell response."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answer + " mode " + std::to_string(k.avs));
        engine_.answer = k.answer;
        auto c = SaleControl();
        c->Put("AVS_Mode", std::int32_t{k.avs});
        EXPECT_EQ(k.result, c->Call("SubmitAuthOnlyTx"));
        EXPECT_EQ(k.approval, Text(*c, "Approval_Code"));
        EXPECT_EQ(k.answer, Text(*c, "ZOVAns"));
        EXPECT_EQ(k.description, GetErrorDescription());
    }
}

TEST_F(ZovPayTest, ExpiryFields) {
    struct Case {
        std::int32_t year;
        std::string month;  // through the order form on the pipeline path
        std::string field, description;
    } cases[] = {
        {2001, "MAR", "0103", ""},
        {28, "12", "2812", ""},
        {1, "12", "", "ZOV-1012 Unknown credit card expiry year format. 1"},
        {2028, "mar", "", "ZOV-1013 Unknown credit card expiry month format. mar"},
        {2028, "13", "", "ZOV-1013 Unknown credit card expiry month format. 13"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.field + k.description);
        engine_.requests.clear();
        auto c = PipelineControl();
        auto order = Order(1999);
        order->PutValue("_cc_expyear", k.year);
        order->PutValue("_cc_expmonth", k.month);
        std::int32_t level = 1;
        c->Execute(order.get(), pipeline::NewContext().get(), 0, &level);
        if (k.description.empty()) {
            ASSERT_EQ(1u, engine_.requests.size());
            EXPECT_NE(std::string::npos, engine_.requests[0].second.find("\"" + k.field + "\""));
        } else {
            EXPECT_EQ(3, level);
            EXPECT_TRUE(engine_.requests.empty());
        }
        EXPECT_EQ(k.description, GetErrorDescription());
    }
    EXPECT_EQ(3, MonthFromName("MAR"));
    EXPECT_EQ(0, MonthFromName("mar"));
}

TEST_F(ZovPayTest, PipelineExecute) {
    auto c = PipelineControl();
    auto order = Order(1999);
    auto context = pipeline::NewContext();
    std::int32_t level = 0;
    EXPECT_EQ(0, c->Execute(order.get(), context.get(), 0, &level));
    EXPECT_EQ(1, level);
    ASSERT_EQ(1u, engine_.requests.size());
    EXPECT_EQ("\"C1\",\"~  12~\",\"\",\"4111111111111111\",\"2812\",\"19.99\",\"\"\n",
              engine_.requests[0].second);
    EXPECT_EQ("AB1234Y", OrderText(*order, "_payment_auth_code"));

    // With AVS the address follows; "*" takes the merchant code from the order form.
    engine_.requests.clear();
    c->Put("AVS_Mode", std::int32_t{2});
    c->Put("Merch_Code", "*");
    order->PutValue("merch_code", "ABCDE");
    order->PutValue("bill_to_zip", "12345");
    order->PutValue("bill_to_street", "1 Main St");
    EXPECT_EQ(0, c->Execute(order.get(), context.get(), 0, &level));
    ASSERT_EQ(1u, engine_.requests.size());
    EXPECT_EQ(
        "\"C1\",\"~ABCDE~\",\"\",\"4111111111111111\",\"2812\",\"19.99\",\"12345\",\"1 Main St\"\n",
        engine_.requests[0].second);

    // An AVS warning after an approval: level 2, result 0, approval written.
    engine_.answer = "YAB1234N";
    EXPECT_EQ(0, c->Execute(order.get(), context.get(), 0, &level));
    EXPECT_EQ(2, level);
    EXPECT_EQ("AB1234N", OrderText(*order, "_payment_auth_code"));
    GetErrorDescription();

    // A decline: level 2, result 0, the decline text in the order's errors, no approval.
    engine_.answer = "N DECLINED";
    EXPECT_EQ(0, c->Execute(order.get(), context.get(), 0, &level));
    EXPECT_EQ(2, level);
    EXPECT_EQ("", OrderText(*order, "_payment_auth_code"));
    EXPECT_EQ(std::vector<std::string>{"Unable to authorize payment."}, PurchaseErrors(*order));

    // A total of 0: level 3, nothing written.
    engine_.requests.clear();
    auto zero = Order(0);
    EXPECT_EQ(-1014, PipelineControl()->Execute(zero.get(), context.get(), 0, &level));
    EXPECT_EQ(3, level);
    EXPECT_EQ("ZOV-1014 Order total too small. Order amount: 0.00", GetErrorDescription());
    EXPECT_TRUE(engine_.requests.empty());

    // The order form fails to answer for a key.
    auto broken = Order(1999);
    broken->FailKey("_cc_number");
    level = 7;
    EXPECT_EQ(1, PipelineControl()->Execute(broken.get(), context.get(), 0, &level));
    EXPECT_EQ(7, level);
    EXPECT_EQ("ZOV-1025 Failed to read field from Commerce Server Order object. Field= _cc_number",
              GetErrorDescription());

    EXPECT_EQ(com::E_INVALIDARG, c->Execute(nullptr, context.get(), 0, &level));
    auto bad = PipelineControl(0);
    auto stream = com::MakeObject<com::MemoryStream>();
    // AVS mode 7 can only come from a stream.
    std::string bytes;
    for (int i = 0; i < 3; ++i) bytes += std::string("\0\0\0\0", 4);
    bytes += std::string("\x07\0\0\0", 4) + std::string("\0\0\0\0", 4);
    auto seven = com::MakeObject<com::MemoryStream>(bytes);
    ASSERT_EQ(com::S_OK, bad->Load(seven.get()));
    auto fresh = Order(1999);
    EXPECT_EQ(-1023, bad->Execute(fresh.get(), context.get(), 0, &level));
    EXPECT_EQ("", OrderText(*fresh, "_payment_auth_code"));
}

TEST_F(ZovPayTest, WaitsOnThePlatformClock) {
    // Nobody takes the request: deleted after 300 s, number given back.
    engine_.take = false;
    auto c = SaleControl();
    const auto start = win32::clock::elapsed_ms();
    EXPECT_EQ(-1036, c->Call("SubmitSaleTx"));
    EXPECT_GE(win32::clock::elapsed_ms() - start, 300000);
    EXPECT_LT(win32::clock::elapsed_ms() - start, 302000);
    EXPECT_TRUE(fs::is_empty(dir_));
    EXPECT_EQ(1, Pool().TakeNumber());
    Pool().ReleaseNumber(1);
    GetErrorDescription();

    // Taken but never answered: 500 s, and the number stays out until its late answer is gone.
    engine_.take = true;
    engine_.answerIt = false;
    EXPECT_EQ(-1011, c->Call("SubmitSaleTx"));
    EXPECT_EQ("ZOV-1011 Timed out waiting for ANS (answer) file.", GetErrorDescription());
    EXPECT_EQ(2, Pool().TakeNumber());
    Pool().ReleaseNumber(2);
    WriteFile(dir_ / "vandr001.ans", "YLATE00Y");  // the late answer arrives
    EXPECT_EQ(1, Pool().TakeNumber());             // deleted by this take
    EXPECT_FALSE(fs::exists(dir_ / "vandr001.ans"));
    Pool().ReleaseNumber(1);
}

TEST_F(ZovPayTest, AStaleAnswerIsGoneBeforeTheRequestIsWritten) {
    WriteFile(dir_ / "vandr001.ans", "YSTALE0Y");
    auto c = SaleControl();
    EXPECT_EQ(0, c->Call("SubmitSaleTx"));
    EXPECT_TRUE(engine_.answersSeenBeforeRequest.empty());
    EXPECT_EQ("AB1234Y", Text(*c, "Approval_Code"));
}

TEST_F(ZovPayTest, RequestNumbersAreUniqueAcrossPools) {
    RequestNumberPool a(LockFolder::Path().string()), b(LockFolder::Path().string());
    const int first = a.TakeNumber();
    const int second = b.TakeNumber();
    EXPECT_EQ(1, first);
    EXPECT_EQ(2, second);
    a.ReleaseNumber(first);
    EXPECT_EQ(1, b.TakeNumber());
    // An hour after a late answer was expected, the number is free again.
    a.ReleaseAfterLateAnswer(1, "/nonexistent/vandr001.ans");
    b.ReleaseNumber(1);
    b.ReleaseNumber(2);
    EXPECT_EQ(1, a.TakeNumber());  // a's own hold ended with its release (no answer recorded)
    a.ReleaseAfterLateAnswer(1, (dir_ / "vandr001.ans").string());
    EXPECT_EQ(2, a.TakeNumber());
    win32::clock::advance_ms(3601 * 1000);
    EXPECT_EQ(1, b.TakeNumber());
    EXPECT_EQ("\\vandr007.req", CZOVTx::RequestFileName("", 7));
    EXPECT_EQ("D\\\\vandr007.ans", CZOVTx::AnswerFileName("D\\", 7));
}

TEST_F(ZovPayTest, NoNumberFreeIsReportedWithoutWaiting) {
    RequestNumberPool other(LockFolder::Path().string());
    for (int i = 0; i < 999; ++i) ASSERT_NE(0, other.TakeNumber());
    EXPECT_EQ(0, other.TakeNumber());
    auto c = SaleControl();
    EXPECT_EQ(-1000, c->Call("SubmitSaleTx"));
    EXPECT_EQ("ZOV-1000 An error occurred. No request number free.", GetErrorDescription());
    EXPECT_TRUE(fs::is_empty(dir_));
}

TEST(ZovPayErrors, ReportsAndLevels) {
    GetErrorDescription();
    COLEAutomationDevError dev;
    EXPECT_EQ(-1000, dev.Report(0, ""));
    EXPECT_EQ("ZOV-1000 An error occurred.", GetErrorDescription());
    dev.Report(12, "123");
    dev.Report(3, "");
    EXPECT_EQ(
        "ZOV-1003 Credit card field _cc_number not found in order.\n\rZOV-1012 Unknown "
        "credit card expiry year format. 123",
        GetErrorDescription());

    struct Case {
        std::vector<int> codes;
        int level;
    } cases[] = {{{1, 15}, 3}, {{25}, 1}, {{15}, 2}, {{15, 20}, 3}, {{23, 26}, 1}};
    for (const Case& k : cases) {
        CCommerceServerDevError cs;
        for (int code : k.codes) cs.Report(code, "");
        EXPECT_EQ(k.level, cs.level());
    }
    GetErrorDescription();

    COLEAutomationUserError user;
    EXPECT_EQ(-2000, user.Report(0, ""));
    EXPECT_EQ("The transaction was denied.", GetErrorDescription());
    auto order = pipeline::NewOrderForm();
    auto context = pipeline::NewContext();
    CCommerceServerUserError csUser(order.get(), context.get());
    EXPECT_EQ(0, csUser.Report(0, ""));
    EXPECT_EQ(1, csUser.reports());
    EXPECT_THROW(CCommerceServerUserError(order.get(), nullptr), std::runtime_error);
    EXPECT_THROW(CZOVTx(nullptr), std::runtime_error);
}

TEST(ZovPayPersistence, StreamAndStorage) {
    auto c = com::MakeObject<CZovPayCtrl>();
    c->Put("Req_Dir", "C:\\req");
    c->Put("Merch_Code", "M1");
    c->Put("Tran_Code", "C6");
    c->Put("AVS_Mode", std::int32_t{3});
    c->Put("Comment_Field", "note");
    auto stream = com::MakeObject<com::MemoryStream>();
    ASSERT_EQ(com::S_OK, c->Save(stream.get(), true));
    const std::string& b = stream->bytes();
    ASSERT_GE(b.size(), 16u);
    EXPECT_EQ(std::string("\x06\0\0\0", 4), b.substr(0, 4));
    EXPECT_EQ(std::string("C\0:\0\\\0r\0e\0q\0", 12), b.substr(4, 12));

    auto copy = com::MakeObject<CZovPayCtrl>();
    stream->Rewind();
    ASSERT_EQ(com::S_OK, copy->Load(stream.get()));
    for (const char* name : {"Req_Dir", "Merch_Code", "Tran_Code", "AVS_Mode", "Comment_Field"}) {
        Variant x, y;
        c->Get(name, x);
        copy->Get(name, y);
        std::string tx, ty;
        com::ToText(x, tx);
        com::ToText(y, ty);
        EXPECT_EQ(tx, ty) << name;
    }
    // A damaged stream: old values kept.
    for (const std::string& damaged :
         {std::string("\xFF\xFF\xFF\xFF", 4), std::string("\x07\0\0\0C\0", 6), b.substr(0, 20)}) {
        auto s = com::MakeObject<com::MemoryStream>(damaged);
        EXPECT_EQ(com::STG_E_READFAULT, copy->Load(s.get()));
        Variant v;
        copy->Get("Req_Dir", v);
        EXPECT_EQ("C:\\req", *v.text());
    }

    auto storage = com::MakeObject<com::MemoryStorage>();
    auto* ps = com::Query<com::IPersistStorage>(c);
    ASSERT_NE(nullptr, ps);
    ASSERT_EQ(com::S_OK, ps->Save(storage.get(), true));
    auto third = com::MakeObject<CZovPayCtrl>();
    ASSERT_EQ(com::S_OK, com::Query<com::IPersistStorage>(third)->Load(storage.get()));
    Variant v;
    third->Get("Tran_Code", v);
    EXPECT_EQ("C6", *v.text());

    std::uint64_t size = 99;
    EXPECT_EQ(com::E_INVALIDARG, c->GetSizeMax(nullptr));
    EXPECT_EQ(com::E_UNEXPECTED, c->GetSizeMax(&size));
    EXPECT_EQ(com::S_OK, c->InitNew());
    EXPECT_EQ(com::E_UNEXPECTED, c->InitNew());
    EXPECT_EQ(com::S_OK, c->GetSizeMax(&size));
    EXPECT_EQ(0u, size);
    com::Guid clsid;
    c->GetClassID(clsid);
    EXPECT_EQ(CLSID_ZovPayCtrl, clsid);
    EXPECT_EQ(com::S_OK, c->InterfaceSupportsErrorInfo(IID_IZovPayCtrl));
    EXPECT_EQ(com::S_FALSE, c->InterfaceSupportsErrorInfo(com::IPersistStreamInit::kIid));
    std::vector<com::Guid> pages;
    ASSERT_NE(nullptr, com::Query<com::ISpecifyPropertyPages>(c));
    com::Query<com::ISpecifyPropertyPages>(c)->GetPages(pages);
    EXPECT_EQ(std::vector<com::Guid>{CLSID_ZovPayPropSheet1}, pages);
    Variant read;
    c->ValuesRead(read);
    EXPECT_EQ(5u, std::get<Variant::Array>(read.value).size());
}

TEST(ZovPayPropertyPage, ApplyStopsAtARefusedValueAndShowsWhy) {
    GetErrorDescription();
    std::vector<std::string> boxes;
    const auto previous = win32::set_message_box_handler([&](const win32::MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return win32::kIdOk;
    });
    auto c = com::MakeObject<CZovPayCtrl>();
    c->Put("Merch_Code", "M1");
    c->Put("AVS_Mode", std::int32_t{2});
    CZovPayPropSheet1 page;
    page.SetObjects({com::Ptr<com::Object>(c)});
    CZovPayPropSheet1::Boxes b = page.Fill();
    EXPECT_EQ("M1", b.merchCode);
    EXPECT_EQ("2", b.avsMode);
    b.reqDir = "/srv/req";
    b.tranCode = "C1";
    b.avsMode = "4";
    page.SetDirty();
    EXPECT_EQ(com::S_OK, page.Apply(b));
    EXPECT_FALSE(page.dirty());
    Variant v;
    c->Get("AVS_Mode", v);
    EXPECT_EQ(4, std::get<std::int32_t>(v.value));
    b.merchCode = "";
    b.tranCode = "C3";
    EXPECT_EQ(-1026, page.Apply(b));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("ZOV-1026 Merchant code cannot be an empty string.", boxes[0]);
    c->Get("Tran_Code", v);
    EXPECT_EQ("C1", *v.text());  // the rest was not changed
    win32::set_message_box_handler(previous);
}

}  // namespace
