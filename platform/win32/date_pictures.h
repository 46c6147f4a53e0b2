#pragma once
// Windows date and time pictures ("M/d/yy", "h:mm tt", "dddd, MMMM dd, yyyy") applied to a
// local date and time, in the English names of the default locale.
#include <string>
#include <string_view>

#include "clock.h"

namespace win32 {

// Time pictures: h hh (12-hour), H HH, m mm, s ss, t tt (A/P, AM/PM).
// Date pictures: d dd ddd dddd, M MM MMM MMMM, y yy yyyy (yyy as yyyy).
// Text in single quotes is copied ("''" is one quote); every other character stands as it is.
std::string format_time_picture(std::string_view picture, const clock::LocalDateTime& t);
std::string format_date_picture(std::string_view picture, const clock::LocalDateTime& t);

}  // namespace win32
