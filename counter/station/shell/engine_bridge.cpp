// The engine bridge: every request of the station goes to the engine library, or, at a
// multi-user client station, as a request file to the master station.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "shell/main_frame.h"
#include "shell/path_cleanup.h"
#include "shell/station_app.h"
#include "shell/station_strings.h"
#include "shell/station_ui.h"
#include "shell/station_view.h"
#include "win32/clock.h"
#include "win32/file_names.h"
#include "win32/request_files.h"

namespace station {
namespace {

constexpr unsigned kInitRequest = 11331, kMerchantRequest = 11326, kDebugRequest = 11332,
                   kTrainingRequest = 11333, kOffLineRequest = 11334;
constexpr unsigned kInitRefused = 11442, kMerchantRefused = 12122;
constexpr unsigned kModeRefused[3] = {11443, 11444, 11445};
constexpr unsigned kRequestFileFormat = 15006, kAnswerExtension = 11435, kEndText = 12129,
                   kNotTaken = 11440, kNoAnswer = 11441, kNotTakenAnswer = 11447,
                   kNoAnswerAnswer = 11448, kWaitingTake = 11830, kWaitingAnswer1 = 11831,
                   kWaitingAnswer2 = 11832;
constexpr int kOrdinaryAnswer = 64;

const char* const kCannotCreate =
    "Cannot create request file.\nPlease confirm that the master station drive\nand request "
    "directory are fully shared.";
const char* const kCannotRead =
    "Cannot read answer file.\nPlease confirm that the master station drive\nand request "
    "directory are fully shared.";

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The first field of a request, its quotes removed and blanks trimmed.
std::string RequestCode(const std::string& request) {
    std::string first = request.substr(0, request.find(','));
    std::string code;
    for (char c : first)
        if (c != '"') code += c;
    return Trimmed(code);
}

std::string WithLineEnd(const std::string& text) {
    if (!text.empty() && text.back() == '\n') return text;
    return text + "\r\n";
}

// The answer of an answer file's last line: between its first two double quotes, all after
// the first when no second follows, or the whole line.
std::string AnswerOfLine(std::string rawLine) {
    if (!rawLine.empty() && rawLine.back() == '\r') rawLine.pop_back();
    const std::string line = Trimmed(rawLine);
    const auto open = line.find('"');
    if (open == std::string::npos) return line;
    const auto close = line.find('"', open + 1);
    return Trimmed(
        line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
}

void CopyAnswer(ZQREQUEST* block, const std::string& answer) {
    const std::size_t room = block->cbAnswerStringSize;
    const std::size_t n = answer.size() < room ? answer.size() : room;
    std::memcpy(block->lpszAnswerString, answer.data(), n);
    block->lpszAnswerString[n] = '\0';
}

// Waits calls of the platform clock's sleep between two looks, so a wait never spins.
bool WaitFor(const std::function<bool()>& done, std::int64_t limitMs) {
    const std::int64_t start = win32::clock::elapsed_ms();
    for (;;) {
        if (done()) return true;
        if (win32::clock::elapsed_ms() - start > limitMs) return false;
        win32::clock::sleep_ms(kWaitPauseMs);
    }
}

}  // namespace

int CZOVgui32App::SendSimple(const std::string& text, ZQNOTIFYPROC progress, std::string* answer) {
    EngineRequest r(text, kOrdinaryAnswer, progress);
    const int result = engine_(r.block());
    if (answer) *answer = r.Answer();
    return result;
}

int CZOVgui32App::SendEngineRequest(ZQREQUEST* block, bool initOnly) {
    return SendEngineRequest(block, initOnly, frame_ ? frame_->Modes() : EngineModes{});
}

int CZOVgui32App::SendEngineRequest(ZQREQUEST* block, bool initOnly, const EngineModes& modes) {
    if (ui_) {
        ui_->BeginWaitCursor();
        ui_->PumpMessagesFor(100);
    }
    const int result = frame_ && frame_->Settings().m_bMultiUser
                           ? SendByRequestFile(block, modes)
                           : SendDirect(block, initOnly, modes);
    if (ui_) ui_->EndWaitCursor();
    return result;
}

int CZOVgui32App::SendDirect(ZQREQUEST* block, bool initOnly, const EngineModes& modes) {
    const StationSettings& f = frame_->Settings();
    if (!m_bEngineReady) {
        const int result = SendSimple(RequestText({S(kInitRequest), Trimmed(m_strEngineOptions)}),
                                      view_ ? &CZOVgui32App::ViewProgress : nullptr, nullptr);
        if (result != 0) {
            ShowMessage(kInitRefused);
            return result;
        }
        m_bEngineReady = true;
        if (f.m_bMultiMerchant) {
            std::string answer;
            const int r =
                SendSimple(RequestText({S(kMerchantRequest), f.m_strMerchantId}), nullptr, &answer);
            answer = Trimmed(answer);
            if (r != 0 || answer.empty() || answer[0] != 'Y') {
                ShowMessage(kMerchantRefused, win32::kMbOk | win32::kMbIconWarning,
                            {f.m_strMerchantId});
                frame_->ChangeSettings([](StationSettings& s) { s.m_bMultiMerchant = false; });
            }
        }
    }
    const bool flags[3] = {modes.debug, modes.training, modes.offLine};
    const unsigned codes[3] = {kDebugRequest, kTrainingRequest, kOffLineRequest};
    for (int i = 0; i < 3; ++i) {
        if (lastSent_[i] == static_cast<int>(flags[i])) continue;
        lastSent_[i] = flags[i];
        const std::string value = i == 0 ? (flags[i] ? "2" : "0") : (flags[i] ? "Y" : "N");
        const int result = SendSimple(RequestText({S(codes[i]), value}), nullptr, nullptr);
        if (result != 0) {
            ShowMessage(kModeRefused[i]);
            return result;
        }
    }
    if (initOnly) return 0;
    return engine_(block);
}

int CZOVgui32App::SendByRequestFile(ZQREQUEST* block, const EngineModes& modes) {
    if (!block) return kRequestFileFailure;
    frame_->ChangeSettings(
        [](StationSettings& s) { s.m_strRequestDir = WithTrailingSeparator(s.m_strRequestDir); });
    const StationSettings& f = frame_->Settings();
    const std::string requestName =
        f.m_strRequestDir + SFormat(kRequestFileFormat, {f.m_nStationNumber});
    const std::string requestPath = win32::map_file_name(requestName);

    const std::string request(block->lpszRequestString ? block->lpszRequestString : "");
    std::string content;
    content += RequestText({S(kDebugRequest), modes.debug ? "2" : "0"}) + "\r\n";
    content += RequestText({S(kTrainingRequest), modes.training ? "Y" : "N"}) + "\r\n";
    content += RequestText({S(kOffLineRequest), modes.offLine ? "Y" : "N"}) + "\r\n";
    if (f.m_bMultiMerchant)
        content += RequestText({S(kMerchantRequest), f.m_strMerchantId}) + "\r\n";
    content += WithLineEnd(request);
    const std::string code = RequestCode(request);
    if (view_ && view_->CurrentListKind() == 0 && view_->LineItemSwitchesOn() &&
        (code == "C1" || code == "C4" || code == "CO" || code == "C3" || code == "C5")) {
        for (int row = 0; row < view_->LineItemCount(); ++row) {
            const std::string item = view_->GetLineItemRecord(row);
            if (!item.empty()) content += WithLineEnd(item);
        }
    }
    content += S(kEndText);
    const std::string requestDir = requestPath.substr(0, requestPath.rfind('/') + 1);
    if (!win32::prepare_request_directory(requestDir.empty() ? "." : requestDir) ||
        !win32::write_request_file(requestPath, content)) {
        StationMessageBox(kCannotCreate, win32::kMbOk | win32::kMbIconWarning);
        return kRequestFileFailure;
    }

    const std::string answerPath =
        win32::map_file_name(requestName.substr(0, requestName.size() - 3) + S(kAnswerExtension));
    if (Exists(answerPath)) ::unlink(answerPath.c_str());
    if (view_) {
        view_->ClearMessages();
        view_->AddMessage(S(kWaitingTake));
    }
    if (!WaitFor([&] { return !Exists(requestPath); }, kTakeWaitMs)) {
        ShowMessage(kNotTaken);
        CopyAnswer(block, S(kNotTakenAnswer));
        ::unlink(requestPath.c_str());
        if (view_) view_->ClearMessages();
        return kRequestFileFailure;
    }
    if (view_) {
        view_->ClearMessages();
        view_->AddMessage(S(kWaitingAnswer1));
        view_->ClearMessages();
        view_->AddMessage(S(kWaitingAnswer2));
    }
    if (!WaitFor([&] { return Exists(answerPath); }, kAnswerWaitMs)) {
        ShowMessage(kNoAnswer);
        CopyAnswer(block, S(kNoAnswerAnswer));
        if (view_) view_->ClearMessages();
        return kRequestFileFailure;
    }
    if (view_) view_->ClearMessages();
    struct stat st;
    std::ifstream in;
    const bool plain = ::lstat(answerPath.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                       st.st_size <= kMaxAnswerFileBytes;
    if (plain) in.open(answerPath, std::ios::binary);
    if (!plain || !in.is_open()) {
        StationMessageBox(kCannotRead, win32::kMbOk | win32::kMbIconWarning);
        return kRequestFileFailure;
    }
    std::string line, last;
    while (std::getline(in, line)) last = line;
    in.close();
    ::unlink(answerPath.c_str());
    const std::string answer = AnswerOfLine(last);
    CopyAnswer(block, answer);
    block->cbAnswerStringSize = static_cast<uint32_t>(std::strlen(block->lpszAnswerString));
    return 0;
}

}  // namespace station
