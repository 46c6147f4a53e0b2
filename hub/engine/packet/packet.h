#pragma once
// The packet builder and parser over the network plug-ins' templates: 'PacK' builds a packet
// from items, 'PpcK' takes a received one apart into items, 'PckT' tables turn numbers into
// texts and back. Templates and data come from outside, so a build stops at the end of its
// buffer and a parse at the end of its data, and a template or table is read no further than its
// resource reaches.
#include <cstddef>
#include <cstdint>

#include "base/queue.h"
#include "packet/call_values.h"
#include "packet/items.h"

namespace orlen {

class CTransaction;
class CWorkStation;

// Template directive codes.
enum : std::uint8_t {
    kDirNone = 248,
    kDirLength = 249,
    kDirNumber = 250,
    kDirEndIf = 251,
    kDirIf = 252,
    kDirEnd = 253,
    kDirTable = 254,
    kDirText = 255,
};

class CPacket : public CListItem {
  public:
    CPacket() = default;

    // Points the contexts at a connection's blocks and a workstation's records (any may be
    // null); with a transaction its last stamp time (or its creation time) becomes the call date
    // and time. The records must outlive the builder's use.
    void Bind(ScriptRegisters* registers, std::uint8_t* merchant, std::uint8_t* batchRecord,
              std::uint8_t* services, std::uint8_t* communications, CallValues* callValues,
              std::uint8_t* issuer, CTransaction* transaction);
    // Items resolve through the workstation's twelve record addresses in place of the builder's
    // own; null goes back to the builder's own. The caller holds the station's lock while it
    // uses the builder.
    void SetWorkStation(CWorkStation* workStation) { workStation_ = workStation; }
    void SetRecord(int context, std::uint8_t* record);
    // Context 8 becomes the transaction's record (none for null); its last stamp time, or its
    // creation time when it was never stamped, becomes the call date and time.
    void BindTransaction(CTransaction* transaction);
    // The end-of-text character that ends delimited fields (the agency's).
    void SetEndOfText(std::uint8_t endOfText) { endOfText_ = endOfText; }

    // The packet of 'PacK' template `templateNumber` into buffer: the bytes written, at most
    // capacity; 0 when the template is missing.
    std::int32_t MakePacket(std::uint8_t* buffer, std::size_t capacity, int templateNumber);
    // Parses length bytes of data with 'PpcK' template `templateNumber`: the position after the
    // last field taken, null when parsing had to stop; data itself when the template is missing.
    const std::uint8_t* ParsePacket(const std::uint8_t* data, std::size_t length,
                                    int templateNumber);

    // The same over template bytes in hand.
    std::int32_t Build(const std::uint8_t* tmpl, std::size_t tmplSize, std::uint8_t* buffer,
                       std::size_t capacity);
    const std::uint8_t* Parse(const std::uint8_t* tmpl, std::size_t tmplSize,
                              const std::uint8_t* data, std::size_t length);

    ItemRef GetItem(std::uint16_t item) const;
    // The item's text into a length-prefixed text (256 bytes): with a table id its number
    // looked up in that 'PckT' table, else its type's formatter with no width and no flags.
    void ItemToText(std::uint8_t* text, std::uint16_t item, int tableId) const;
    // Stores a length-prefixed text: with a table id the code of the entry whose text matches
    // (letter case ignored), else 0 and result 1; without, through the item's parser (0).
    int TextToItem(const std::uint8_t* text, std::uint16_t item, int tableId) const;

  private:
    const std::uint8_t* ParseFields(const std::uint8_t* tmpl, std::size_t tmplSize,
                                    const std::uint8_t* p, const std::uint8_t* end, int depth);
    std::uint8_t* Record(int context) const;

    static constexpr int kContexts = 12;
    std::uint8_t* records_[kContexts] = {};
    CWorkStation* workStation_ = nullptr;
    std::uint8_t endOfText_ = 0x03;
};

// The record a workstation keeps for an item context (its registers for context 0), null for a
// context it has none of.
std::uint8_t* StationRecord(const CWorkStation& workStation, int context);

// 'PckT' look-ups on the loaded plug-ins: the text of the entry with `code`, else of the entry
// with code 0 (null when neither is there); the code of the entry whose text equals the given one
// ignoring case (false when none does).
const std::uint8_t* CodeTableText(int tableId, std::int32_t code);
bool CodeTableCode(int tableId, const char* text, std::size_t length, std::int32_t& code);

}  // namespace orlen
