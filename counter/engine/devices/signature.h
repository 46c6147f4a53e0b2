#pragma once
// Signatures in the engine's stroke format: 0x00 x y moves the pen up to (x, y); 0x80 dx+128
// dy+128 draws a relative move; any other byte draws a short move (bit 7 dx negative, bits 6-4
// its size, bit 3 dy negative, bits 2-0 its size). Data of 8 bytes or fewer is no signature.
#include <cstdint>
#include <vector>

#include "runtime/engine_globals.h"

namespace zov {

inline constexpr std::int32_t kNoSignatureLength = 8;

// The record of one pen step: a packed byte, a 0x80 record for a step above 7, nothing for a
// zero step or a step of 128 or more.
Str StrokeStep(std::int32_t dx, std::int32_t dy);

// The device payload (all packets' payloads joined) of a pad of type 0, 1, 2 or 4 in strokes.
Str ConvertPadSignature(const Str& payload, std::int32_t deviceType);

// One tablet packet: the first byte above 0x7E, bit 4 of it the pen; x from bits 5-3 of byte 2
// and byte 3, y from bits 2-0 of byte 2 and byte 4.
struct TabletPoint {
    std::int32_t x = 0, y = 0;
    bool penDown = false;
};
TabletPoint DecodeTabletPacket(const Str& packet);

// Encodes tablet packets live; the same packet twice in a row gives nothing.
class TabletEncoder {
  public:
    // The records the packet adds to the signature so far.
    Str Take(const Str& packet, const Str& signatureSoFar);

  private:
    Str previous_;
    std::int32_t x_ = 0, y_ = 0, lastPen_ = -1;
};

// The signature as the printer of that type draws it: the bit-image commands, band after band.
// Empty for data of 8 bytes or fewer.
struct SignatureImage {
    std::int32_t width = 300, dotsPerBand = 8, bands = 0;
    Str raster;  // width * bands bytes
};
SignatureImage RasteriseSignature(const Str& strokes, std::int32_t printerType);

// The printer lines of the image: each entry is written, with a line end when its flag is set.
struct PrinterPiece {
    Str text;
    bool lineEnd = false;
};
std::vector<PrinterPiece> SignaturePrinterOutput(SignatureImage image, std::int32_t printerType);

// The code of the character at the 1-based position of the signature data (0 beyond its end).
std::int32_t SignatureByte(std::int32_t& position);

}  // namespace zov
