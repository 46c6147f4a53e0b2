// The card payment component's hot paths beside floors doing the same essential work: a 20-pair
// block signed and form-encoded beside libcurl's escaping and one MD5 over the same texts, and
// whole payments to the service stand-in on loopback HTTPS beside plain libcurl posts of the
// same body, each post on a new connection as the component's are.
#include <curl/curl.h>
#include <openssl/evp.h>

#include <string>

#include "floor.h"
#include "http/http.h"
#include "message_block.h"
#include "payment.h"
#include "payservice.h"
#include "pipeline/pipeline.h"

namespace {

sslpay::PairList TwentyPairs() {
    sslpay::PairList list;
    for (int i = 0; i < 20; ++i)
        list.push_back(
            {"cpi.field-" + std::to_string(i), "value & text " + std::to_string(i * 37)});
    return list;
}

void BM_SslpaySignAndEncode(benchmark::State& state) {
    const sslpay::PairList pairs = TwentyPairs();
    for (auto _ : state) {
        sslpay::CMessageBlock block;
        for (const sslpay::Pair& p : pairs) block.AddPair(p.name, p.value);
        block.Sign("cpi", "kaplu-vorn-zeba", "cpi.sign");
        std::string text;
        block.Encode(text);
        benchmark::DoNotOptimize(text);
    }
    zov::bench::AgainstFloor(state, "BM_SslpaySignAndEncodeFloor", "2x");
}
BENCHMARK(BM_SslpaySignAndEncode);

void BM_SslpaySignAndEncodeFloor(benchmark::State& state) {
    const sslpay::PairList pairs = TwentyPairs();
    CURL* curl = curl_easy_init();
    for (auto _ : state) {
        std::string signed_ = "kaplu-vorn-zeba", text;
        for (const sslpay::Pair& p : pairs) signed_ += p.value;
        signed_ += "kaplu-vorn-zeba";
        unsigned char digest[16];
        unsigned int n = 0;
        EVP_Digest(signed_.data(), signed_.size(), digest, &n, EVP_md5(), nullptr);
        for (const sslpay::Pair& p : pairs) {
            char* name = curl_easy_escape(curl, p.name.c_str(), static_cast<int>(p.name.size()));
            char* value = curl_easy_escape(curl, p.value.c_str(), static_cast<int>(p.value.size()));
            text += name;
            text += '=';
            text += value;
            text += '&';
            curl_free(name);
            curl_free(value);
        }
        benchmark::DoNotOptimize(digest);
        benchmark::DoNotOptimize(text);
    }
    curl_easy_cleanup(curl);
}
BENCHMARK(BM_SslpaySignAndEncodeFloor);

struct Service {
    Service() : service("kaplu-vorn-zeba", payservice::Certificate::kValid) {
        http::set_ca_file(std::string(ZOV_SETPKI_DIR) + "/tls-ca.pem");
        service.Start();
        host = "https://127.0.0.1:" + std::to_string(service.port()) + "/cgi-bin/";
    }
    payservice::PayService service;
    std::string host;
};
Service& TheService() {
    static Service s;
    return s;
}

com::Ptr<pipeline::Dictionary> Order() {
    auto order = pipeline::NewOrderForm();
    for (const auto& [k, v] : std::initializer_list<std::pair<const char*, const char*>>{
             {"order_id", "42"},
             {"_total_total", "1999"},
             {"_cc_number", "4111111111111111"},
             {"_cc_expmonth", "12"},
             {"_cc_expyear", "2028"},
             {"bill_to_name", "A B"},
             {"bill_to_street", "1 Main St"},
             {"bill_to_city", "C"},
             {"bill_to_state", "IL"},
             {"bill_to_zip", "62701"},
             {"bill_to_country", "US"}})
        order->PutValue(k, com::Variant(v));
    return order;
}

void BM_SslpayExecute(benchmark::State& state) {
    Service& s = TheService();
    sslpay::Settings settings;
    settings.zrid = "M1";
    settings.secret = "kaplu-vorn-zeba";
    settings.hostLocation = s.host;
    auto context = pipeline::NewContext();
    for (auto _ : state) {
        auto order = Order();
        std::int32_t level = 0;
        sslpay::ExecutePayment(settings, "XBLN SSLCreditPayment 1.0.0.1", order.get(),
                               context.get(), level);
        if (level != 1) state.SkipWithError("not paid");
    }
    zov::bench::AgainstFloor(state, "BM_SslpayExecuteFloor", "1.2x");
}
BENCHMARK(BM_SslpayExecute)->Threads(8)->UseRealTime();

void BM_SslpayExecuteFloor(benchmark::State& state) {
    Service& s = TheService();
    // The body the component posts for the same order, taken from one payment.
    static const std::string body = [&] {
        sslpay::Settings settings;
        settings.zrid = "M1";
        settings.secret = "kaplu-vorn-zeba";
        settings.hostLocation = s.host;
        auto order = Order();
        auto context = pipeline::NewContext();
        std::int32_t level = 0;
        sslpay::ExecutePayment(settings, "XBLN SSLCreditPayment 1.0.0.1", order.get(),
                               context.get(), level);
        const auto got = s.service.received();
        return got.empty() ? std::string() : got.back().body;
    }();
    const std::string url = s.host + "cardin.cgi/M1";
    const std::string ca = std::string(ZOV_SETPKI_DIR) + "/tls-ca.pem";
    for (auto _ : state) {
        CURL* curl = curl_easy_init();
        std::string answer;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(
            curl, CURLOPT_WRITEFUNCTION, +[](char* d, std::size_t n, std::size_t m, void* out) {
                static_cast<std::string*>(out)->append(d, n * m);
                return n * m;
            });
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
        if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("post failed");
        curl_easy_cleanup(curl);
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_SslpayExecuteFloor)->Threads(8)->UseRealTime();

}  // namespace
