// The block file transfer of a connection: a sender of the XMODEM family with CRC-16 trailers,
// whose blocks are built in the send buffer.
#include <cstring>
#include <string>

#include "base/platform.h"
#include "base/pstring.h"
#include "host.h"
#include "line/connection.h"
#include "script/script.h"
#include "shared/orlen_io.h"

namespace orlen {

namespace {

enum : Byte {
    kSoh = 0x01,
    kStx = 0x02,
    kEot = 0x04,
    kAck = 0x06,
    kNak = 0x15,
    kCan = 0x18,
    kCrcStart = 'C',
    kPad = 0x1A,
};
constexpr std::int32_t kCharTicks = 600;
constexpr int kRetryLimit = 10;
constexpr int kCancelLimit = 3;
// Marker, number and complement before the data.
constexpr std::int32_t kBlockHead = 3;

// Progress texts: entries of string list 780 (strings 781-785).
enum : int {
    kTextHolding = 2,
    kTextStarted = 3,
    kTextSending = 4,
    kTextCancelling = 5,
    kTextCompleted = 6,
};

void ShowTransferText(int entry, int blockNumber = -1) {
    Byte text[256] = {};
    LoadIndexedString(text, 780, entry);
    if (blockNumber >= 0) {
        const std::string digits = std::to_string(blockNumber);
        Byte number[16];
        number[0] = static_cast<Byte>(digits.size());
        std::memcpy(number + 1, digits.data(), digits.size());
        PStrAppend(text, number);
    }
    SetProgressText(text);
}

}  // namespace

int CConnection::WaitTransferChar() {
    const std::uint32_t start = GetTicks();
    for (;;) {
        const auto waited = static_cast<std::int32_t>(GetTicks() - start);
        if (waited >= kCharTicks || CallStopped()) return -1;
        Byte c = 0;
        std::int32_t count = 1;
        if (Read(&c, count, kCharTicks - waited, [this] { return !CallStopped(); }) != 0) return -1;
        if (count == 1) return c;
        Idle();
        PumpMessages();
    }
}

bool CConnection::WaitTransferStart() {
    ShowTransferText(kTextHolding);
    int counts = 0;
    int cancels = 0;
    while (counts < kRetryLimit) {
        const int c = WaitTransferChar();
        if (c == kNak || c == kCrcStart) {
            if (transfer_ != nullptr) {
                const bool large = c == kCrcStart && sendLength_ >= 1024;
                transfer_->blockSize = large ? 1024 : 128;
                transfer_->marker = large ? kStx : kSoh;
            }
            ShowTransferText(kTextStarted);
            return true;
        }
        if (c == kCan && ++cancels >= 2) {
            ShowTransferText(kTextCancelling);
            return false;
        }
        ++counts;
    }
    return false;
}

// Sends the block in the send buffer: block 0 (`numbered` false) or the current data block,
// until the receiver acknowledges it.
bool CConnection::SendTransferBlock(bool numbered) {
    TransferState& t = *transfer_;
    const std::int32_t size = numbered ? t.blockSize : 128;
    Byte* block = send_.data;
    block[0] = numbered ? t.marker : Byte{kSoh};
    block[1] = numbered ? t.number : 0;
    block[2] = static_cast<Byte>(255 - block[1]);
    const std::uint16_t crc = dllCalculateBlockCRC16(size, 0, block + kBlockHead);
    block[kBlockHead + size] = static_cast<Byte>(crc >> 8);
    block[kBlockHead + size + 1] = static_cast<Byte>(crc);
    const std::int32_t length = kBlockHead + size + 2;
    int counts = 0;
    int cancels = 0;
    while (counts < kRetryLimit) {
        if (numbered) ShowTransferText(kTextSending, t.number);
        Write(block, length, 0, false);
        WaitSendDone();
        for (;;) {
            const int c = WaitTransferChar();
            if (c == kAck) return true;
            // A receiver that took a header asks for the data with its start character: that is
            // no resend request for block 1, which is already on its way.
            if (c == kCrcStart && numbered && t.headerSent && t.number == 1 && !t.startSkipped) {
                t.startSkipped = true;
                continue;
            }
            if (c == kCan) {
                if (++cancels > kCancelLimit) {
                    ShowTransferText(kTextCancelling);
                    return false;
                }
            } else {
                cancels = 0;
            }
            counts += c < 0 ? 2 : 1;
            break;
        }
    }
    return false;
}

bool CConnection::SendTransferEnd() {
    int counts = 0;
    int cancels = 0;
    while (counts < kRetryLimit) {
        WriteByte(kEot);
        WaitSendDone();
        const int c = WaitTransferChar();
        if (c == kAck) return true;
        if (c == kCan) {
            if (++cancels > kCancelLimit) {
                ShowTransferText(kTextCancelling);
                return false;
            }
        } else {
            cancels = 0;
        }
        counts += c < 0 ? 2 : 1;
    }
    return false;
}

void CConnection::EndTransfer() { transfer_.reset(); }

bool CConnection::BeginTransfer(const Byte* header, std::int32_t length) {
    EndTransfer();
    transfer_ = std::make_unique<TransferState>();
    if (send_.Reserve(1024 + kBlockHead + 2) == nullptr || !WaitTransferStart()) {
        EndTransfer();
        return false;
    }
    TransferState& t = *transfer_;
    if (header != nullptr) {
        if (length > 128) length = 128;
        std::memset(send_.data + kBlockHead, 0, 128);
        if (length > 0) std::memcpy(send_.data + kBlockHead, header, std::size_t(length));
        if (!SendTransferBlock(false)) {
            EndTransfer();
            return false;
        }
        t.headerSent = true;
    }
    t.number = 1;
    t.filled = 0;
    return true;
}

bool CConnection::TransferData(const Byte* data, std::int32_t length) {
    if (transfer_ == nullptr) return false;
    TransferState& t = *transfer_;
    Byte* blockData = send_.data + kBlockHead;
    if (length == 0) {
        if (t.filled > 0) {
            std::memset(blockData + t.filled, kPad, std::size_t(t.blockSize - t.filled));
            if (!SendTransferBlock(true)) {
                EndTransfer();
                return false;
            }
        }
        ShowTransferText(kTextCompleted);
        // What follows the file only closes the session: the file is already with the receiver.
        if (SendTransferEnd() && WaitTransferStart()) {
            std::memset(blockData, 0, 128);
            SendTransferBlock(false);
        }
        EndTransfer();
        return true;
    }
    while (length > 0) {
        const std::int32_t room = t.blockSize - t.filled;
        const std::int32_t n = length < room ? length : room;
        std::memcpy(blockData + t.filled, data, std::size_t(n));
        t.filled += n;
        data += n;
        length -= n;
        if (t.filled == t.blockSize) {
            if (!SendTransferBlock(true)) {
                EndTransfer();
                return false;
            }
            t.filled = 0;
            t.number = static_cast<Byte>(t.number + 1);
        }
    }
    return true;
}

}  // namespace orlen
