// strswap file search replacement [search replacement...]: replaces every occurrence of each
// search text in the file's lines, backslashes in the replacement doubled. Exit code 1 when every
// pair was applied, 0 when one failed; after the usage text, the usage line's length.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "line_swap.h"

namespace {

constexpr std::size_t kChunk = 1 << 20;

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// One pass of one pair over the file, through a temporary file beside it that replaces it only
// once the pass is whole.
bool applyPair(const std::string& file, std::string_view search, std::string_view replacement) {
    const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        std::printf("Unable to open file [%s]!\n", file.c_str());
        return false;
    }
    struct stat st {};
    ::fstat(in, &st);
    std::string temp = file + ".XXXXXX";
    const int out = ::mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        std::printf("Unable to open temp file [%s] for writing!\n", temp.c_str());
        ::close(in);
        return false;
    }
    ::fchmod(out, st.st_mode & 07777);

    tools::LineSwap swap{std::string(search), std::string(replacement)};
    std::string result;
    std::vector<char> buffer(kChunk);
    bool ok = true;
    while (ok) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        swap.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), result);
        ok = writeAll(out, result.data(), result.size());
        result.clear();
    }
    if (ok) {
        swap.Finish(result);
        ok = writeAll(out, result.data(), result.size());
    }
    ::close(in);
    if (::close(out) != 0) ok = false;
    if (!ok || ::rename(temp.c_str(), file.c_str()) != 0) {
        ::unlink(temp.c_str());
        std::printf("Unable to open temp file [%s] for writing!\n", temp.c_str());
        return false;
    }
    return true;
}

std::string doubledBackslashes(std::string_view text) {
    std::string out;
    for (const char c : text) {
        out += c;
        if (c == '\\') out += '\\';
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc % 2 != 0) {
        std::printf("Program to replace strings with other strings in a text file.\n");
        return std::printf(
            "Usage: %s [filename] [SrcStr1 DestStr1] [SrcStr2 DestStr2] [SrcStr3...\n", argv[0]);
    }
    const std::string file = argv[1];
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR))
        ::chmod(file.c_str(), (st.st_mode & 07777) | S_IWUSR);
    for (int i = 2; i + 1 < argc; i += 2)
        if (!applyPair(file, argv[i], doubledBackslashes(argv[i + 1]))) return 0;
    return 1;
}
