#pragma once
// The one DER engine: encodes and decodes any value of the module by its type descriptor.
// Decoding is strict DER: definite minimal lengths, DER booleans, minimal integers, nothing left
// over. SET OF is written in DER order.
#include <cstddef>
#include <cstdio>
#include <vector>

#include "asn1/der_types.h"

namespace vklasn {

// A bump allocator over the caller's decode buffer.
class Arena {
public:
    Arena(unsigned char* buffer, std::size_t size) : m_pBase(buffer), m_uSize(size) {}
    // n zeroed bytes aligned to 8, or null when the buffer is used up.
    void* Take(std::size_t n);

private:
    unsigned char* m_pBase;
    std::size_t m_uSize;
    std::size_t m_uUsed = 0;
};

// Prints one line per value the engine meets, through the trace's print routine.
struct Printer {
    int (*print)(FILE*, const char*, ...) = nullptr;
    FILE* file = nullptr;
    void Line(unsigned depth, const char* name, const char* text) const;
};

bool Encode(const Type* type, const void* value, std::vector<unsigned char>& out,
            const Printer* printer);
// Decodes exactly the bytes given as one value of the type into value (type->size bytes,
// zeroed by the caller); pointed-to parts come from the arena.
bool Decode(const Type* type, const unsigned char* bytes, std::size_t length, void* value,
            Arena& arena, const Printer* printer);

// The content of an object identifier to its arcs and back.
bool OidFromDer(const unsigned char* content, std::size_t length, TVKLOID* oid);
bool OidToDer(const TVKLOID* oid, std::vector<unsigned char>& content);

}  // namespace vklasn
