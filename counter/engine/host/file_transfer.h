#pragma once
// The host file transfer step (chain selection "X"): sends a file to the processor host, or
// receives one, in YMODEM-style blocks, one host exchange per chain step. Every call prepares the
// next text in SendText/OutgoingLength (session kind 8 in MessageKind) and puts "C X1" in front
// of ProgramChain, so that the host-exchange step sends it and this step comes back with the
// host's answer in ExtensionValue3/ExtensionValue3Length and the session's line mark in
// HostSessionBlock.LineUp. When the transfer is over the step puts "CE" in front of ProgramChain
// and leaves its answer in ExtensionValue3 and AnswerText.
//
// ChainSubCode: "1" continues after an exchange, "R" starts a download (to SetBasePath + "RCV"),
// "Y" the upload of the file named by record field 0 (record field 1 goes into StrStore3x2B
// element 3 meanwhile), any other character the upload of the settlement batch file.
//
// Every transfer ends: a failed exchange or a dropped line finishes it at once, a bad block is
// answered with NAK and the host session's own retry and time-out rules bound the repeats;
// besides, a transfer that takes more than kMaxTransferSteps exchanges is ended as failed.
#include <cstdint>

#include "runtime/engine_globals.h"

namespace zov {

// About 64 MB of 1024-byte blocks; far beyond any settlement or download file.
inline constexpr std::int32_t kMaxTransferSteps = 65536;

// How long an upload without control records waits for the receiver's "C": one minute.
inline constexpr std::int32_t kReceiverStartTicks = 1092;

// The CTL13 control record before changes: "CTL13", 97 zeros and a carriage return.
inline constexpr std::int32_t kControlRecordLength = 103;

void SpecialFileTransfer();

// The CTL13 control record for the step letter's parameter, a download or an upload, the
// opening or the closing record, from the merchant number (StrStore5x12 table 4 element 3) and
// the table-2 value of card-type slot 3.
Str ControlRecord(char parameter, bool download, bool opening, const Str& merchantNumber,
                  const Str& slotValue);

}  // namespace zov
