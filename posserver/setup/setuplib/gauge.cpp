#include "gauge.h"

#include <algorithm>

namespace setup {

void CXGauge::SetRange(std::uint32_t minimum, std::uint32_t maximum) {
    m_min = minimum;
    m_max = maximum;
    SetPos(m_pos);
}

void CXGauge::SetPos(std::uint32_t position) {
    m_pos = std::clamp(position, m_min, std::max(m_min, m_max));
}

std::optional<int> CXGauge::Percent() const {
    if (m_min == m_max) return std::nullopt;
    std::int64_t lo = m_min, hi = m_max, at = m_pos;
    // Large ranges are scaled down, as the painted figure needs no more precision.
    if (lo > 1000000 || hi > 1000000 || at > 1000000) {
        lo /= 1000;
        hi /= 1000;
        at /= 1000;
    }
    if (hi == lo) return 0;
    return int(std::clamp<std::int64_t>((at - lo) * 100 / (hi - lo), 0, 100));
}

std::string CXGauge::Text() const {
    const auto percent = Percent();
    return percent ? std::to_string(*percent) + "%" : std::string();
}

int CXGauge::FilledWidth(int width) const { return Percent().value_or(0) * width / 100; }

WindowPlace PlaceWindowAt(int screen_width, int screen_height, int window_width, int window_height,
                          int xn, int xd, int yn, int yd) {
    int x = xd ? xn * screen_width / xd - window_width / 2 : 0;
    int y = yd ? yn * screen_height / yd - window_height / 2 : 0;
    x = std::max(0, std::min(x, screen_width - window_width));
    y = std::max(0, std::min(y, screen_height - window_height));
    return {x, y};
}

}  // namespace setup
