#include "date_pictures.h"

namespace win32 {
namespace {

constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

std::string two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// One pass over the picture; each run of one letter goes to the letter's rule.
template <typename Rule>
std::string apply(std::string_view picture, Rule rule) {
    std::string out;
    for (std::size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (c == '\'') {
            std::size_t j = i + 1;
            for (; j < picture.size(); ++j) {
                if (picture[j] != '\'') {
                    out += picture[j];
                } else if (j + 1 < picture.size() && picture[j + 1] == '\'') {
                    out += '\'';
                    ++j;
                } else {
                    break;
                }
            }
            i = j + 1;
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        if (!rule(c, run, out)) out.append(picture.substr(i, run));
        i += run;
    }
    return out;
}

}  // namespace

std::string format_time_picture(std::string_view picture, const clock::LocalDateTime& t) {
    return apply(picture, [&](char c, std::size_t run, std::string& out) {
        const int n = run >= 2 ? 2 : 1;
        switch (c) {
            case 'h': {
                const int h = t.hour % 12 == 0 ? 12 : t.hour % 12;
                out += n == 2 ? two(h) : std::to_string(h);
                return true;
            }
            case 'H':
                out += n == 2 ? two(t.hour) : std::to_string(t.hour);
                return true;
            case 'm':
                out += n == 2 ? two(t.minute) : std::to_string(t.minute);
                return true;
            case 's':
                out += n == 2 ? two(t.second) : std::to_string(t.second);
                return true;
            case 't':
                out += t.hour < 12 ? (n == 2 ? "AM" : "A") : (n == 2 ? "PM" : "P");
                return true;
            default:
                return false;
        }
    });
}

std::string format_date_picture(std::string_view picture, const clock::LocalDateTime& t) {
    return apply(picture, [&](char c, std::size_t run, std::string& out) {
        switch (c) {
            case 'd':
                if (run >= 4)
                    out += kDays[t.weekday % 7];
                else if (run == 3)
                    out += std::string(kDays[t.weekday % 7]).substr(0, 3);
                else
                    out += run == 2 ? two(t.day) : std::to_string(t.day);
                return true;
            case 'M':
                if (run >= 4)
                    out += kMonths[(t.month + 11) % 12];
                else if (run == 3)
                    out += std::string(kMonths[(t.month + 11) % 12]).substr(0, 3);
                else
                    out += run == 2 ? two(t.month) : std::to_string(t.month);
                return true;
            case 'y':
                if (run >= 3)
                    out += std::to_string(t.year);
                else
                    out += run == 2 ? two(t.year % 100) : std::to_string(t.year % 100);
                return true;
            default:
                return false;
        }
    });
}

}  // namespace win32
