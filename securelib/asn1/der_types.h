#pragma once
// The in-memory form of decoded values and the descriptors that tell the one DER engine how each
// type of the SET module is laid out. A decoded value and everything it points to lie in the
// buffer given to the decoder; sequences keep a mask of their present optional fields, lists are
// chains of nodes, open types keep their encoded bytes.
#include <cstddef>
#include <cstdint>

struct TVKLOctets {
    std::uint32_t length;
    unsigned char* value;
};
// Bits numbered from the top of the first byte; length counts bits.
struct TVKLBits {
    std::uint32_t length;
    unsigned char* value;
};
// An object identifier: a count and the arcs.
constexpr unsigned kVKLMaxArcs = 16;
struct TVKLOID {
    std::uint16_t count;
    std::uint32_t value[kVKLMaxArcs];
};
// UTCTime and GeneralizedTime; a UTCTime decodes with its full year (1950 to 2049).
struct TVKLTime {
    std::int16_t year, month, day, hour, minute, second, millisec, mindiff;
    unsigned char utc;
};
// An ASN.1 open type: already-encoded bytes of some type; pdu 0 when none is declared.
struct TVKLOpenType {
    int pdu;
    std::uint32_t length;
    unsigned char* encoded;
    void* decoded;
};
// A node of a SEQUENCE OF or SET OF chain; the element value follows the pointer.
template <typename T>
struct TVKLNode {
    TVKLNode* next;
    T value;
};

namespace vklasn {

enum class Kind : std::uint8_t {
    Int,       // std::int32_t
    BigInt,    // TVKLOctets with the two's-complement content bytes
    Bool,      // unsigned char, 0 or 1
    Octets,    // TVKLOctets; the universal tag says which string type
    Bits,      // TVKLBits
    Null,      // no storage
    Oid,       // TVKLOID
    Time,      // TVKLTime
    Open,      // TVKLOpenType
    Sequence,  // a structure with its fields
    List,      // SEQUENCE OF / SET OF: pointer to the first TVKLNode
    Choice,    // std::uint16_t choice number (1-based) and the alternatives at their offsets
    BitsAs16,  // a named-bit BIT STRING held as a 16-bit value, named bit 0 the highest
    Absent,    // a PDU this build does not carry: encoding answers 6 and decoding 7
    Ref,       // a pointer to a value of the element type that lies elsewhere
};

struct Type;

// The context tag of a field or alternative; none when class is 0.
struct Tag {
    std::uint8_t cls = 0;  // 0 none, 2 context
    std::uint8_t number = 0;
    bool isExplicit = false;
};

struct Field {
    const char* name;
    std::uint32_t offset;
    const Type* type;
    std::uint32_t presentBit;  // 0 for a mandatory field
    Tag tag;
};

struct Type {
    const char* name;
    Kind kind;
    int universalTag;  // the tag when not overridden; -1 for Open and Choice
    std::uint32_t size;  // bytes of the value in memory
    const Field* fields = nullptr;  // Sequence fields or Choice alternatives
    std::uint32_t fieldCount = 0;
    const Type* element = nullptr;  // List element
    std::uint32_t valueOffset = 0;  // List: offset of the value in a node
    bool setOf = false;
    std::uint32_t minLength = 0;  // Octets, List: size constraints (0 and 0 for none)
    std::uint32_t maxLength = 0;
};

}  // namespace vklasn
