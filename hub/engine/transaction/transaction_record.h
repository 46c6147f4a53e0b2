#pragma once
// The 748-byte transaction record: the form in which a transaction lives in memory, in its batch
// file and under the scripts' items of context 8. Little-endian, no padding; texts are
// length-prefixed in slots whose size counts the length byte.
#include <cstddef>
#include <cstdint>

namespace orlen::txn {

inline constexpr std::size_t kRecordSize = 748;

// Offsets of the fields within the record, with the slot sizes of the texts.
inline constexpr std::size_t kSize = 4, kVersion = 6, kClearedWord = 8, kStationNumber = 16,
                             kEntryClock = 20, kBatchNumber = 26, kItemNumber = 28, kSequence = 30,
                             kStatus = 32, kCreationTime = 36, kStampValue = 40, kType = 44,
                             kDuplicate = 46, kCategory = 48, kAvsMode = 50, kEntryMode = 52,
                             kTypeBeforeVoid = 54, kFlags = 55, kVoidMark = 56, kAccount = 57,
                             kExpiry = 88, kTotal = 96, kTrack = 112, kIssuerText = 192,
                             kClerk = 209, kPresence = 217, kStampTime = 223, kStampDate = 230,
                             kState = 235, kApprovalCode = 244, kResponse = 251, kReference = 281,
                             kApprovalDate = 301, kSecondDate = 308, kStreet = 356, kZip = 377,
                             kInvoice = 423, kCustomerCode = 436, kSubtotal = 468,
                             kDepartment = 500, kTip = 508, kTax = 516, kPinBlock = 716;
// Line n (0 to 3): its amount and, 8 bytes on, its description; lines lie 48 bytes apart.
inline constexpr std::size_t kLineAmount = 524, kLineDescription = 532, kLineStride = 48;

inline constexpr std::size_t kAccountSlot = 31, kExpirySlot = 7, kTrackSlot = 80,
                             kIssuerTextSlot = 17, kClerkSlot = 8, kStampTimeSlot = 7,
                             kStampDateSlot = 5, kStateSlot = 3, kApprovalCodeSlot = 7,
                             kResponseSlot = 30, kReferenceSlot = 13, kApprovalDateSlot = 7,
                             kSecondDateSlot = 5, kStreetSlot = 21, kZipSlot = 10,
                             kInvoiceSlot = 13, kCustomerCodeSlot = 32, kDepartmentSlot = 6,
                             kLineDescriptionSlot = 32, kPinBlockSize = 8;

// Flag bits of the byte at kFlags.
inline constexpr std::uint8_t kFlagApplyTax = 0x01, kFlagItemNumbered = 0x02, kFlagSettling = 0x10,
                              kFlagMasked = 0x20;

}  // namespace orlen::txn
