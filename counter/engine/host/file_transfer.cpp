#include "host/file_transfer.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "host/transfer_blocks.h"
#include "port/serial_port.h"
#include "record/field_values.h"
#include "record/file_names.h"
#include "record/questions.h"
#include "record/status.h"
#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"

namespace zov {

struct FileTransferModuleState {
    Str localName, remoteName;
    std::int32_t fileNumber = 0;
    bool sending = false, control = false;
    std::int32_t state = -1, blockNumber = -1, page = 0, steps = 0;
    bool headerSent = false, collectStart = false, awaitStart = false, tablesSaved = false;
    Str savedAnswer, closingRecord;
    Str savedTable0, savedTable1, savedWork;
};

namespace {

constexpr char kEotChar = '\x04', kAckChar = '\x06', kNakChar = '\x15';

FileTransferModuleState& M() {
    auto& g = G();
    if (!g.FileTransferModule) g.FileTransferModule = std::make_shared<FileTransferModuleState>();
    return *g.FileTransferModule;
}

bool IsBatchProcessorD() { return G().BatchProcessorCode == 'D'; }

// Overwrites characters from a 1-based position without changing the length.
void Overwrite(Str& target, std::int32_t position, const Str& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t at = static_cast<std::size_t>(position - 1) + i;
        if (at >= target.size()) break;
        target[at] = text[i];
    }
}

// Only a message text that exists can match; an empty one would match every answer.
bool HoldsMessage(const Str& answer, std::int32_t n) {
    const Str text = MsgText(n);
    return !text.empty() && StrFind(answer, text) > 0;
}

// The host-exchange step marks a failed exchange in the answer: message 106 after Esc, message
// 104 (and a reason) when no answer came.
bool ExchangeFailed(const Str& answer) {
    const Str esc = MsgText(106), none = MsgText(104);
    return (!esc.empty() && answer == esc) ||
           (!none.empty() && StrLeft(answer, StrLen(none)) == none);
}

// The host session completes an empty first request at once when the line has not answered
// before, without reading the receiver's "C"; the step then takes the "C" from the port itself
// (the session leaves the port open and selected), so that no block goes out before the receiver
// asks for it.
bool AwaitReceiverStart() {
    std::int32_t port = G().HostSessionBlock.PortNumber;
    ComSelectPort(port);
    for (std::int32_t waited = 0; waited < kReceiverStartTicks;) {
        if (ComAtEof() == 0) {
            Str in;
            std::int32_t count = 1;
            ComInputChars(in, count);
            if (G().RtErrorFlag != 0) return false;
            if (in == "C") return true;
            continue;
        }
        const std::int32_t tick = 1;
        RtWaitTicks(tick);
        ++waited;
    }
    return false;
}

void Finish(const Str& answer);

// True when the answer holds the receiver's "C" or the port brings it; otherwise the transfer
// has finished as failed.
bool ReceiverReady(const Str& answer) {
    if (StrFindText(answer, "C") > 0 || AwaitReceiverStart()) return true;
    G().SessionLineState = 0;
    G().HostSessionBlock.LineUp = 0;
    Finish(MsgText(5));
    return false;
}

void Send(const Str& text) {
    auto& g = G();
    g.SendText = text;
    g.OutgoingLength = StrLen(text);
    g.MessageKind = 8;
    g.ProgramChain = "C X1" + g.ProgramChain;
}

void Finish(const Str& answer) {
    auto& g = G();
    auto& m = M();
    if (m.fileNumber != 0) FileClose(m.fileNumber);
    m.fileNumber = 0;
    g.ExtensionValue3 = answer;
    g.ExtensionValue3Length = StrLen(answer);
    g.AnswerText = answer;
    // Only values that this transfer set aside are put back.
    if (!m.control && m.tablesSaved) {
        g.WorkString = m.savedTable0;
        StrStore3x2B(-4, 0, 0);
        g.WorkString = m.savedTable1;
        StrStore3x2B(-4, 0, 1);
        m.tablesSaved = false;
    }
    g.WorkString = m.savedWork;
    m.blockNumber = -2;
    g.ProgramChain = "CE" + g.ProgramChain;
}

// Frames data as the next block and returns it followed by its check.
Str FramedBlock(Str data, std::int32_t& blockNumber) {
    std::int32_t length = StrLen(data);
    const std::int32_t crcMode = -1;
    YmodemBuildBlock(data, length, blockNumber, crcMode);
    return StrLeft(data, length) + G().BlockCheckText;
}

void Start(char parameter) {
    auto& g = G();
    auto& m = M();
    m = FileTransferModuleState{};
    m.savedWork = g.WorkString;
    if (parameter == 'R') {
        m.sending = false;
        m.localName = g.SetBasePath + "RCV";
        m.control = !IsBatchProcessorD();
    } else if (parameter == 'Y') {
        m.sending = true;
        m.localName = g.FieldValueArray[0];
        const Str sep = g.PathSeparator.empty() ? Str("/") : g.PathSeparator;
        const std::size_t cut = m.localName.rfind(sep);
        m.remoteName = cut == Str::npos ? m.localName : m.localName.substr(cut + sep.size());
        if (m.remoteName == g.SetBaseName + MsgText(534)) {
            Overwrite(m.remoteName, 1, StrRight(g.VersionLine, 8));
        }
        ExpandMessageText(m.localName, 0, kDirStationRequests);
        m.savedTable0 = StrStore3x2B(3, 0, 0);
        m.savedTable1 = StrStore3x2B(3, 0, 1);
        m.tablesSaved = true;
        g.WorkString = g.FieldValueArray[1];
        StrStore3x2B(-4, 0, 0);
        StrStore3x2B(-4, 0, 1);
        m.control = false;
    } else {
        m.sending = true;
        m.localName = g.SetBasePath + MsgText(IsBatchProcessorD() ? 514 : 501);
        m.remoteName = IsBatchProcessorD() ? "transfer.dpi" : "amex.doc";
        m.control = !IsBatchProcessorD();
    }
    const Str slotValue = StrStore5x12(2, 3);
    g.CardTypeSlot = 3;
    g.ProcessorLetter = "9";

    std::int32_t status = 0;
    std::int32_t mode = m.sending ? kOpenRead : kOpenAppend;
    m.fileNumber = 0;
    if (!m.sending || FileExists(m.localName))
        FileOpen(m.localName, mode, m.fileNumber, status);
    else
        status = -1;
    if (status != 0) m.fileNumber = 0;
    if (m.sending && (m.fileNumber == 0 || FileLof(m.fileNumber) == 0)) {
        Finish("EMPTY");
        return;
    }
    if (m.fileNumber == 0) {
        Finish(MsgText(5));
        return;
    }
    m.state = -1;
    m.savedAnswer.clear();
    g.TransferDoneFlag = 0;
    m.blockNumber = -1;
    if (m.control) {
        const Str merchant = StrMidFrom(StrStore5x12(4, 3), 3);
        Send(ControlRecord(parameter, !m.sending, true, merchant, slotValue));
        m.closingRecord = ControlRecord(parameter, !m.sending, false, merchant, slotValue);
    } else if (m.sending) {
        Send("");
    } else {
        // No control record to open with: the receiver asks for the first block at once.
        m.state = 0;
        Send("C");
    }
}

void Upload(const Str& answer) {
    auto& g = G();
    auto& m = M();
    const bool atEnd = static_cast<std::int64_t>(m.page) * kLongBlockSize >= FileLof(m.fileNumber);
    if (!atEnd) {
        if (!m.headerSent) {
            if (!ReceiverReady(answer)) return;
            Str header = StrLeft(m.remoteName, kShortBlockSize);
            header.append(static_cast<std::size_t>(kShortBlockSize) - header.size(), '\0');
            m.headerSent = true;
            m.collectStart = true;
            Send(FramedBlock(header, m.blockNumber));
            return;
        }
        if (m.collectStart) {
            // The receiver acknowledges the header, then asks for the data with "C".
            m.collectStart = false;
            m.awaitStart = true;
            Send("");
            return;
        }
        if (m.awaitStart) {
            m.awaitStart = false;
            if (!ReceiverReady(answer)) return;
        }
        std::int32_t size = FilePageSize(m.fileNumber, m.page);
        size = std::min(size, kLongBlockSize);
        Str data;
        FileInputChars(data, size, m.fileNumber);
        ++m.page;
        Send(FramedBlock(data, m.blockNumber));
        return;
    }
    m.savedAnswer = answer;
    g.ExtensionValue3.clear();
    g.ExtensionValue3Length = 0;
    ++m.state;
    if (m.state == 0) {
        Send(Str(1, kEotChar));
        return;
    }
    if (m.state == 1) {
        // The receiver asks for the next header with "C" once it has taken the EOT.
        if (!ReceiverReady(answer)) return;
        std::int32_t closing = -1;
        Send(FramedBlock(Str(kShortBlockSize, '\0'), closing));
        return;
    }
    if (IsBatchProcessorD()) {
        if (m.state == 2) {
            Send(Str(1, kAckChar));
            return;
        }
        const Str result = g.TrainingMode != 0 ? Str("completed") : m.savedAnswer;
        if (StrFindText(result, "completed") > 0) g.TransferDoneFlag = -1;
        Finish(result);
        return;
    }
    if (m.control && m.state == 2) {
        Send(m.closingRecord);
        return;
    }
    if (!m.savedAnswer.empty() && g.TrainingMode == 0) {
        Finish(m.savedAnswer);
        return;
    }
    g.TransferDoneFlag = -1;
    Finish("OK");
}

void Download(const Str& answer) {
    auto& g = G();
    auto& m = M();
    const std::int32_t length = StrLen(answer);
    if (StrLeft(answer, 1) != Str(1, kEotChar) && m.blockNumber >= 0) {
        const Str data = StrMid(answer, 4, length - 5);
        const bool numberOk = length >= 2 && static_cast<unsigned char>(answer[1]) == m.blockNumber;
        const bool crcOk = length >= 5 && StrRight(answer, 2) == StrCrc16(data);
        if (numberOk && crcOk) {
            if (g.TrainingMode == 0) {
                std::FILE* s = FileStream(m.fileNumber);
                if (s != nullptr) {
                    std::fwrite(data.data(), 1, data.size(), s);
                    std::fflush(s);
                }
            }
            m.blockNumber = (m.blockNumber + 1) % 256;
            Send(Str(1, kAckChar));
        } else {
            Send(Str(1, kNakChar));
        }
        return;
    }
    ++m.state;
    switch (m.state) {
        case 0:
            if (StrMid(answer, 14, 1) == "6") {
                m.savedAnswer = MsgText(128);
                m.blockNumber = -2;
                m.state = 6;
                break;
            }
            Send("C");
            return;
        case 1: {
            const std::int32_t ticks = 19;
            RtWaitTicks(ticks);
            m.blockNumber = 1;
            Send(Str(1, kAckChar) + "C");
            return;
        }
        case 2:
            m.blockNumber = -2;
            Send(Str(1, kNakChar));
            return;
        case 3:
            Send(Str(1, kAckChar) + "C");
            return;
        case 4:
            Send(Str(1, kAckChar));
            return;
        case 5:
            if (!m.control) {
                // A plain sender has nothing more to say once its closing header is taken.
                g.TransferDoneFlag = -1;
                Finish("OK");
                return;
            }
            Send(answer + "\r");
            return;
        default:
            break;
    }
    if (m.state == 6) {
        Str closing = m.closingRecord;
        Overwrite(closing, 12, "0");
        Overwrite(closing, 14, "0");
        Send(closing);
        return;
    }
    Finish(m.savedAnswer.empty() ? answer : m.savedAnswer);
}

void Continue() {
    auto& g = G();
    auto& m = M();
    const Str answer = StrLeft(g.ExtensionValue3, std::max(0, g.ExtensionValue3Length));
    if (HoldsMessage(answer, 5) || ExchangeFailed(answer) || g.HostSessionBlock.LineUp == 0 ||
        ++m.steps > kMaxTransferSteps) {
        // Without control records the file is through once the closing header went out (upload)
        // or was acknowledged (download): a peer that then ends without a word is no failure.
        const bool through = m.sending ? !IsBatchProcessorD() && m.state >= 1 : m.state >= 4;
        if (!m.control && through && m.steps <= kMaxTransferSteps) {
            g.TransferDoneFlag = -1;
            Finish("OK");
            return;
        }
        g.SessionLineState = 0;
        g.HostSessionBlock.LineUp = 0;
        Str result = answer;
        if (result.empty()) result = MsgText(5);
        if (StrFindText(result, "~~") > 0) result = MsgText(105);
        Finish(result);
        return;
    }
    const Str status = "BLOCK" + StrFromInt(m.blockNumber) + StrFromInt(g.OutgoingLength);
    ShowStatus(status);
    ShowMessage(status, 0, 0);
    if (m.sending)
        Upload(answer);
    else
        Download(answer);
}

}  // namespace

Str ControlRecord(char parameter, bool download, bool opening, const Str& merchantNumber,
                  const Str& slotValue) {
    const bool rs = parameter == 'R' || parameter == 'S';
    Str record = "CTL13" + Str(97, '0') + "\r";
    if (rs) Overwrite(record, 6, "3");
    if (download) Overwrite(record, 12, "1");
    Overwrite(record, 14, opening ? "8" : "5");
    Overwrite(record, 21, StrLeft(merchantNumber, 10));
    if (!rs) Overwrite(record, 34, "2");
    Overwrite(record, 39, rs ? StrMid(slotValue, 27, 6) : StrLeft(slotValue, 16));
    Overwrite(record, 55, Str(32, ' '));
    if (!rs) Overwrite(record, 87, "2");
    return record;
}

void SpecialFileTransfer() {
    const char parameter = static_cast<char>(G().ChainSubCode);
    if (parameter == '1') {
        if (M().fileNumber == 0) {
            // Nothing is in progress: a stray continuation ends quietly.
            G().ProgramChain = "CE" + G().ProgramChain;
            return;
        }
        Continue();
    } else {
        Start(parameter);
    }
}

}  // namespace zov
