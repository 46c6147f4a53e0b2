#include "hostsim/frames.h"

#include <charconv>

#include "hostsim/checks.h"

namespace zov::hostsim {
namespace {

std::size_t CheckSize(Check check) {
    switch (check) {
        case Check::kNone:
            return 0;
        case Check::kLrc:
        case Check::kLrcWithStart:
            return 1;
        default:
            return 2;
    }
}

std::string HighFirst(std::uint16_t v) {
    return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
}

template <typename Reader>
std::size_t FeedReader(Reader& reader, std::string_view bytes) {
    std::size_t used = 0;
    while (used < bytes.size() && reader.state() == ReadState::kNeedMore) {
        reader.Push(bytes[used++]);
    }
    return used;
}

}  // namespace

std::string BlockCheck(std::string_view text, const StxFormat& format) {
    std::string covered;
    if (format.check == Check::kLrcWithStart) covered += format.start;
    covered.append(text);
    covered += format.end;
    switch (format.check) {
        case Check::kNone:
            return {};
        case Check::kLrc:
        case Check::kLrcWithStart:
            return std::string(1, static_cast<char>(Lrc(covered)));
        case Check::kCrc16Xmodem:
            return HighFirst(Crc16Xmodem(covered));
        case Check::kCrc16Umts:
            return HighFirst(Crc16Umts(covered));
        case Check::kCrc16Arc: {
            std::uint16_t v = Crc16Arc(covered);
            return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
        }
    }
    return {};
}

std::string WriteStxFrame(std::string_view text, const StxFormat& format, bool bad_check) {
    std::string check = BlockCheck(text, format);
    if (bad_check && !check.empty()) check[0] = static_cast<char>(~check[0]);
    std::string out(1, format.start);
    out.append(text);
    out += format.end;
    out += check;
    out += format.trailer;
    return out;
}

StxFrameReader::StxFrameReader(StxFormat format, std::size_t max_text)
    : format_(std::move(format)), max_text_(max_text), check_size_(CheckSize(format_.check)) {}

void StxFrameReader::Reset() {
    phase_ = Phase::kStart;
    state_ = ReadState::kNeedMore;
    frame_ = {};
}

ReadState StxFrameReader::Push(char byte) {
    if (state_ != ReadState::kNeedMore) return state_;
    auto finish_check = [this] {
        frame_.check_ok = frame_.check == BlockCheck(frame_.text, format_);
        if (format_.trailer.empty()) {
            frame_.trailer_ok = true;
            state_ = ReadState::kComplete;
        } else {
            phase_ = Phase::kTrailer;
        }
    };
    switch (phase_) {
        case Phase::kStart:
            if (byte == format_.start) {
                phase_ = Phase::kText;
            } else {
                frame_.skipped += byte;
            }
            break;
        case Phase::kText:
            if (byte == format_.end) {
                phase_ = Phase::kCheck;
                if (check_size_ == 0) finish_check();
            } else if (frame_.text.size() >= max_text_) {
                state_ = ReadState::kError;
            } else {
                frame_.text += byte;
            }
            break;
        case Phase::kCheck:
            frame_.check += byte;
            if (frame_.check.size() == check_size_) finish_check();
            break;
        case Phase::kTrailer:
            frame_.trailer += byte;
            if (frame_.trailer.size() == format_.trailer.size()) {
                frame_.trailer_ok = frame_.trailer == format_.trailer;
                state_ = ReadState::kComplete;
            }
            break;
    }
    return state_;
}

std::size_t StxFrameReader::Feed(std::string_view bytes) { return FeedReader(*this, bytes); }

// ---------------------------------------------------------------------------------------------

std::string WriteBlockModeFrame(std::string_view data) {
    std::size_t length = data.size() + 3;
    std::string out = "X";
    out += static_cast<char>(length & 0xFF);
    out += static_cast<char>((length >> 8) & 0xFF);
    out.append(data);
    out.append(3, static_cast<char>(0xFF));
    return out;
}

void BlockModeFrameReader::Reset() {
    phase_ = Phase::kStart;
    state_ = ReadState::kNeedMore;
    length_ = 0;
    body_.clear();
    frame_ = {};
}

ReadState BlockModeFrameReader::Push(char byte) {
    if (state_ != ReadState::kNeedMore) return state_;
    auto c = static_cast<unsigned char>(byte);
    switch (phase_) {
        case Phase::kStart:
            if (byte == 'X') {
                phase_ = Phase::kLow;
            } else {
                frame_.skipped += byte;
            }
            break;
        case Phase::kLow:
            length_ = c;
            phase_ = Phase::kHigh;
            break;
        case Phase::kHigh:
            length_ |= static_cast<std::size_t>(c) << 8;
            if (length_ < 3) {
                state_ = ReadState::kError;
            } else {
                phase_ = Phase::kBody;
            }
            break;
        case Phase::kBody:
            body_ += byte;
            if (body_.size() == length_) {
                frame_.data = body_.substr(0, length_ - 3);
                frame_.trailer_ok = body_.compare(length_ - 3, 3, "\xFF\xFF\xFF") == 0;
                state_ = ReadState::kComplete;
            }
            break;
    }
    return state_;
}

std::size_t BlockModeFrameReader::Feed(std::string_view bytes) { return FeedReader(*this, bytes); }

// ---------------------------------------------------------------------------------------------

ControlReader::ControlReader(std::string accepted, bool strict)
    : accepted_(std::move(accepted)), strict_(strict) {}

void ControlReader::Reset() {
    state_ = ReadState::kNeedMore;
    byte_ = 0;
    skipped_.clear();
}

ReadState ControlReader::Push(char byte) {
    if (state_ != ReadState::kNeedMore) return state_;
    if (accepted_.find(byte) != std::string::npos) {
        byte_ = byte;
        state_ = ReadState::kComplete;
    } else if (strict_) {
        byte_ = byte;
        state_ = ReadState::kError;
    } else {
        skipped_ += byte;
    }
    return state_;
}

std::size_t ControlReader::Feed(std::string_view bytes) { return FeedReader(*this, bytes); }

// ---------------------------------------------------------------------------------------------

namespace {

std::string YmodemCheckBytes(std::string_view data, YmodemCheck check) {
    if (check == YmodemCheck::kChecksum) return std::string(1, static_cast<char>(Checksum8(data)));
    return HighFirst(Crc16Xmodem(data));
}

}  // namespace

std::string WriteYmodemBlock(std::uint8_t number, std::string_view data, const YmodemFormat& format,
                             bool bad_check) {
    std::size_t size = (format.allow_1k && data.size() > 128) ? 1024 : 128;
    std::string body(data.substr(0, size));
    body.append(size - body.size(), format.pad);
    std::string check = YmodemCheckBytes(body, format.check);
    if (bad_check) check[0] = static_cast<char>(~check[0]);
    std::string out(1, size == 1024 ? kStx : kSoh);
    out += static_cast<char>(number);
    out += static_cast<char>(~number);
    out += body;
    out += check;
    return out;
}

std::string WriteYmodemHeader(std::string_view name, std::int64_t size, const YmodemFormat& format,
                              bool bad_check) {
    std::string data;
    if (!name.empty()) {
        data.append(name);
        data += kNul;
        if (size >= 0) data += std::to_string(size);
    }
    YmodemFormat header = format;
    header.pad = kNul;
    header.allow_1k = data.size() > 128 && format.allow_1k;
    return WriteYmodemBlock(0, data, header, bad_check);
}

void ParseYmodemHeader(std::string_view data, std::string& name, std::int64_t& size) {
    std::size_t end = data.find(kNul);
    name = std::string(data.substr(0, end));
    size = -1;
    if (end == std::string_view::npos) return;
    std::string_view rest = data.substr(end + 1);
    std::int64_t v = 0;
    auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), v);
    if (ec == std::errc() && ptr != rest.data()) size = v;
}

YmodemBlockReader::YmodemBlockReader(YmodemCheck check) : check_(check) {}

void YmodemBlockReader::Reset() {
    phase_ = Phase::kStart;
    state_ = ReadState::kNeedMore;
    size_ = 0;
    complement_ = 0;
    block_ = {};
}

ReadState YmodemBlockReader::Push(char byte) {
    if (state_ != ReadState::kNeedMore) return state_;
    auto c = static_cast<unsigned char>(byte);
    switch (phase_) {
        case Phase::kStart:
            if (byte == kSoh || byte == kStx) {
                size_ = byte == kSoh ? 128 : 1024;
                phase_ = Phase::kNumber;
            } else if (byte == kEot || byte == kCan) {
                block_.kind = byte == kEot ? YmodemBlock::Kind::kEot : YmodemBlock::Kind::kCan;
                state_ = ReadState::kComplete;
            } else {
                block_.skipped += byte;
            }
            break;
        case Phase::kNumber:
            block_.number = c;
            phase_ = Phase::kComplement;
            break;
        case Phase::kComplement:
            complement_ = c;
            block_.number_ok = (block_.number ^ complement_) == 0xFF;
            phase_ = Phase::kData;
            break;
        case Phase::kData:
            block_.data += byte;
            if (block_.data.size() == size_) phase_ = Phase::kCheck;
            break;
        case Phase::kCheck:
            block_.check += byte;
            if (block_.check.size() == (check_ == YmodemCheck::kChecksum ? 1u : 2u)) {
                block_.check_ok = block_.check == YmodemCheckBytes(block_.data, check_);
                state_ = ReadState::kComplete;
            }
            break;
    }
    return state_;
}

std::size_t YmodemBlockReader::Feed(std::string_view bytes) { return FeedReader(*this, bytes); }

}  // namespace zov::hostsim
