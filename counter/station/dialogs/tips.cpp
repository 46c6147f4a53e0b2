#include "dialogs/tips.h"

#include <sys/stat.h>

#include <ctime>

#include "registry/profile.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "win32/file_names.h"

namespace station {
namespace {

const char* const kSection = "Tip";
constexpr unsigned kNoTips = 11008, kSeekFailed = 11009;
constexpr int kMaxLine = 1000;
constexpr std::size_t kVersionBytes = 14;

bool Skipped(const std::string& line) {
    return line.empty() || line[0] == ' ' || line[0] == '\t' || line[0] == '\n' ||
           line[0] == ';' || line[0] == '\r';
}

}  // namespace

std::string FileTimeStamp(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    std::tm local{};
    localtime_r(&st.st_mtime, &local);
    char text[32] = {};
    asctime_r(&local, text);
    std::string stamp = text;
    while (!stamp.empty() && (stamp.back() == '\n' || stamp.back() == ' ')) stamp.pop_back();
    return stamp;
}

TipOfTheDay::TipOfTheDay(registry::Profile& profile, const std::string& typedPath)
    : profile_(profile) {
    startUp_ = WantedAtStartUp(profile);
    long position = profile.get_int(kSection, "FilePos", 0);
    const std::string path = win32::map_file_name(typedPath);
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) {
        tip_ = S(kNoTips);
        nextEnabled_ = false;
        return;
    }
    const std::string stamp = FileTimeStamp(path);
    if (stamp != profile.get_string(kSection, "TimeStamp")) {
        position = 0;
        profile.write_string(kSection, "TimeStamp", stamp);
    }
    if (std::fseek(file_, position, SEEK_SET) != 0)
        ShowMessage(kSeekFailed);
    else
        Next();
}

TipOfTheDay::~TipOfTheDay() {
    if (!file_) return;
    profile_.write_int(kSection, "FilePos", static_cast<int>(std::ftell(file_)));
    std::fclose(file_);
}

void TipOfTheDay::Next() {
    if (!file_) return;
    bool wrapped = false;
    char buffer[kMaxLine + 2];
    for (;;) {
        if (!std::fgets(buffer, sizeof buffer, file_)) {
            // A file without a tip line stops after one pass.
            if (wrapped) {
                tip_ = S(kNoTips);
                nextEnabled_ = false;
                return;
            }
            wrapped = true;
            if (std::fseek(file_, 0, SEEK_SET) != 0) {
                ShowMessage(kSeekFailed);
                return;
            }
            continue;
        }
        const std::string line = buffer;
        if (Skipped(line)) continue;
        tip_ = line;
        return;
    }
}

void TipOfTheDay::Close(bool startUp) {
    startUp_ = startUp;
    StoreStartUp(profile_, startUp);
}

bool TipOfTheDay::WantedAtStartUp(registry::Profile& profile) {
    return profile.get_int(kSection, "StartUp", 0) == 0;
}

void TipOfTheDay::StoreStartUp(registry::Profile& profile, bool startUp) {
    profile.write_int(kSection, "StartUp", startUp ? 0 : 1);
}

AboutTexts MakeAboutTexts(CZOVgui32App& app, const std::string& programDir,
                          const std::string& engineText, const std::string& programText,
                          const std::string& item12Text) {
    AboutTexts texts;
    const std::string version = app.GetEngineVersion();
    if (!version.empty()) texts.engine = engineText + version;
    std::string bytes;
    const std::string versionFile =
        win32::map_file_name(WithTrailingSeparator(programDir) + "vr.txm");
    if (std::FILE* f = std::fopen(versionFile.c_str(), "rb")) {
        char buffer[kVersionBytes] = {};
        bytes.assign(buffer, std::fread(buffer, 1, kVersionBytes, f));
        std::fclose(f);
    }
    if (!bytes.empty())
        texts.program = Trimmed(programText + bytes);
    else
        texts.program = programText.substr(0, programText.find('\n'));
    if (!app.m_strItem12.empty()) texts.item12 = item12Text + app.m_strItem12;
    return texts;
}

}  // namespace station
