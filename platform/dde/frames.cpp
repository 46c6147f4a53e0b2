#include "dde/frames.h"

#include <cstring>

namespace dde::frames {

namespace {

void Put32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}
void PutText(std::string& out, std::string_view text) {
    Put32(out, std::uint32_t(text.size()));
    out.append(text);
}

struct Cursor {
    std::string_view rest;
    bool ok = true;
    std::uint32_t U32() {
        if (rest.size() < 4) {
            ok = false;
            return 0;
        }
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= std::uint32_t(std::uint8_t(rest[i])) << (8 * i);
        rest.remove_prefix(4);
        return value;
    }
    std::uint8_t U8() {
        if (rest.empty()) {
            ok = false;
            return 0;
        }
        const auto value = std::uint8_t(rest[0]);
        rest.remove_prefix(1);
        return value;
    }
    std::string Text() {
        const std::uint32_t size = U32();
        if (!ok || size > rest.size()) {
            ok = false;
            return {};
        }
        std::string text(rest.substr(0, size));
        rest.remove_prefix(size);
        return text;
    }
};

}  // namespace

std::string Encode(const Frame& frame) {
    std::string body;
    body.push_back(char(frame.kind));
    switch (frame.kind) {
        case kConnect:
            PutText(body, frame.service);
            PutText(body, frame.topic);
            body.push_back(frame.context ? 1 : 0);
            if (frame.context) {
                Put32(body, frame.context->flags);
                Put32(body, std::uint32_t(frame.context->country));
                Put32(body, std::uint32_t(frame.context->codePage));
                Put32(body, frame.context->language);
                Put32(body, frame.context->security);
            }
            break;
        case kConnectAnswer:
            body.push_back(frame.accepted ? 1 : 0);
            break;
        case kRequest:
            Put32(body, frame.format);
            PutText(body, frame.item);
            break;
        case kData:
            body.push_back(frame.data ? 1 : 0);
            if (frame.data) PutText(body, *frame.data);
            break;
        case kExecute:
            Put32(body, frame.format);
            PutText(body, frame.data.value_or(""));
            break;
    }
    std::string out;
    Put32(out, std::uint32_t(body.size()));
    return out + body;
}

std::optional<Frame> Decode(std::string_view body) {
    Cursor in{body};
    Frame frame;
    frame.kind = Kind(in.U8());
    switch (frame.kind) {
        case kConnect:
            frame.service = in.Text();
            frame.topic = in.Text();
            if (in.U8() != 0) {
                Context context;
                context.flags = in.U32();
                context.country = std::int32_t(in.U32());
                context.codePage = std::int32_t(in.U32());
                context.language = in.U32();
                context.security = in.U32();
                frame.context = context;
            }
            break;
        case kConnectAnswer:
            frame.accepted = in.U8() != 0;
            break;
        case kRequest:
            frame.format = in.U32();
            frame.item = in.Text();
            break;
        case kData:
            if (in.U8() != 0) frame.data = in.Text();
            break;
        case kExecute:
            frame.format = in.U32();
            frame.data = in.Text();
            break;
        default:
            return std::nullopt;
    }
    if (!in.ok || !in.rest.empty()) return std::nullopt;
    return frame;
}

std::optional<std::string> Reader::Next() {
    if (broken_ || buffer_.size() < 4) return std::nullopt;
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= std::uint32_t(std::uint8_t(buffer_[i])) << (8 * i);
    if (size > kMaxBody) {
        broken_ = true;
        return std::nullopt;
    }
    if (buffer_.size() < 4 + std::size_t(size)) return std::nullopt;
    std::string body = buffer_.substr(4, size);
    buffer_.erase(0, 4 + std::size_t(size));
    return body;
}

}  // namespace dde::frames
