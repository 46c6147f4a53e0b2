#pragma once
// A picture as a list of drawing elements: window logic computes it without a toolkit, tests
// compare lists, and the window draws the list onto its device (ui::DrawElements).
#include <cstdint>
#include <string>
#include <vector>

#include "window_model.h"

namespace ui {

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Color&) const = default;
};
inline constexpr Color kWhite{255, 255, 255}, kBlack{0, 0, 0}, kLightGray{192, 192, 192},
                       kGray{128, 128, 128};

inline bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct DrawElement {
    enum class Kind {
        kRectangle,  // filled with `fill`, outlined with the current pen
        kFrame,      // a one-pixel frame in `fill` (a brush frame, no pen)
        kPolyline,   // `points` joined with a pen of `pen` and `width`
        kText,       // `text` in `rect` with `align` (0 left, 1 centred, 2 right), `pen` colour
        kPicture,    // picture number `id` at the top left of `rect`
    };
    Kind kind = Kind::kRectangle;
    Rect rect;
    Color fill;
    Color pen;
    int width = 1;
    std::vector<Point> points;
    std::string text;
    int align = 0;
    int id = 0;
    bool bold = false;
    bool operator==(const DrawElement& o) const {
        return kind == o.kind && rect == o.rect && fill == o.fill && pen == o.pen &&
               width == o.width && points == o.points && text == o.text && align == o.align &&
               id == o.id && bold == o.bold;
    }
};

using Drawing = std::vector<DrawElement>;

inline DrawElement Rectangle(Rect r, Color fill) {
    DrawElement e;
    e.kind = DrawElement::Kind::kRectangle;
    e.rect = r;
    e.fill = fill;
    return e;
}
inline DrawElement Frame(Rect r, Color brush) {
    DrawElement e;
    e.kind = DrawElement::Kind::kFrame;
    e.rect = r;
    e.fill = brush;
    return e;
}
inline DrawElement Polyline(std::vector<Point> points, Color pen, int width = 1) {
    DrawElement e;
    e.kind = DrawElement::Kind::kPolyline;
    e.points = std::move(points);
    e.pen = pen;
    e.width = width;
    return e;
}
inline DrawElement Text(std::string text, Rect r, int align = 0, Color color = kBlack,
                        bool bold = false) {
    DrawElement e;
    e.kind = DrawElement::Kind::kText;
    e.text = std::move(text);
    e.rect = r;
    e.align = align;
    e.pen = color;
    e.bold = bold;
    return e;
}
inline DrawElement Picture(int id, Rect r) {
    DrawElement e;
    e.kind = DrawElement::Kind::kPicture;
    e.id = id;
    e.rect = r;
    return e;
}

}  // namespace ui
