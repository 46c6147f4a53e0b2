#include "runtime/screen.h"

#include <cstdlib>

#include "runtime/keyboard.h"
#include "runtime/messages.h"
#include "runtime/str_runtime.h"

namespace zov {
namespace {

constexpr std::int32_t kPenColour = 11;
constexpr std::int32_t kGraphicsControllerPort = 0x3CE;
constexpr std::int32_t kBitMaskRegister = 8;

// A screen page of the pool (4096 bytes), made at the first save; no content is copied.
void CreateArea(std::int32_t page, std::intptr_t& block) {
    Str nothing;
    PoolBlockMove(page, block, nothing, 0);
}

bool OnScreen(std::int32_t column, std::int32_t row) {
    return column >= 1 && row >= 1 && (column <= 80 || column == 99) && (row <= 55 || row == 99);
}

}  // namespace

void ScrSaveRestore(std::int32_t mode) {
    EngineGlobals& g = G();
    // The page, view, palette and cursor statements that went with a save or restore show
    // nothing here; only the areas the program holds on to are created.
    switch (mode) {
        case 1:
        case 2:
            CreateArea(-1, g.ScrSaveBlock1);
            break;
        case 4:
            CreateArea(-2, g.ScrSaveBlock2);
            break;
        default:
            break;
    }
}

void ScrPrintAt(const Str&, std::int32_t, std::int32_t, std::int32_t) {}

void ScrPenLine(std::int32_t mode, std::int32_t x, std::int32_t y) {
    EngineGlobals& g = G();
    switch (mode) {
        case 0:
            return;
        case 1:
            g.ScrPenX = x;
            g.ScrPenY = y;
            ScrLineDraw(x, y, x, y, kPenColour);
            return;
        case 2:
            g.ScrPenValue = -std::abs(g.ScrPenValue);
            return;
        case -1:
            if (g.ScrGraphicsOff == 0) {
                InterruptRegisters registers;
                registers.ax = 0x1003;
                RtCallInterrupt(16, registers);
            }
            return;
        default: {
            const std::int32_t toX = g.ScrPenX + x, toY = g.ScrPenY + y;
            ScrLineDraw(g.ScrPenX, g.ScrPenY, toX, toY, kPenColour);
            g.ScrPenX = toX;
            g.ScrPenY = toY;
        }
    }
}

void ScrLineDraw(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t) {
    // Bresenham over the 640-dot screen lines; each dot's bit mask goes to the graphics
    // controller, whose port statement does nothing here. Only the visible part is stepped.
    auto clamp = [](std::int32_t v, std::int32_t hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
    std::int64_t x = clamp(x1, 639), y = clamp(y1, 479);
    const std::int64_t ex = clamp(x2, 639), ey = clamp(y2, 479);
    const std::int64_t dx = std::llabs(ex - x), dy = -std::llabs(ey - y);
    const std::int64_t sx = x < ex ? 1 : -1, sy = y < ey ? 1 : -1;
    std::int64_t error = dx + dy;
    for (;;) {
        RtOutPort(kGraphicsControllerPort,
                  static_cast<std::int32_t>(((0x80 >> (x & 7)) << 8) | kBitMaskRegister));
        if (x == ex && y == ey) break;
        const std::int64_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

std::int32_t ScrDefaults() {
    EngineGlobals& g = G();
    g.ScrGraphicsOff = -1;
    g.ScrPositionX = 0;
    g.ScrPositionY = 0;
    g.ScrForeground = 7;
    g.ScrBackground = 7;
    return 7;
}

void ScrColor(std::int32_t, std::int32_t) {}

std::int32_t ScrCharAt(std::int32_t, std::int32_t) { return 0; }

void ScrFieldTable(Str& result, std::int32_t mode, std::int32_t field, std::int32_t part) {
    EngineGlobals& g = G();
    const bool validField = field >= 0 && field < static_cast<std::int32_t>(g.ScrFieldTexts.size());
    switch (mode) {
        case -1: {
            if (!validField || part < 0 || part > 2) return;
            auto& settings = g.ScrFieldSettings[static_cast<std::size_t>(field)];
            settings[static_cast<std::size_t>(part)] = StrValInt(g.WorkString);
            if (part == 1 && !OnScreen(settings[0], settings[1])) settings[0] = settings[1] = 0;
            return;
        }
        case 1:
            if (validField) result = g.ScrFieldTexts[static_cast<std::size_t>(field)];
            return;
        case -2:
        case 0:
            // The screen gives no characters back, so reading the fields empties them too.
            for (auto& text : g.ScrFieldTexts) text.clear();
            return;
        default:
            return;
    }
}

void RtAlertTone(std::int32_t mode) {
    EngineGlobals& g = G();
    switch (mode) {
        case -1:
            g.AlertToneOn = g.AlertToneOn ? 0 : -1;
            return;
        case 1:
            g.AlertToneOn = 0;
            return;
        case 2:
            g.AlertToneOn = -1;
            return;
        default:
            if (g.AlertToneOn) {
                RtSound(600, 3);
                RtSound(300, 3);
            } else {
                RtWaitTicks(6);
            }
    }
}

void RtSound(std::int32_t, std::int32_t) {}
void RtOutPort(std::int32_t, std::int32_t) {}
void RtDefSeg(std::int32_t) {}
void RtCallInterrupt(std::int32_t, InterruptRegisters&) {}
void RtPoolError(std::int32_t) {}
void RtHardwareHandOff(const Str&, std::int32_t) {}

}  // namespace zov
