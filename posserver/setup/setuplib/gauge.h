#pragma once
// The copy progress gauge's values and what it paints, and window placement at fractions of the
// screen; the windows draw from these.
#include <cstdint>
#include <optional>
#include <string>

namespace setup {

class CXGauge {
  public:
    CXGauge(std::uint32_t minimum = 0, std::uint32_t maximum = 100, std::uint32_t position = 0)
        : m_min(minimum), m_max(maximum), m_pos(position) {}

    void SetRange(std::uint32_t minimum, std::uint32_t maximum);
    // Clamped to the range.
    void SetPos(std::uint32_t position);
    std::uint32_t Pos() const { return m_pos; }

    // The percentage painted; none when the range is empty (nothing at all is painted).
    std::optional<int> Percent() const;
    // "<percent>%", empty when nothing is painted.
    std::string Text() const;
    // Width of the filled part for a client width.
    int FilledWidth(int width) const;

  private:
    std::uint32_t m_min, m_max, m_pos;
};

struct WindowPlace {
    int x, y;
};
// The window centred on the point at the fractions of the screen, kept inside its right and
// bottom edges and not above or left of 0.
WindowPlace PlaceWindowAt(int screen_width, int screen_height, int window_width, int window_height,
                          int x_numerator, int x_denominator, int y_numerator, int y_denominator);

}  // namespace setup
