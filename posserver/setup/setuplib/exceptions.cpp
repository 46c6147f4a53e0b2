#include "exceptions.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>

#include "setup_strings.h"

namespace setup {

namespace {

constexpr ErrorTextEntry kException[] = {{-1, 24576, 24577, 0}};
constexpr ErrorTextEntry kMemory[] = {{-1, 24578, 24579, 0}};
constexpr ErrorTextEntry kFile[] = {
    {2, 24590, 24591, 0},  {3, 24592, 24593, 0},  {4, 24594, 24595, 0},  {5, 24596, 24597, 0},
    {6, 24598, 24581, 0},  {7, 24599, 24581, 0},  {8, 24600, 24601, 0},  {9, 24602, 24581, 0},
    {10, 24603, 24604, 0}, {11, 24605, 24606, 0}, {12, 24607, 24608, 0}, {13, 24609, 24610, 0},
    {14, 24611, 24581, 0}, {-1, 24580, 24581, 0}};
constexpr ErrorTextEntry kArchive[] = {{-1, 24582, 24583, 0}};
constexpr ErrorTextEntry kResource[] = {{-1, 24584, 24585, 0}};
constexpr ErrorTextEntry kUser[] = {{-1, 24586, 24587, 0}};
constexpr ErrorTextEntry kNotSupported[] = {{-1, 24588, 24589, 0}};
constexpr ErrorTextEntry kMultiFile[] = {{2, 27650, 27651, 0},
                                         {3, 27652, 27653, 0},
                                         {4, 27654, 27655, 0},
                                         {5, 27656, 27657, 0},
                                         {1, 27648, 27649, 0}};
constexpr ErrorTextEntry kZLib[] = {
    {1, 27658, 27659, 0}, {2, 27660, 27659, 0}, {3, 27661, 27659, 0}, {4, 27662, 27659, 0}};

ErrorDialogHandler g_handler;

}  // namespace

int CXException::FindErrorTexts(ErrorTexts& texts, const ErrorTextEntry* table,
                                std::size_t rows) const {
    for (std::size_t i = 0; i < rows; ++i) {
        const ErrorTextEntry& row = table[i];
        if (row.cause != -1 && row.cause != m_cause) continue;
        int set = 0;
        if (row.title_id && texts.title.empty()) {
            texts.title = LoadString(row.title_id);
            ++set;
        }
        if (row.text_id && texts.details.empty()) {
            texts.details = LoadString(row.text_id);
            ++set;
        }
        if (row.help_id && texts.help_id == 0) {
            texts.help_id = row.help_id;
            ++set;
        }
        return set == 3 ? 1 : 0;
    }
    return 0;
}

int CXException::FindErrorTexts(ErrorTexts& texts) const {
    return FindErrorTexts(texts, kException, std::size(kException));
}

ErrorTexts CXException::LoadErrorTexts() const {
    ErrorTexts texts;
    FindErrorTexts(texts);
    return texts;
}

#define SETUP_EXCEPTION_TABLE(Name, table)                                           \
    int Name::FindErrorTexts(ErrorTexts& texts) const {                              \
        const int own = CXException::FindErrorTexts(texts, table, std::size(table)); \
        return own ? own : CXException::FindErrorTexts(texts);                       \
    }

SETUP_EXCEPTION_TABLE(CXMemoryException, kMemory)
SETUP_EXCEPTION_TABLE(CXFileException, kFile)
SETUP_EXCEPTION_TABLE(CXArchiveException, kArchive)
SETUP_EXCEPTION_TABLE(CXResourceException, kResource)
SETUP_EXCEPTION_TABLE(CXUserException, kUser)
SETUP_EXCEPTION_TABLE(CXNotSupportedException, kNotSupported)
SETUP_EXCEPTION_TABLE(CMultiFileException, kMultiFile)
SETUP_EXCEPTION_TABLE(CZLibException, kZLib)

CXFileException CXFileException::FromErrno(int error, std::string path) {
    int cause = generic;
    switch (error) {
        case ENOENT:
            cause = fileNotFound;
            break;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            cause = badPath;
            break;
        case EMFILE:
        case ENFILE:
            cause = tooManyOpenFiles;
            break;
        case EACCES:
        case EPERM:
        case EROFS:
            cause = accessDenied;
            break;
        case EISDIR:
            cause = invalidFile;
            break;
        case ENOTEMPTY:
        case EEXIST:
            cause = accessDenied;
            break;
        case ESPIPE:
            cause = badSeek;
            break;
        case EIO:
            cause = hardIO;
            break;
        case EBUSY:
        case ETXTBSY:
            cause = sharingViolation;
            break;
        case ENOSPC:
        case EDQUOT:
            cause = diskFull;
            break;
        default:
            break;
    }
    return CXFileException(cause, error, std::move(path));
}

std::unique_ptr<CXException> TranslateException(std::exception_ptr thrown) {
    try {
        if (thrown) std::rethrow_exception(thrown);
    } catch (const CXException& e) {
        return e.Clone();
    } catch (const std::bad_alloc&) {
        return std::make_unique<CXMemoryException>();
    } catch (const std::filesystem::filesystem_error& e) {
        return CXFileException::FromErrno(e.code().value(), e.path1().string()).Clone();
    } catch (const std::system_error& e) {
        if (e.code().category() == std::generic_category() ||
            e.code().category() == std::system_category())
            return CXFileException::FromErrno(e.code().value()).Clone();
        return std::make_unique<CXException>(1);
    } catch (...) {
        return std::make_unique<CXException>(1);
    }
    return std::make_unique<CXException>(1);
}

ErrorReport MakeErrorReport(unsigned message_id, const CXException& exception, std::string message,
                            bool continue_choice) {
    const ErrorTexts texts = exception.LoadErrorTexts();
    return ErrorReport{
        std::move(message), texts.title, texts.details,
        FormatText("%u.%d (%s)", message_id, exception.Cause(), exception.ClassName()),
        continue_choice};
}

void SetErrorDialogHandler(ErrorDialogHandler handler) { g_handler = std::move(handler); }

bool ShowErrorReport(unsigned message_id, const std::exception_ptr& thrown,
                     const std::string& message, bool continue_choice) {
    const auto translated = TranslateException(thrown);
    const ErrorReport report = MakeErrorReport(message_id, *translated, message, continue_choice);
    if (g_handler) return g_handler(report) && continue_choice;
    std::fprintf(stderr, "%s\n%s\n%s\n%s\n", report.message.c_str(), report.title.c_str(),
                 report.details.c_str(), report.error_info.c_str());
    return false;
}

void ExpandState::Toggle() {
    m_expanded = !m_expanded;
    const std::string from = m_expanded ? ">>" : "<<";
    const std::string to = m_expanded ? "<<" : ">>";
    if (const auto at = m_caption.find(from); at != std::string::npos) m_caption.replace(at, 2, to);
}

}  // namespace setup
