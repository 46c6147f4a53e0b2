#pragma once
// The sample network plug-in of the simulated host (testing/agencysim/sample/NORTH.PLG): agency 7
// "North", whose authorization script builds one request packet, sends it, receives the answer
// (sending again after a spoiled one, up to its error limit of 2) and parses it.
//
//   request:  STX account FS expiry FS amount (digits only) ETX check
//   answer:   STX response FS approval code ETX check
//
// The check is the XOR of the bytes after STX up to and including ETX. An answer whose response
// is "APPROVED" approves the transaction; any other answer declines it.
#include <string>

namespace orlen::builder {

inline constexpr int kSampleAgency = 7;
inline constexpr int kSampleAuthScript = 1;
inline constexpr int kSampleRequestTemplate = 1;
inline constexpr int kSampleAnswerTemplate = 1;
inline constexpr int kSampleReceiveTicks = 600;
inline constexpr const char* kSampleFileName = "NORTH.PLG";

// The whole file.
std::string SamplePlugin();

// The TCP/IP sample beside it (testing/agencysim/sample/SOUTH.src): agency 5 "South" with
// length-prefixed frames for cards from "55", agency 6 "South FF" with frames ended by 0xFF 0xFF
// for cards from "56", both loaded with the primary agency and answered by agencysim's TCP host.
inline constexpr int kSouthAgency = 5;
inline constexpr int kSouthFfAgency = 6;
inline constexpr const char* kSouthFileName = "SOUTH.PLG";
std::string SouthPlugin();

}  // namespace orlen::builder
