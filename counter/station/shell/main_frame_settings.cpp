// The settings block's profile entries.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "shell/main_frame.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_ui.h"
#include "shell/station_view.h"

namespace station {
namespace {

constexpr unsigned kMerchants = 11630, kMultiMerchant = 11631, kMerchantItem = 11632,
                   kMerchantCount = 11633;
constexpr unsigned kStation = 11640, kDebug = 11641, kTraining = 11642, kOffLine = 11643,
                   kMultiUser = 11644, kStationNumber = 11645, kRequestDir = 11646,
                   kMasterDrive = 11648, kReceiptMessage = 11634, kReceiptCount = 11635,
                   kLineItemTotal = 11637;
constexpr unsigned kPrinterEntries[6] = {11911, 11912, 11913, 11914, 11915, 11916};
constexpr unsigned kClerks = 11650, kClerkCount = 11651, kClerkItem = 11652;
constexpr unsigned kReader = 12031, kReaderType = 12032, kReaderPort = 12033;
constexpr unsigned kVat = 11653, kVatCount = 11654, kVatItem = 11655;

bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Removes every later item whose key (by keyOf) equals an earlier one's, ignoring case.
template <typename Key>
void RemoveLaterDuplicates(std::vector<std::string>& list, Key keyOf) {
    for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t j = list.size(); j-- > i + 1;)
            if (SameText(keyOf(list[i]), keyOf(list[j])))
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
}

// A VAT rate entry; false when it is not a number of digits and one decimal separator.
bool VatValue(std::string& text, double& value) {
    bool separator = false;
    for (char& c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) continue;
        if ((c == '.' || c == ',') && !separator) {
            separator = true;
            c = '.';
            continue;
        }
        return false;
    }
    value = std::strtod(text.c_str(), nullptr);
    return value >= 0 && value <= 150;
}

std::string TwoDecimals(double value) {
    const long hundredths = std::lround(value * 100);
    std::string digits = std::to_string(hundredths);
    while (digits.size() < 3) digits.insert(0, "0");
    return digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
}

}  // namespace

void CMainFrame::LoadSettings() {
    registry::Profile& profile = m_pApp.Profile();
    auto flag = [&](unsigned section, unsigned entry) {
        return profile.get_string(S(section), S(entry)) == "ON";
    };
    // Merchants.
    settings_.m_arrMerchants.clear();
    if (m_pApp.ReadProfileList(kMerchants, kMerchantCount, kMerchantItem,
                               settings_.m_arrMerchants) > 0) {
        for (std::size_t i = settings_.m_arrMerchants.size(); i-- > 0;) {
            std::string item = Trimmed(settings_.m_arrMerchants[i]);
            if (item.size() < 5)
                settings_.m_arrMerchants.erase(settings_.m_arrMerchants.begin() +
                                               static_cast<std::ptrdiff_t>(i));
            else
                settings_.m_arrMerchants[i] = item.substr(0, 29);
        }
        RemoveLaterDuplicates(settings_.m_arrMerchants,
                              [](const std::string& s) { return s.substr(0, 4); });
        RemoveLaterDuplicates(settings_.m_arrMerchants,
                              [](const std::string& s) { return s.substr(4); });
        if (!settings_.m_arrMerchants.empty()) {
            settings_.m_strMerchantId = settings_.m_arrMerchants[0].substr(0, 4);
            settings_.m_strMerchantName = settings_.m_arrMerchants[0].substr(4);
        }
    }
    settings_.m_bMultiMerchant = flag(kMerchants, kMultiMerchant) &&
                                 !settings_.m_strMerchantId.empty() &&
                                 !settings_.m_strMerchantName.empty();
    // The multi-user station.
    const int number = profile.get_int(S(kStation), S(kStationNumber), settings_.m_nStationNumber);
    if (number >= 0 && number <= 999) settings_.m_nStationNumber = number;
    const std::string dir = Trimmed(profile.get_string(S(kStation), S(kRequestDir)));
    if (!dir.empty()) settings_.m_strRequestDir = WithTrailingSeparator(dir);
    const std::string drive = Trimmed(profile.get_string(S(kStation), S(kMasterDrive)));
    settings_.m_strMasterDrive.clear();
    if (!drive.empty() && std::isalpha(static_cast<unsigned char>(drive[0])))
        settings_.m_strMasterDrive =
            std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0]))));
    settings_.m_bMultiUser = flag(kStation, kMultiUser) && settings_.m_nStationNumber >= 1 &&
                             !settings_.m_strRequestDir.empty() &&
                             !settings_.m_strMasterDrive.empty();
    settings_.m_bDebugMode = flag(kStation, kDebug);
    settings_.m_bTrainingMode = flag(kStation, kTraining);
    settings_.m_bOffLineMode = flag(kStation, kOffLine);
    std::string* printers[6] = {&settings_.m_strReceiptDriver, &settings_.m_strReceiptDevice,
                                &settings_.m_strReceiptPort,   &settings_.m_strReportDriver,
                                &settings_.m_strReportDevice,  &settings_.m_strReportPort};
    for (int i = 0; i < 6; ++i) {
        const std::string v = Trimmed(profile.get_string(S(kStation), S(kPrinterEntries[i])));
        if (!v.empty()) *printers[i] = v;
    }
    const std::string receipt = Trimmed(profile.get_string(S(kStation), S(kReceiptMessage)));
    const int receipts = std::clamp(profile.get_int(S(kStation), S(kReceiptCount), 1), 0, 10);
    if (m_pView) {
        if (!receipt.empty()) {
            std::string upper = receipt.substr(0, 30);
            for (char& c : upper)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            m_pView->SetReceiptMessage(upper);
        }
        m_pView->SetReceiptCount(receipts);
        m_pView->SetLineItemTotal(flag(kStation, kLineItemTotal));
    }
    // Clerks.
    settings_.m_arrClerks.clear();
    m_pApp.ReadProfileList(kClerks, kClerkCount, kClerkItem, settings_.m_arrClerks);
    for (std::size_t i = settings_.m_arrClerks.size(); i-- > 0;) {
        std::string item = Trimmed(settings_.m_arrClerks[i]);
        if (item.empty())
            settings_.m_arrClerks.erase(settings_.m_arrClerks.begin() +
                                        static_cast<std::ptrdiff_t>(i));
        else
            settings_.m_arrClerks[i] = item.substr(0, 25);
    }
    RemoveLaterDuplicates(settings_.m_arrClerks, [](const std::string& s) { return s; });
    // Card reader.
    settings_.m_nCardReaderType = profile.get_int(S(kReader), S(kReaderType), 0);
    settings_.m_strCardReaderPort = profile.get_string(S(kReader), S(kReaderPort));
    // VAT rates.
    std::vector<std::string> read;
    std::vector<std::string> rates{"0.00"};
    if (m_pApp.ReadProfileList(kVat, kVatCount, kVatItem, read) > 0) {
        std::vector<std::pair<std::string, double>> kept;
        for (auto& item : read) {
            std::string text = Trimmed(item);
            double value = 0;
            if (!text.empty() && VatValue(text, value)) kept.emplace_back(text, value);
        }
        std::vector<double> values{0.0};
        for (const auto& entry : kept) {
            // Not a structured binding: clang 14 (the fuzz build) cannot capture one.
            const double value = entry.second;
            auto at =
                std::find_if(values.begin(), values.end(), [&](double v) { return v >= value; });
            if (at != values.end() && *at == value) continue;
            values.insert(at, value);
        }
        rates.clear();
        for (double v : values) rates.push_back(TwoDecimals(v));
    }
    if (m_pView) m_pView->SetVatRates(rates);
}

void CMainFrame::WriteSettings() {
    registry::Profile& profile = m_pApp.Profile();
    auto onOff = [](bool on) { return on ? "ON" : "OFF"; };
    profile.write_string(S(kMerchants), S(kMultiMerchant), onOff(settings_.m_bMultiMerchant));
    m_pApp.WriteProfileList(kMerchants, kMerchantCount, kMerchantItem, settings_.m_arrMerchants);
    const std::string station = S(kStation);
    profile.write_string(station, S(kMultiUser), onOff(settings_.m_bMultiUser));
    profile.write_string(station, S(kDebug), onOff(settings_.m_bDebugMode));
    profile.write_string(station, S(kTraining), onOff(settings_.m_bTrainingMode));
    profile.write_string(station, S(kOffLine), onOff(settings_.m_bOffLineMode));
    profile.write_int(station, S(kStationNumber), settings_.m_nStationNumber);
    profile.write_string(station, S(kRequestDir), settings_.m_strRequestDir);
    profile.write_string(station, S(kMasterDrive), settings_.m_strMasterDrive);
    const std::string* printers[6] = {&settings_.m_strReceiptDriver, &settings_.m_strReceiptDevice,
                                      &settings_.m_strReceiptPort,   &settings_.m_strReportDriver,
                                      &settings_.m_strReportDevice,  &settings_.m_strReportPort};
    for (int i = 0; i < 6; ++i) profile.write_string(station, S(kPrinterEntries[i]), *printers[i]);
    m_pApp.WriteProfileList(kClerks, kClerkCount, kClerkItem, settings_.m_arrClerks);
    profile.write_int(S(kReader), S(kReaderType), settings_.m_nCardReaderType);
    profile.write_string(S(kReader), S(kReaderPort), settings_.m_strCardReaderPort);
}

void CMainFrame::SaveSettings() {
    WriteSettings();
    ui_.CloseFrame();
}

}  // namespace station
