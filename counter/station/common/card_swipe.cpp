#include "common/card_swipe.h"

#include <algorithm>
#include <string_view>

namespace station {
namespace {

using Pos = long;

// The n characters from p, as many as there are.
std::string_view TakeView(const std::string& s, Pos p, Pos n) {
    if (p < 0 || p >= static_cast<Pos>(s.size())) return {};
    return std::string_view(s).substr(static_cast<std::size_t>(p), static_cast<std::size_t>(n));
}
std::string Take(const std::string& s, Pos p, Pos n) { return std::string(TakeView(s, p, n)); }

// The text from a up to b (empty when b is not past a).
std::string_view Between(const std::string& s, Pos a, Pos b) {
    b = std::min<Pos>(b, static_cast<Pos>(s.size()));
    if (a < 0) a = 0;
    return b > a ? std::string_view(s).substr(static_cast<std::size_t>(a),
                                              static_cast<std::size_t>(b - a))
                 : std::string_view();
}

// A separator not found counts as found one position before the search began.
Pos Find(const std::string& s, char c, Pos from) {
    const std::size_t at = s.find(c, static_cast<std::size_t>(std::max<Pos>(from, 0)));
    return at == std::string::npos ? from - 1 : static_cast<Pos>(at);
}

std::string WithoutTrailingBlanks(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// A letter from the two digits at 7 and 8 (01 'A' ... 26 'Z'); none when the track is shorter.
std::string LicenceLetter(const std::string& track) {
    if (track.size() < 9 || track[7] < '0' || track[7] > '9' || track[8] < '0' || track[8] > '9')
        return {};
    return std::string(1, static_cast<char>(64 + (track[7] - '0') * 10 + (track[8] - '0')));
}

}  // namespace

void CCardTrackData::Clear() {
    m_strAccount.clear(), m_strName.clear(), m_strExpiry.clear();
    m_strTrack1.clear(), m_strTrack2.clear();
}

void CCardTrackData::ParseTracks() {
    const std::string& t1 = m_strTrack1;
    if (!t1.empty()) {
        const Pos s1 = Find(t1, '^', 0);
        const Pos s2 = Find(t1, '^', s1 + 1);
        if (t1.size() > 1 && t1[1] == 'A') {
            m_strName.assign(Between(t1, 2, s1));
            m_strAccount.assign(Between(t1, s1 + 1, s2));
        } else {
            m_strAccount.assign(Between(t1, 2, s1));
            m_strName.assign(Between(t1, s1 + 1, s2));
        }
        std::erase(m_strAccount, ' ');
        m_strExpiry.assign(TakeView(t1, s2 + 1, 4));
    }
    const std::string& t2 = m_strTrack2;
    if (!t2.empty()) {
        const Pos eq = Find(t2, '=', 0);
        m_strAccount.assign(Between(t2, 1, eq));
        m_strExpiry.assign(TakeView(t2, eq + 1, 4));
    }
}

std::string CCardTrackData::GetExpiryMMYY() const {
    if (m_strExpiry.empty()) return {};
    const Pos n = static_cast<Pos>(m_strExpiry.size());
    return Take(m_strExpiry, std::max<Pos>(n - 2, 0), 2) + "/" + Take(m_strExpiry, 0, 2);
}

void CDriverLicenseData::Clear() {
    m_strLicense.clear(), m_strName.clear(), m_strAddress.clear(), m_strPostalCode.clear();
    m_strBirthDate.clear(), m_strTrack1.clear(), m_strTrack2.clear(), m_strTrack3.clear();
}

void CDriverLicenseData::ParseTracks() {
    constexpr std::size_t kFixedTrack1 = 82;
    constexpr Pos kLastNameStart = 15;
    const std::string& t1 = m_strTrack1;
    if (t1.size() >= kFixedTrack1) {
        m_strName = WithoutTrailingBlanks(Take(t1, 2, 29));
        m_strAddress = WithoutTrailingBlanks(Take(t1, 60, 29));
    } else if (!t1.empty()) {
        Pos c = static_cast<Pos>(t1.find('^'));
        if (t1.find('^') == std::string::npos || c > kLastNameStart) c = kLastNameStart;
        const Pos nameEnd = Find(t1, '^', c + 1);
        m_strName.assign(Between(t1, c + 1, nameEnd));
        const Pos addressEnd = Find(t1, '^', nameEnd + 1);
        m_strAddress.assign(Between(t1, nameEnd + 1, addressEnd));
    }
    const std::string& t2 = m_strTrack2;
    if (!t2.empty()) {
        if (t2.find(";600646") != std::string::npos) {
            m_strLicense = LicenceLetter(t2) + Take(t2, 9, 7);
            m_strBirthDate = Take(t2, 23, 8);
        } else {
            const Pos e = Find(t2, '=', 0);
            if (t2.find(";636014") != std::string::npos)
                m_strLicense = LicenceLetter(t2).append(Between(t2, 9, e));
            else
                m_strLicense.assign(Between(t2, 7, e));
            m_strBirthDate = Take(t2, e + 5, 8);
        }
    }
    const std::string& t3 = m_strTrack3;
    if (!t3.empty()) {
        if (t3[0] == '!')
            m_strPostalCode = Take(t3, 11, 9);
        else
            m_strPostalCode = WithoutTrailingBlanks(Take(t3, 3, 11));
    }
}

std::string CDriverLicenseData::GetBirthDate() const {
    if (m_strBirthDate.empty()) return {};
    return Take(m_strBirthDate, 4, 2) + "-" + Take(m_strBirthDate, 6, 2) + "-" +
           Take(m_strBirthDate, 0, 4);
}

}  // namespace station
