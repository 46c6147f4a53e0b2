#include "posportsim.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace posportsim {

namespace {

constexpr char kSTX = 0x02, kETX = 0x03, kACK = 0x06, kNAK = 0x15, kFS = 0x1C;

std::string Envelope(std::string_view inner, bool good_lrc) {
    std::string frame(1, kSTX);
    const std::size_t length = inner.size();
    frame += static_cast<char>(((length / 1000) << 4) | ((length / 100) % 10));
    frame += static_cast<char>((((length % 100) / 10) << 4) | (length % 10));
    frame += inner;
    frame += kETX;
    char lrc = 0;
    for (std::size_t i = 1; i < frame.size(); ++i) lrc ^= frame[i];
    frame += static_cast<char>(good_lrc ? lrc : lrc ^ 0x5A);
    return frame;
}

int Digits(std::uint8_t b) { return (b >> 4) * 10 + (b & 15); }

}  // namespace

std::string Tag(int tag, std::string_view value) {
    std::string field;
    field += static_cast<char>(tag);
    field += static_cast<char>(value.size());
    field += value;
    return field;
}

std::string ResponseFrame(int code, std::string_view presentation, std::string_view tags) {
    std::string inner = "60000" "4000120";
    inner += static_cast<char>('0' + code / 10 % 10);
    inner += static_cast<char>('0' + code % 10);
    inner += presentation.substr(0, 2);
    inner += '0';
    inner += kFS;
    inner += tags;
    return Envelope(inner, true);
}

std::string BodyTag(std::string_view body, int tag) {
    std::size_t pos = 0;
    while (pos + 2 <= body.size()) {
        const std::size_t size = static_cast<std::uint8_t>(body[pos + 1]);
        if (pos + 2 + size > body.size()) break;
        if (static_cast<std::uint8_t>(body[pos]) == tag) return std::string(body.substr(pos + 2, size));
        pos += 2 + size;
    }
    return {};
}

std::string DefaultTags(const Request& request) {
    std::string tags;
    for (int tag : {18, 50, 51, 65}) {
        const std::string value = BodyTag(request.body, tag);
        if (!value.empty()) tags += Tag(tag, value);
    }
    if (request.code == 80) return tags + Tag(0, "00") + Tag(1, "654321");
    // The batch exchanges, answered as the demonstration device answers them.
    switch (request.code) {
        case 61:
            return tags + Tag(52, "C") + Tag(53, "021");
        case 63:
            return tags + Tag(52, "R") + Tag(53, "021");
        case 75:
            return tags + Tag(52, "L");
        case 72:
            return tags + Tag(52, "S") + Tag(53, "021") + Tag(54, "GB") +
                   Tag(55, "ACCEPTED 00021") + Tag(6, "401205000000") + Tag(64, "000");
        case 70:
            return tags + Tag(3, "261230") + Tag(4, "100000");
        default:
            break;
    }
    if (request.code < 10 || request.code > 26) return tags;
    if (BodyTag(request.body, 30).ends_with("34"))
        return tags + Tag(0, "05") + Tag(2, "DECLINED") + Tag(37, "VISA");
    return tags + Tag(0, "00") + Tag(1, "123456") + Tag(2, "APPROVED") + Tag(37, "VISA");
}

std::string MaskedHex(std::string_view body) {
    std::string shown(body);
    std::size_t pos = 0;
    while (pos + 2 <= shown.size()) {
        const int tag = static_cast<std::uint8_t>(shown[pos]);
        const std::size_t size = static_cast<std::uint8_t>(shown[pos + 1]);
        if (pos + 2 + size > shown.size()) break;
        const std::size_t keep = tag == 30 && size > 4 ? 4 : (tag == 30 ? size : 0);
        if (tag == 30 || tag == 31 || tag == 32 || tag == 33)
            for (std::size_t i = 0; i + keep < size; ++i) shown[pos + 2 + i] = '*';
        pos += 2 + size;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : shown) {
        hex += kHex[c >> 4];
        hex += kHex[c & 15];
    }
    return hex;
}

Simulator::Simulator(Script script, std::function<void(const Request&)> on_request)
    : script_(script), on_request_(std::move(on_request)) {
    for (int id : script_.held) held_.push_back(std::to_string(id));
    thread_ = std::thread([this] { Run(); });
}

Simulator::~Simulator() {
    stop_ = true;
    thread_.join();
}

void Simulator::Write(std::string_view bytes) { pty_.write(bytes); }

void Simulator::Run() {
    std::string pending;
    while (!stop_) {
        pollfd p{pty_.far_fd(), POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        pending += pty_.read_available();
        for (;;) {
            const std::size_t stx = pending.find(kSTX);
            if (stx == std::string::npos) {
                pending.clear();
                break;
            }
            pending.erase(0, stx);
            if (pending.size() < 3) break;
            const std::size_t length = static_cast<std::size_t>(
                Digits(static_cast<std::uint8_t>(pending[1])) * 100 +
                Digits(static_cast<std::uint8_t>(pending[2])));
            if (pending.size() < length + 5) break;
            const std::string frame = pending.substr(0, length + 5);
            pending.erase(0, length + 5);
            char lrc = 0;
            for (std::size_t i = 1; i + 1 < frame.size(); ++i) lrc ^= frame[i];
            const bool good = frame[length + 3] == kETX && lrc == frame.back() && length >= 18;
            if (script_.no_ack) continue;
            if (good && unacked_ < script_.unacked &&
                (frame[15] - '0') * 10 + (frame[16] - '0') == script_.unacked_code) {
                ++unacked_;
                continue;
            }
            if (!good || naks_sent_ < script_.naks) {
                if (good) ++naks_sent_;
                Write(std::string(1, kNAK));
                continue;
            }
            Write(std::string(1, kACK));
            Request request;
            request.code = (frame[15] - '0') * 10 + (frame[16] - '0');
            request.body = frame.substr(21, length - 18);
            ++requests_;
            if (on_request_) on_request_(request);
            if (!script_.no_answer) Answer(request);
        }
    }
}

void Simulator::ApplyScript(const Request& request, std::string& presentation, std::string& tags) {
    const std::string batch = BodyTag(request.body, 50);
    const std::string item = BodyTag(request.body, 71);
    const auto echo = [&request] {
        std::string out;
        for (int tag : {18, 50, 51, 65})
            if (const std::string v = BodyTag(request.body, tag); !v.empty()) out += Tag(tag, v);
        return out;
    };
    switch (request.code) {
        case 20:
        case 25:
        case 26:
            if (BodyTag(tags, 0) == "00") {
                const std::string joined = BodyTag(tags, 50);
                items_[joined].emplace_back(BodyTag(request.body, 51), BodyTag(request.body, 65));
            }
            break;
        case 60:
            if (open_refusals_ < script_.open_refusals) {
                ++open_refusals_;
                presentation = "FD";
                std::erase(held_, batch);
            }
            break;
        case 61:
            if (close_answer_ < script_.close_answers.size()) {
                const std::string& answer = script_.close_answers[close_answer_++];
                tags = echo();
                if (answer.starts_with('F'))
                    presentation = answer;
                else
                    tags += Tag(52, answer) + Tag(53, "021");
                if (answer == "FN") std::erase(held_, batch);
            }
            break;
        case 65:
            if (release_refusals_ < script_.release_refusals) {
                ++release_refusals_;
                presentation = "FZ";
                if (std::find(held_.begin(), held_.end(), batch) == held_.end())
                    held_.push_back(batch);
            }
            break;
        case 70:
            if (auto it = items_.find(batch); it != items_.end() && !item.empty()) {
                item_ = item == "F" ? 0 : item_ + 1;
                if (item_ < it->second.size())
                    tags += Tag(51, it->second[item_].first) + Tag(65, it->second[item_].second);
            }
            break;
        case 72:
            if (item.empty() && !rejected_ && !script_.reject_information.empty()) {
                rejected_ = true;
                tags = echo() + Tag(52, "C") + Tag(54, "RB") +
                       Tag(55, script_.reject_information);
            }
            break;
        default:
            break;
    }
}

void Simulator::Answer(const Request& request) {
    std::string tags = DefaultTags(request);
    // A group belongs to the batch it was opened in; the purchases of the group name that batch.
    const std::string group = BodyTag(request.body, 51);
    if (request.code == 50 && !group.empty()) groups_[group] = BodyTag(request.body, 50);
    if ((request.code == 20 || request.code == 25 || request.code == 26) &&
        BodyTag(request.body, 50).empty())
        if (auto it = groups_.find(group); it != groups_.end()) tags += Tag(50, it->second);
    // The batches held open: an inquiry names them in turn from "F", "FE" past the last.
    std::string presentation = "00";
    const std::string batch = BodyTag(request.body, 50);
    const std::string item = BodyTag(request.body, 71);
    if (request.code == 60 && !batch.empty()) held_.push_back(batch);
    if (request.code == 65) std::erase(held_, batch);
    if (request.code == 72 && !item.empty()) {
        cursor_ = item == "F" ? 0 : cursor_ + 1;
        if (cursor_ < held_.size())
            tags = Tag(50, held_[cursor_]);
        else
            presentation = "FE";
    }
    ApplyScript(request, presentation, tags);
    const std::string frame = ResponseFrame(request.code, presentation, tags);
    if (script_.unasked) Write(ResponseFrame(request.code, "00", Tag(18, "999999999999") + Tag(65, "999999")));
    if (script_.length_252) {
        std::string bad = frame;
        bad[1] = 0x02;
        bad[2] = 0x52;
        Write(bad);
    }
    if (script_.bad_lrc) {
        std::string bad = frame;
        bad.back() = static_cast<char>(bad.back() ^ 0x5A);
        Write(bad);
    }
    if (script_.silence) {
        Write(frame.substr(0, frame.size() / 2));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    Write(frame);
}

}  // namespace posportsim
