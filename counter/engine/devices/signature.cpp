#include "devices/signature.h"

#include <algorithm>
#include <cstdlib>

namespace zov {

namespace {

std::int32_t ByteAt(const Str& s, std::size_t i) {
    return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
}

std::int32_t Signed(std::int32_t v, std::int32_t bits) {
    const std::int32_t top = 1 << (bits - 1);
    return (v & top) != 0 ? v - (top << 1) : v;
}

Str PenUpTo(std::int32_t x, std::int32_t y) {
    return Str{'\0', static_cast<char>(x), static_cast<char>(y)};
}

}  // namespace

namespace {

// Appends the record of one pen step (see StrokeStep).
void AppendStrokeStep(Str& out, std::int32_t dx, std::int32_t dy) {
    const std::int32_t ax = std::abs(dx), ay = std::abs(dy);
    if (ax > 7 || ay > 7) {
        if (ax >= 128 || ay >= 128) return;
        out += '\x80';
        out += static_cast<char>((dx - 128) & 0xFF);
        out += static_cast<char>((dy - 128) & 0xFF);
        return;
    }
    if (dx == 0 && dy == 0) return;
    out += static_cast<char>((dx < 0 ? 0x80 : 0) | (ax << 4) | (dy < 0 ? 0x08 : 0) | ay);
}

}  // namespace

Str StrokeStep(std::int32_t dx, std::int32_t dy) {
    Str out;
    AppendStrokeStep(out, dx, dy);
    return out;
}

Str ConvertPadSignature(const Str& payload, std::int32_t deviceType) {
    const bool tenBit = deviceType == 2;
    const std::int32_t mask = tenBit ? 0x3FF : 0xFFF, group = tenBit ? 4 : 2,
                       shift = tenBit ? 2 : 4;
    Str out;
    out.reserve(payload.size());
    std::size_t pos = 4;  // position 5
    while (payload.size() > pos + 1) {
        const std::int32_t count = (ByteAt(payload, pos) & 0x0F) * 256 + ByteAt(payload, pos + 1);
        const std::int32_t rawY = ByteAt(payload, pos + 2) + ByteAt(payload, pos + 3) * 256;
        const std::int32_t rawX = ByteAt(payload, pos + 4) + ByteAt(payload, pos + 5) * 256;
        const std::int32_t startX = rawX / 7 - 24, startY = 50 - rawY / 11;
        if (startX >= 1 && startX <= 229 && startY >= 1 && startY <= 229)
            out += PenUpTo(startX, startY);
        pos += 6;
        std::int32_t xRest = 0, yRest = 0;
        for (std::int32_t v = 0; v < count - 1; ++v) {
            const std::int32_t left = group - v % group;
            const std::int32_t word = ByteAt(payload, pos) * 256 + ByteAt(payload, pos + 1);
            const std::int32_t value = (word >> ((left - 1) * shift)) & mask;
            pos += left == 1 ? 2 : 1;
            std::int32_t rawDx, rawDy;
            if (deviceType == 0) {
                rawDx = Signed(value & 0x3F, 6) * 4 + 2;
                rawDy = Signed((value >> 6) & 0x3F, 6) * 4 + 2;
            } else {
                rawDx = Signed(value & 0x1F, 5) * 8 + 4;
                rawDy = Signed((value >> 5) & 0x1F, 5) * 8 + 4;
            }
            const std::int32_t dx = (xRest + rawDx) / 7;
            xRest = rawDx - dx * 7;
            const std::int32_t dy = -((yRest + rawDy) / 11);
            yRest = rawDy + dy * 11;
            AppendStrokeStep(out, dx, dy);
        }
        if (count - 1 > 0 && (count - 1) % group != 0) ++pos;
    }
    return out;
}

TabletPoint DecodeTabletPacket(const Str& packet) {
    TabletPoint p;
    const std::int32_t b1 = ByteAt(packet, 1);
    p.penDown = (ByteAt(packet, 0) & 0x10) != 0;
    p.x = ((b1 >> 3) & 7) * 128 + ByteAt(packet, 2);
    p.y = (b1 & 7) * 128 + ByteAt(packet, 3);
    return p;
}

Str TabletEncoder::Take(const Str& packet, const Str& signatureSoFar) {
    if (packet == previous_) return "";
    const TabletPoint raw = DecodeTabletPacket(packet);
    const std::int32_t x = raw.x / 4, y = raw.y / 10, pen = raw.penDown ? 1 : 0;
    const std::int32_t dx = x - x_, dy = y - y_;
    if ((dx == 0 && dy == 0) || (signatureSoFar.empty() && !raw.penDown)) return "";
    Str out;
    if (pen != lastPen_ || std::abs(dx) > 7 || std::abs(dy) > 7) {
        out = PenUpTo(x, y);
        lastPen_ = pen;
    } else {
        out = StrokeStep(dx, dy);
    }
    previous_ = packet;
    x_ = x;
    y_ = y;
    return out;
}

namespace {

struct PrinterLayout {
    std::int32_t width = 300, dots = 8;
};

PrinterLayout LayoutOf(std::int32_t type) {
    if (type == 5) return {600, 8};
    if (type == 25) return {420, 7};
    return {300, 8};
}

// The dots of one relative step from (x, y), both ends included, into the raster.
template <std::int32_t kDots>
void DrawDots(char* raster, std::int32_t width, std::int32_t height, bool flip, bool paired,
              std::int32_t x, std::int32_t y, std::int32_t dx, std::int32_t dy) {
    const std::int32_t steps = std::max({std::abs(dx), std::abs(dy), 1});
    for (std::int32_t k = 0; k <= steps; ++k) {
        const std::int32_t xk = x + k * dx / steps, yk = y + k * dy / steps;
        if (xk <= 0 || xk >= width || yk <= 0 || yk >= height) continue;
        std::int32_t index = xk + (yk / kDots) * width;
        std::int32_t bit = yk % kDots;
        if (flip) bit = kDots - 1 - bit;
        if (paired) {
            if (index % 2 == 0) ++bit;
            index = (index + 1) / 2;
        }
        raster[index - 1] = static_cast<char>(raster[index - 1] | (1 << bit));
    }
}

void DrawStep(SignatureImage& image, std::int32_t printerType, std::int32_t x, std::int32_t y,
              std::int32_t dx, std::int32_t dy, std::int32_t height) {
    const bool flip = printerType != 2, paired = printerType == 25;
    if (image.dotsPerBand == 7)
        DrawDots<7>(image.raster.data(), image.width, height, flip, paired, x, y, dx, dy);
    else
        DrawDots<8>(image.raster.data(), image.width, height, flip, paired, x, y, dx, dy);
}

}  // namespace

SignatureImage RasteriseSignature(const Str& strokes, std::int32_t printerType) {
    SignatureImage image;
    const PrinterLayout layout = LayoutOf(printerType);
    image.width = layout.width;
    image.dotsPerBand = layout.dots;
    if (static_cast<std::int32_t>(strokes.size()) <= kNoSignatureLength) return image;
    std::int32_t lowest = 99, highest = 0, yOffset = 0, height = 0;
    for (int pass = 0; pass < 2; ++pass) {
        std::int32_t x = 0, y = 0;
        std::size_t pos = 0;
        while (pos + 1 < strokes.size()) {
            const std::int32_t b = ByteAt(strokes, pos);
            std::int32_t dx = 0, dy = 0;
            if (b == 0x00) {
                x = ByteAt(strokes, pos + 1);
                y = ByteAt(strokes, pos + 2);
                if (pass == 1) y -= yOffset;
                pos += 3;
                continue;
            }
            if (b == 0x80) {
                dx = ByteAt(strokes, pos + 1) - 128;
                dy = ByteAt(strokes, pos + 2) - 128;
                pos += 3;
            } else {
                dx = (b >> 4) & 7;
                if ((b & 0x80) != 0) dx = -dx;
                dy = b & 7;
                if ((b & 0x08) != 0) dy = -dy;
                pos += 1;
            }
            if (pass == 1) DrawStep(image, printerType, x, y, dx, dy, height);
            x += dx;
            y += dy;
            highest = std::max(highest, y);
            lowest = std::min(lowest, y);
        }
        if (pass == 0) {
            yOffset = lowest - 1;
            image.bands = std::max((highest - lowest) / image.dotsPerBand + 2, 0);
            height = image.bands * image.dotsPerBand;
            image.raster.assign(static_cast<std::size_t>(image.width * image.bands), '\0');
        }
    }
    return image;
}

std::vector<PrinterPiece> SignaturePrinterOutput(SignatureImage image, std::int32_t type) {
    std::vector<PrinterPiece> out;
    const Str esc(1, '\x1b');
    Str spacing = "1", command = "L";
    if (type == 4 || type == 5) {
        spacing = Str("A") + '\x07' + esc + "2";
        command = "K";
    } else if (type == 6 || type == 10 || type == 7) {
        spacing = Str("3") + static_cast<char>(type == 7 ? 7 : 18);
        command = Str("*") + '\x01';
    } else if (type == 2) {
        command = "*";
    }
    out.push_back({esc + spacing, false});
    std::replace(image.raster.begin(), image.raster.end(), '\x1a', '\x2a');
    const std::size_t width = static_cast<std::size_t>(image.width);
    const Str size{static_cast<char>(image.width % 256), static_cast<char>(image.width / 256)};
    for (std::size_t at = 0; width > 0 && at + width <= image.raster.size(); at += width)
        out.push_back({esc + command + size + image.raster.substr(at, width), type != 2});
    if (type == 4 || type == 5) out.push_back({"", true});
    if (type != 2) out.push_back({esc + (type == 3 ? "z1" : "2"), true});
    return out;
}

}  // namespace zov
