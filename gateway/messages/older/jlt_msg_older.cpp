#include "jlt_msg_older.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "jw_log.h"

namespace jlt_older {

namespace {

constexpr unsigned long kHeaderLength = 18;

// Exactly `width` digits, else the read fails.
long Number(std::istream& in, int width) {
    char digits[8] = {};
    in.read(digits, width);
    if (in.gcount() != width) throw CMessageReadError("the stream ended inside a number");
    for (int i = 0; i < width; ++i)
        if (!std::isdigit(static_cast<unsigned char>(digits[i])))
            throw CMessageReadError("a number holds other characters than digits");
    return std::strtol(digits, nullptr, 10);
}

}  // namespace

CMessage::CMessage() : JwIPCMsgHeader(kMerchantService, 0) {}

CMessage::CMessage(const SubMessage* subs, int type)
    : CMessage(subs, type, nGetNumSubMsgsForMsg(type)) {}

CMessage::CMessage(const SubMessage* subs, int type, int count)
    : JwIPCMsgHeader(kMerchantService, type) {
    vCopy(subs, count);
    unsigned long length = 4;
    for (int i = 0; i < count_; ++i) length += static_cast<unsigned long>(subs_[i].nDataLen) + 10;
    SetAppMessageLen(length);
    total_ = length + kHeaderLength;
}

CMessage::~CMessage() { vDeleteSubMsgs(); }

void CMessage::vCopy(const SubMessage* subs, int count) {
    if (!subs || count <= 0) return;
    subs_ = std::make_unique<SubMessage[]>(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int length = std::max(subs[i].nDataLen, 0);
        subs_[i].nNumber = subs[i].nNumber;
        subs_[i].nDataLen = length;
        subs_[i].pcData = new char[static_cast<std::size_t>(length) + 1]();
        if (subs[i].pcData && length > 0)
            std::memcpy(subs_[i].pcData, subs[i].pcData, static_cast<std::size_t>(length));
        count_ = i + 1;
    }
}

void CMessage::vDeleteSubMsgs() {
    for (int i = 0; i < count_; ++i) delete[] subs_[i].pcData;
    subs_.reset();
    count_ = 0;
}

int CMessage::nGetNumSubMsgsForMsg(int type) {
    switch (type) {
        case 2:
        case 7:
        case 11:
        case 41:
        case 42:
        case 46:
        case 49:
            return 1;
        case 6:
        case 10:
        case 43:
        case 48:
        case 51:
            return 2;
        case 3:
        case 50:
            return 4;
        case 40:
            return 8;
        default: {
            JwLog log("JLTMsg", 0, nullptr, 0, 0, JwLog::kEventLog);
            log.eSetLogGroup(JwLog::kGroupDebug);
            log.eBarf(__FILE__, __LINE__, 100, "");
            return 0;
        }
    }
}

void CMessage::vWrite(std::ostream& out) const {
    JwIPCMsgHeader::vWrite(out);
    vPutIntInStream(out, count_, 4);
    for (int i = 0; i < count_; ++i) {
        vPutIntInStream(out, subs_[i].nNumber, 4);
        vPutLongInStream(out, subs_[i].nDataLen, 6);
        vPutFixedRawDataInStream(out, subs_[i].pcData, subs_[i].nDataLen);
    }
}

void CMessage::vRead(std::istream& in) {
    JwIPCMsgHeader::vRead(in);
    vDeleteSubMsgs();
    total_ = GetAppMessageLen() + kHeaderLength;
    // The header's readers take a sign, its writers have no room for one: a negative number
    // would be written back as another.
    if (GetProtocol() < 0 || static_cast<int>(GetMessageA()) < 0 ||
        static_cast<int>(GetUserDataLen()) < 0 || static_cast<long>(GetAppMessageLen()) < 0)
        throw CMessageReadError("a header number is negative");
    try {
        const int count = static_cast<int>(Number(in, 4));
        if (count == 0) return;
        // The count is the peer's: the array grows as sub-messages are actually read.
        std::vector<SubMessage> read;
        struct Free {
            std::vector<SubMessage>& subs;
            bool keep = false;
            ~Free() {
                if (!keep)
                    for (SubMessage& s : subs) delete[] s.pcData;
            }
        } free_on_failure{read};
        for (int i = 0; i < count; ++i) {
            SubMessage sub;
            sub.nNumber = static_cast<int>(Number(in, 4));
            sub.nDataLen = static_cast<int>(Number(in, 6));
            // Likewise the length: taken in pieces, so a short stream fails before a large
            // buffer is made.
            std::string data;
            while (static_cast<int>(data.size()) < sub.nDataLen) {
                char piece[4096];
                const auto want = std::min<std::size_t>(
                    sizeof piece, static_cast<std::size_t>(sub.nDataLen) - data.size());
                in.read(piece, static_cast<std::streamsize>(want));
                if (in.gcount() != static_cast<std::streamsize>(want))
                    throw CMessageReadError("the stream ended inside a sub-message");
                data.append(piece, want);
            }
            sub.pcData = new char[data.size() + 1];
            std::memcpy(sub.pcData, data.data(), data.size());
            sub.pcData[data.size()] = '\0';
            read.push_back(sub);
        }
        subs_ = std::make_unique<SubMessage[]>(read.size());
        std::copy(read.begin(), read.end(), subs_.get());
        count_ = static_cast<int>(read.size());
        free_on_failure.keep = true;
    } catch (...) {
        vDeleteSubMsgs();
        throw;
    }
}

}  // namespace jlt_older
