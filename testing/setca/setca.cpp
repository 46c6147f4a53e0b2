#include "setca.h"

namespace setca {

SetCa::SetCa() {
    host_.AddHandler("/wakeup", [this](const web::CgiRequest& r) { return Answer(r, true); });
    host_.AddHandler("/setcert", [this](const web::CgiRequest& r) { return Answer(r, false); });
}

SetCa::~SetCa() { host_.Stop(); }

bool SetCa::Start(std::uint16_t port) { return host_.Start(port); }

std::string SetCa::wakeup_address() const {
    return "http://127.0.0.1:" + std::to_string(port()) + "/wakeup";
}

std::string SetCa::set_address() const {
    return "http://127.0.0.1:" + std::to_string(port()) + "/setcert";
}

void SetCa::SetWakeup(std::vector<std::string> brands, std::string set_address) {
    std::lock_guard guard(lock_);
    brands_ = std::move(brands);
    set_address_ = std::move(set_address);
}

std::string SetCa::WakeupMessage() const {
    std::lock_guard guard(lock_);
    std::string text;
    for (const std::string& brand : brands_) text += "X-SET-Brand: " + brand + "\r\n";
    text += "X-SET-SET-URL: " + (set_address_.empty() ? set_address() : set_address_) + "\r\n\r\n";
    return text;
}

void SetCa::SetReply(Reply reply) {
    std::lock_guard guard(lock_);
    reply_ = std::move(reply);
}

std::vector<Received> SetCa::received() const {
    std::lock_guard guard(lock_);
    return received_;
}

web::CgiResponse SetCa::Answer(const web::CgiRequest& request, bool wakeup) {
    web::CgiResponse response;
    if (wakeup) {
        response.headers.emplace_back("Content-Type", "application/set-wakeup");
        response.body = WakeupMessage();
    }
    std::lock_guard guard(lock_);
    received_.push_back({request.method, request.scriptName, request.rawHeaders, request.body});
    if (wakeup) return response;
    response.status = reply_.status;
    response.reason = reply_.status == 200 ? "OK" : "Error";
    if (!reply_.content_type.empty()) response.headers.emplace_back("Content-Type", reply_.content_type);
    response.body = reply_.body;
    return response;
}

}  // namespace setca
