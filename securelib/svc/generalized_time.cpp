#include "svc/generalized_time.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "win32/clock.h"

namespace {

long FloorDiv(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
long Mod(long a, long b) { return a - FloorDiv(a, b) * b; }

bool IsLeap(long year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

long DaysIn(long year, long month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 of a proleptic Gregorian date.
long DaysFromCivil(long y, long m, long d) {
    y -= m <= 2;
    long era = FloorDiv(y, 400);
    long yoe = y - era * 400;
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long z, long& y, long& m, long& d) {
    z += 719468;
    long era = FloorDiv(z, 146097);
    long doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = yoe + era * 400 + (m <= 2);
}

std::int16_t S(long v) { return static_cast<std::int16_t>(v); }

}  // namespace

CVKLGeneralizedTime& CVKLGeneralizedTime::operator=(const CVKLGeneralizedTime& other) {
    if (this != &other) Init(other.m_pTime);
    return *this;
}

EVKLErrorCode CVKLGeneralizedTime::CopyFromStructure(void* time) {
    if (time == nullptr) return eVKL_InvalidArgument;
    auto* copy = reinterpret_cast<TVKLTime*>(m_Heap.MemAlloc(sizeof(TVKLTime)));
    if (copy == nullptr) return eVKL_NoMemory;
    std::memcpy(copy, time, sizeof(TVKLTime));
    m_pTime = copy;
    if (!IsNormal(*m_pTime)) Normalize(*m_pTime);
    return eVKL_OK;
}

EVKLErrorCode CVKLGeneralizedTime::CopyToStructure(void* time) const {
    if (time == nullptr) return eVKL_InvalidArgument;
    if (m_pTime == nullptr) return eVKL_NotInitialized;
    std::memcpy(time, m_pTime, sizeof(TVKLTime));
    return eVKL_OK;
}

void CVKLGeneralizedTime::Normalize(TVKLTime& t) {
    long year = t.year, month = t.month, day = t.day, hour = t.hour, minute = t.minute,
         second = t.second, ms = t.millisec;
    if (!t.utc) {
        t.utc = 1;
        minute += t.mindiff;
    }
    second += FloorDiv(ms, 1000);
    ms = Mod(ms, 1000);
    minute += FloorDiv(second, 60);
    second = Mod(second, 60);
    hour += FloorDiv(minute, 60);
    minute = Mod(minute, 60);
    day += FloorDiv(hour, 24);
    hour = Mod(hour, 24);
    auto months = [&] {
        year += FloorDiv(month - 1, 12);
        month = Mod(month - 1, 12) + 1;
    };
    months();
    while (day > DaysIn(year, month)) {
        day -= DaysIn(year, month);
        ++month;
        months();
    }
    while (day <= 0) {
        --month;
        months();
        day += DaysIn(year, month);
    }
    if (year >= 0 && year < 50) {
        year += 2000;
    } else if (year >= 50 && year < 100) {
        year += 1900;
    }
    t.year = S(year);
    t.month = S(month);
    t.day = S(day);
    t.hour = S(hour);
    t.minute = S(minute);
    t.second = S(second);
    t.millisec = S(ms);
}

int CVKLGeneralizedTime::IsNormal(const TVKLTime& t) {
    return t.utc == 1 && t.mindiff == 0 && t.millisec >= 0 && t.millisec <= 999 &&
                   t.second >= 0 && t.second <= 59 && t.minute >= 0 && t.minute <= 59 &&
                   t.hour >= 0 && t.hour <= 23 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
                   t.day <= DaysIn(t.year, t.month)
               ? 1
               : 0;
}

EVKLErrorCode CVKLGeneralizedTime::NormalizeToUTC() {
    if (m_pTime == nullptr) return eVKL_NotInitialized;
    Normalize(*m_pTime);
    return eVKL_OK;
}

int CVKLGeneralizedTime::IsNormalToUTC() const {
    if (m_pTime == nullptr) return eVKL_NotInitialized;
    return IsNormal(*m_pTime);
}

EVKLErrorCode CVKLGeneralizedTime::ToStructTM(std::tm* out) const {
    if (m_pTime == nullptr) return eVKL_NotInitialized;
    return GeneralizedTimeStructureToStructTM(out, m_pTime);
}

namespace {
TVKLTime Normalised(const TVKLTime* t) {
    TVKLTime c = *t;
    if (!CVKLGeneralizedTime::IsNormal(c)) CVKLGeneralizedTime::Normalize(c);
    return c;
}
}  // namespace

int CVKLGeneralizedTime::operator==(const CVKLGeneralizedTime& other) const {
    if (m_pTime == nullptr || other.m_pTime == nullptr) return 0;
    TVKLTime a = Normalised(m_pTime), b = Normalised(other.m_pTime);
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
                   a.minute == b.minute && a.second == b.second && a.millisec == b.millisec &&
                   a.mindiff == b.mindiff
               ? 1
               : 0;
}

int CVKLGeneralizedTime::operator<(const CVKLGeneralizedTime& other) const {
    if (m_pTime == nullptr || other.m_pTime == nullptr) return 0;
    TVKLTime a = Normalised(m_pTime), b = Normalised(other.m_pTime);
    const std::int16_t x[] = {a.year, a.month, a.day, a.hour, a.minute, a.second, a.millisec};
    const std::int16_t y[] = {b.year, b.month, b.day, b.hour, b.minute, b.second, b.millisec};
    for (int i = 0; i < 7; ++i) {
        if (x[i] != y[i]) return x[i] < y[i] ? 1 : 0;
    }
    return 0;
}

EVKLErrorCode CVKLGeneralizedTime::SetToCurrentTime(void* time) {
    if (time == nullptr) return eVKL_NotInitialized;
    win32::clock::LocalDateTime now = win32::clock::local_now();
    // mktime reads the zone file on every call; the last second it converted is kept per thread
    // with the TZ text it was converted under, so a zone change counts at once.
    struct Converted {
        bool valid = false;
        win32::clock::LocalDateTime local{};
        std::string zone;
        bool zoneSet = false;
        long seconds = 0;
    };
    thread_local Converted last;
    const char* zone = std::getenv("TZ");
    const auto& l = last.local;
    if (!last.valid || l.year != now.year || l.month != now.month || l.day != now.day ||
        l.hour != now.hour || l.minute != now.minute || l.second != now.second ||
        last.zoneSet != (zone != nullptr) || (zone != nullptr && last.zone != zone)) {
        std::tm local{};
        local.tm_year = now.year - 1900;
        local.tm_mon = now.month - 1;
        local.tm_mday = now.day;
        local.tm_hour = now.hour;
        local.tm_min = now.minute;
        local.tm_sec = now.second;
        local.tm_isdst = -1;
        last.seconds = static_cast<long>(std::mktime(&local));
        last.local = now;
        last.zoneSet = zone != nullptr;
        last.zone = zone != nullptr ? zone : "";
        last.valid = true;
    }
    return TimeTToGeneralizedTimeStructure(time, last.seconds);
}

EVKLErrorCode CVKLGeneralizedTime::StructTMToGeneralizedTimeStructure(void* time, std::tm* t) {
    if (time == nullptr || t == nullptr) return eVKL_InvalidArgument;
    *static_cast<TVKLTime*>(time) =
        TVKLTime{S(t->tm_year + 1900), S(t->tm_mon + 1), S(t->tm_mday), S(t->tm_hour),
                 S(t->tm_min), S(t->tm_sec), 0, 0, 1};
    return eVKL_OK;
}

EVKLErrorCode CVKLGeneralizedTime::GeneralizedTimeStructureToStructTM(std::tm* t, void* time) {
    if (time == nullptr || t == nullptr) return eVKL_InvalidArgument;
    const auto* g = static_cast<const TVKLTime*>(time);
    t->tm_year = g->year - 1900;
    t->tm_mon = g->month - 1;
    t->tm_mday = g->day;
    t->tm_hour = g->hour;
    t->tm_min = g->minute;
    t->tm_sec = g->second;
    t->tm_isdst = -1;
    return eVKL_OK;
}

EVKLErrorCode CVKLGeneralizedTime::TimeTToGeneralizedTimeStructure(void* time, long seconds) {
    if (time == nullptr) return eVKL_InvalidArgument;
    long days = FloorDiv(seconds, 86400);
    long rest = Mod(seconds, 86400);
    long y = 0, m = 0, d = 0;
    CivilFromDays(days, y, m, d);
    *static_cast<TVKLTime*>(time) =
        TVKLTime{S(y), S(m), S(d), S(rest / 3600), S(rest / 60 % 60), S(rest % 60), 0, 0, 1};
    return eVKL_OK;
}

EVKLErrorCode CVKLGeneralizedTime::GeneralizedTimeStructureToTimeT(long* seconds, void* time) {
    if (time == nullptr || seconds == nullptr) return eVKL_InvalidArgument;
    const auto* g = static_cast<const TVKLTime*>(time);
    *seconds = DaysFromCivil(g->year, g->month, g->day) * 86400 + g->hour * 3600L +
               g->minute * 60L + g->second;
    return eVKL_OK;
}
