// The engine's data files and swipes as the station reads them. Byte 0 chooses the list kind
// (0 credit, 1 debit, 2 check guarantee); the rest is the data file the list reads. Every line
// is also split by the record-line helpers and taken as each track of a card and a licence, as a
// card reader's data, a demo-card line and a wedge reader's keys.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "common/card_swipe.h"
#include "common/records.h"
#include "common/screen_templates.h"
#include "common/trans_list.h"
#include "form/card_swipe_input.h"
#include "harness.h"
#include "station_harness.h"

namespace {

std::unique_ptr<station::CPageSet> PageSet() {
    std::vector<station::TransactionTemplate> templates(2);
    const char* codes[] = {"C1", "C4"};
    const std::pair<const char*, int> fields[] = {{"ACT", 0},  {"EXP", 1}, {"AMT", 2},
                                                  {"005", 99}, {"CHK", 3}, {"APV", 4}};
    for (int t = 0; t < 2; ++t) {
        templates[t].code = codes[t];
        templates[t].name = codes[t];
        templates[t].fieldCount = 5;
        for (auto [code, index] : fields) {
            station::FieldTemplate f;
            f.code = code, f.label = code, f.display = true;
            f.fieldIndex = static_cast<unsigned char>(index);
            templates[t].fields.push_back(f);
        }
    }
    auto set = std::make_unique<station::CPageSet>();
    station::BuildPageSet(*set, 'C', 'V', templates);
    return set;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int kind = data[0] % 3;
    const std::string file(zov::fuzz::Text(data + 1, size - 1));

    zov::fuzz::Station s;
    for (auto& set : s.view.pageSets) set = PageSet();
    s.view.dataFileSet.m_strDataDir = zov::fuzz::Station::dir();
    s.view.dataFileSet.m_strBatchLetters = "A";
    const char* names[] = {"vandrela.000", "vandreld.000", "vandrelg.000"};
    std::ofstream(zov::fuzz::Station::dir() + names[kind], std::ios::binary) << file;
    station::CTransListCtrl list;
    list.SetupColumns(kind, &s.view);
    for (int i = 0; i < list.GetItemCount(); ++i) (void)list.GetItemText(i, 3);

    std::size_t start = 0;
    while (start <= file.size()) {
        std::size_t end = file.find('\n', start);
        if (end == std::string::npos) end = file.size();
        const std::string line = file.substr(start, end - start);
        for (int n = 0; n < 4; ++n) {
            (void)station::GetQuotedField(line, n);
            (void)station::ReplaceQuotedField(line, n, "x");
        }
        std::string approval, reference, name;
        station::SplitApprovalText(line, approval, reference);
        (void)station::GetCardType(line, name);
        station::CCardTrackData card;
        card.m_strTrack1 = line;
        card.m_strTrack2 = line.size() > 1 ? line.substr(line.size() / 2) : line;
        card.ParseTracks();
        (void)card.GetExpiryMMYY();
        station::CDriverLicenseData licence;
        licence.m_strTrack1 = licence.m_strTrack2 = licence.m_strTrack3 = line;
        licence.ParseTracks();
        (void)licence.GetBirthDate();
        (void)station::SplitSwipeData(line);
        std::string tracks;
        (void)station::ParseDemoLine(line, tracks);
        station::CWedgeCapture capture;
        std::string typed;
        const station::CWedgeCapture::Host host{
            {}, [&](const std::string& text, bool) { typed = text; },
            [&](const station::WedgeFocus&, const std::string& text) { typed += text; }};
        for (char c : line) {
            station::WedgeKey key;
            key.virtualKey = key.character = static_cast<unsigned char>(c);
            key.focus.controlId = 1;
            capture.Filter(key, false, host);
        }
        capture.Filter({}, true, host);
        start = end + 1;
    }
    return 0;
}
