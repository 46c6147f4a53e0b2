#pragma once
// The raw text of a magnetic-stripe swipe split into fields: payment cards (tracks 1 and 2) and
// driver's licences (tracks 1, 2 and 3). Callers write the raw tracks and parse.
#include <string>

namespace station {

class CCardTrackData {
  public:
    void Clear();
    // Account, name and expiry from the raw tracks; track 2 overrides account and expiry.
    void ParseTracks();
    const std::string& GetName() const { return m_strName; }
    // MM/YY from the stored YYMM; empty when there is none.
    std::string GetExpiryMMYY() const;

    std::string m_strAccount;
    std::string m_strName;
    std::string m_strExpiry;  // YYMM
    std::string m_strTrack1;  // from its start sentinel '%'
    std::string m_strTrack2;  // from its start sentinel ';'
};

class CDriverLicenseData {
  public:
    void Clear();
    // A field is set only when the track it comes from is not empty.
    void ParseTracks();
    const std::string& GetLicenseNumber() const { return m_strLicense; }
    const std::string& GetName() const { return m_strName; }
    const std::string& GetAddress() const { return m_strAddress; }
    const std::string& GetPostalCode() const { return m_strPostalCode; }
    // MM-DD-CCYY from the stored CCYYMMDD; empty when there is none.
    std::string GetBirthDate() const;

    std::string m_strLicense;
    std::string m_strName;
    std::string m_strAddress;
    std::string m_strPostalCode;
    std::string m_strBirthDate;  // CCYYMMDD
    std::string m_strTrack1;
    std::string m_strTrack2;
    std::string m_strTrack3;  // "%!" (card reader) or "!" (keyboard wedge) first
};

}  // namespace station
