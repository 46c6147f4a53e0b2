#include "record/record_line.h"

#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "runtime/numbered_files.h"
#include "runtime/str_runtime.h"
#include "shared/scramble.h"

namespace zov {
namespace {

constexpr std::size_t kLastField = 26;
constexpr std::size_t kMainFields = 21;         // fields 0 to 20 follow the code on the main line
constexpr std::size_t kPlainFieldLimit = 10;    // longer scrambled and binary values are encoded
constexpr std::int32_t kPlainBinaryDevice = 4;  // this device type keeps the binary field plain
constexpr std::string_view kSeparator = "\",\"";

// The reader's state is made before any code runs (constinit): a read asks for it without a
// first-use test. Clang 14 cannot make the library's empty std::string as a constant (it sets a
// union member through an array element), so there the state is made when the engine library
// is loaded, before any reader can run; the gcc builds keep the check.
#if defined(__clang__)
#define ZOV_READER_STATE
#else
#define ZOV_READER_STATE constinit
#endif

// Scratch texts of the reader and writer; each is left empty between calls.
ZOV_READER_STATE Str lineScratch, secondLineScratch, valueScratch;
Str& LineScratch() { return lineScratch; }
Str& SecondLineScratch() { return secondLineScratch; }
Str& ValueScratch() { return valueScratch; }

// A double quote would end the value early on reading, a line end would split the line: either
// would shift every later field, so both become "~" (as answers stored in a record do).
inline void AppendValue(Str& out, std::string_view value) {
    static constexpr auto kMapped = [] {
        std::array<bool, 256> t{};
        t['"'] = t['\r'] = t['\n'] = true;
        return t;
    }();
    if (value.empty()) return;  // most fields of a record are empty
    const std::size_t start = out.size();
    out.append(value);
    char* const first = out.data() + start;
    unsigned mapped = 0;  // no early exit, so that the scan stays one straight loop
    for (std::size_t i = 0; i < value.size(); ++i)
        mapped |= kMapped[static_cast<unsigned char>(first[i])];
    if (mapped == 0) return;
    for (std::size_t i = 0; i < value.size(); ++i)
        if (kMapped[static_cast<unsigned char>(first[i])]) first[i] = '~';
}

void AppendHex(Str& out, const Str& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (unsigned char c : bytes) {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
}

std::int32_t HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Each pair of digits becomes one byte; a pair is read as far as it holds hexadecimal digits
// (so "1G" gives 1 and "G1" gives 0), and an odd last digit is dropped.
[[gnu::cold]] Str DecodeHex(const Str& text) {
    Str out;
    out.reserve(text.size() / 2);
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        std::int32_t value = 0;
        for (std::size_t k = i; k < i + 2; ++k) {
            const std::int32_t d = HexDigit(text[k]);
            if (d < 0) break;
            value = value * 16 + d;
        }
        out.push_back(static_cast<char>(value));
    }
    return out;
}

// The key of a scrambled field: the record's key number plus the field's index.
std::int32_t FieldKey(std::size_t index) {
    // In 64 bits. A sum past the 32-bit limit is positive, and its remainder by the modulus
    // starts the scrambling with the same key.
    const std::int64_t key = static_cast<std::int64_t>(StrValInt(G().ExtensionValue6)) +
                             static_cast<std::int64_t>(index);
    return static_cast<std::int32_t>(key > INT32_MAX ? key % kScrambleModulus : key);
}

// A stored line that is neither quoted nor holds a comma is a whole line in scrambled form; false
// when it was one.
[[gnu::cold]] bool UnscrambleUnquotedLine(Str& line) {
    if (line.find(',') != Str::npos) return true;
    const std::int32_t key = 0;
    Str plain;
    StrUnscrambleHex(plain, key, line);
    line.swap(plain);
    return false;
}
// Nearly every line is quoted: that much is asked in place.
inline bool UnscrambleWholeLine(Str& line) {
    return line.empty() || line[0] == '"' || UnscrambleUnquotedLine(line);
}

// The two lines of the last record read from a file with its second line, and whether writing
// that record back (both lines, unscrambled) gives them again byte for byte.
struct RecordAsRead {
    Str main, second;
    std::uint64_t read = 0;  // the number of the read that took them
    bool reproducible = false;
};
ZOV_READER_STATE RecordAsRead recordAsRead;
RecordAsRead& AsRead() { return recordAsRead; }
std::uint64_t& ReadCount() {
    static std::uint64_t n = 0;
    return n;
}

// Walks the items of a record line: index -1 is the code, 0 to 26 the fields. An item ends at the
// next double quote, or, when there is none, at the next comma or the end of the line; items
// past field 26 are ignored. The sink returns false to stop.
template <typename Sink>
void ParseRecordLine(std::string_view line, Sink&& sink) {
    if (!line.empty() && line.front() == '"') {
        line.remove_prefix(1);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\n'))
            line.remove_suffix(1);
    }
    std::size_t p = 0;
    std::int32_t index = -1;
    // Most items are short or empty: a plain scan finds their end sooner than a search call.
    auto quoteFrom = [&line](std::size_t from) {
        for (std::size_t i = from; i < line.size(); ++i)
            if (line[i] == '"') return i;
        return std::string_view::npos;
    };
    do {
        std::size_t end = quoteFrom(p);
        std::size_t next;
        if (end != std::string_view::npos) {
            next = end + 2;
        } else {
            end = line.find(',', p);
            if (end == std::string_view::npos) end = line.size();
            next = end + 1;
        }
        if (!sink(index, line.substr(p, end - p))) return;
        p = next;
        if (p < line.size() && line[p] == '"') ++p;
        ++index;
    } while (p < line.size() && index <= static_cast<std::int32_t>(kLastField));
}

// The first quote, carriage return or line feed in [from, end), else end. Values are mostly
// empty or short, so sixteen bytes are looked at in one step.
const char* NextStop(const char* from, const char* end) {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (; end - from >= 16; from += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const int hits = _mm_movemask_epi8(_mm_or_si128(
            _mm_cmpeq_epi8(v, quote), _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
        if (hits != 0) return from + __builtin_ctz(static_cast<unsigned>(hits));
    }
#endif
    for (; from < end; ++from)
        if (*from == '"' || *from == '\r' || *from == '\n') return from;
    return end;
}

// Passes over the empty values ("","",...) at p, five at a time while sixteen bytes up to the
// closing quote at end can be looked at; no more than last - index of them. The rest of a run is
// left to the caller's three-byte step.
inline const char* SkipEmptyValues(const char* p, const char* end, std::int32_t& index,
                                   std::int32_t last) {
#if defined(__SSE2__)
    // The bytes of a run of empty values: quote, comma, quote, quote, comma, quote, ...
    const __m128i run = _mm_setr_epi8('"', ',', '"', '"', ',', '"', '"', ',', '"', '"', ',', '"',
                                      '"', ',', '"', '"');
    while (end - p >= 15 && *p == '"') {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, run)));
        const unsigned matched = static_cast<unsigned>(__builtin_ctz(~same));  // up to 16
        const std::int32_t values = std::min(static_cast<std::int32_t>(matched / 3), last - index);
        index += values;
        p += 3 * values;
        if (values < 5) break;
    }
#else
    (void)end;
    (void)index;
    (void)last;
#endif
    return p;
}

// Walks the items of a line in the writer's form of that many values (a quote, the values
// joined by "," and a quote; no quote, carriage return or line feed inside a value), as
// ParseRecordLine would, the first item with index first (empty values, which the reader's sink
// passes over, are not handed to it); false as soon as the line proves to be in another form,
// when the sink may have taken some items already.
template <typename Sink>
bool ParseWriterForm(std::string_view line, std::size_t values, std::int32_t first, Sink&& sink) {
    if (line.size() < 2 || line.front() != '"' || line.back() != '"') return false;
    const char* p = line.data() + 1;
    const char* const end = line.data() + line.size() - 1;  // the closing quote
    const std::int32_t last = first + static_cast<std::int32_t>(values) - 1;
    std::int32_t index = first;
    // One pass: every byte between the outer quotes is looked at once, so a line end inside a
    // value is found on the way.
    for (;;) {
        // Most of a record's values are empty: a run of them ("","",...) is passed over five at
        // a time where sixteen bytes can be looked at, then three bytes at a time, as the step
        // below would take each.
        // (p never passes the closing quote, so it can be read; a value that is not empty
        // starts with another byte.)
        if (*p == '"') {
            p = SkipEmptyValues(p, end, index, last);
            while (end - p >= 3 && p[0] == '"' && p[1] == ',' && p[2] == '"' && index < last) {
                ++index;
                p += 3;
            }
        }
        const char* q = NextStop(p, end);
        if (q == end) break;
        if (*q != '"' || end - q < 3 || std::memcmp(q + 1, ",\"", 2) != 0 || index >= last)
            return false;
        sink(index++, std::string_view(p, static_cast<std::size_t>(q - p)));
        p = q + 3;
    }
    if (index != last) return false;
    sink(index, std::string_view(p, static_cast<std::size_t>(end - p)));
    return true;
}

// What the last walk of a line in the writer's form found, for the next line of the same form.
// The walk's every step depends only on where the line's quotes and commas lie (a line with a
// carriage return or line feed is not in the form): a line of the same length without those, its
// quotes and commas in the same places, gives the same items at the same places, so they are
// taken without walking again. Records of a batch mostly differ only in the bytes of their values.
constexpr std::size_t kShapeChunks = 16;  // lines of up to 256 bytes
// Per sixteen bytes, the quotes' bits and above them the commas'.
using LineMarks = std::array<std::uint32_t, kShapeChunks>;
struct WriterFormShape {
    struct Item {
        std::int32_t index;
        std::uint16_t at, size;
    };
    std::size_t size = 0;  // the line's length; 0 while nothing is kept
    // Stepped whenever the kept cut is given up: a line whose read left this generation has
    // the kept marks for as long as it stays.
    std::uint64_t generation = 0;
    std::size_t values = 0;
    std::int32_t first = 0;
    std::size_t items = 0;
    // Bit index + 1 for each item kept, and the bytes of the kept items that are fields.
    std::uint32_t written = 0;
    std::size_t fieldBytes = 0;
    LineMarks marks{};
    std::array<Item, 1 + kLastField + 1> item{};
};

// Hands take each sixteen bytes' marks of the line's quotes and commas with the chunk's number;
// false for a line the shapes do not cover or one that may hold a carriage return or line feed.
template <typename Take>
[[gnu::always_inline]] inline bool MarkChunks(std::string_view line, Take&& take) {
#if defined(__SSE2__)
    const std::size_t n = line.size();
    if (n < 16 || n > 16 * kShapeChunks) return false;
    const __m128i quote = _mm_set1_epi8('"'), comma = _mm_set1_epi8(',');
    // The least byte seen: a line without one up to the carriage return's holds no line end (one
    // with a tab or a zero byte is walked, as it may be).
    __m128i least = _mm_set1_epi8(static_cast<char>(0xFF));
    auto mark = [&](const char* at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        least = _mm_min_epu8(least, v);
        return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote))) |
               static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, comma))) << 16;
    };
    const std::size_t whole = n / 16, rest = n % 16;
    for (std::size_t i = 0; i < whole; ++i) take(i, mark(line.data() + 16 * i));
    // The last bytes are looked at in the sixteen that end the line.
    if (rest != 0) {
        const std::uint32_t last = mark(line.data() + n - 16), shift = 16 - rest;
        take(whole, (last & 0xFFFFu) >> shift | ((last >> 16) >> shift) << 16);
    }
    const __m128i atMostCr =
        _mm_cmpeq_epi8(_mm_subs_epu8(least, _mm_set1_epi8('\r')), _mm_setzero_si128());
    return _mm_movemask_epi8(atMostCr) == 0;
#else
    (void)line;
    (void)take;
    return false;
#endif
}

// The places of the line's quotes and commas (see MarkChunks).
inline bool MarkLine(std::string_view line, LineMarks& marks) {
    return MarkChunks(line, [&marks](std::size_t i, std::uint32_t m) { marks[i] = m; });
}

// MarkLine compared with marks, for a line of the length they were made for: true when it gives
// them, without keeping its own.
inline bool HasMarks(std::string_view line, const LineMarks& marks) {
    std::uint32_t differ = 0;
    const bool plain =
        MarkChunks(line, [&](std::size_t i, std::uint32_t m) { differ |= m ^ marks[i]; });
    return plain && differ == 0;
}

// The shapes of a form the reader walks (the main line, the continuation line or the two
// joined), one for each of eight line lengths: lines of a batch whose values' lengths vary keep
// the cut of their own length.
using FormShapes = std::array<WriterFormShape, 8>;
FormShapes& ShapesOf(std::size_t form) {
    static std::array<FormShapes, 3> shapes;
    return shapes[form];
}

// ParseWriterForm, taking the items of a line shaped as the last one of its length. The sink
// passes over empty items, as the reader's do: they are not kept. With kCut, cut holds the
// generation of the kept cut an earlier read of the same bytes left (0 for none), and takes the
// one this read leaves.
template <bool kCut = false, typename Sink>
bool ParseWriterFormShaped(std::string_view line, std::size_t values, std::int32_t first,
                           FormShapes& shapes, Sink&& sink, std::uint64_t* cut = nullptr) {
    WriterFormShape& shape = shapes[line.size() % shapes.size()];
    auto replay = [&] {
        // Held apart: the sink's stores could be the shape's, as far as the compiler knows.
        const WriterFormShape::Item* const items = shape.item.data();
        for (std::size_t i = 0, count = shape.items; i < count; ++i)
            sink(items[i].index, std::string_view(line.data() + items[i].at, items[i].size));
        return true;
    };
    if constexpr (kCut) {
        // Bytes that had the kept marks still have them: not marked again.
        if (*cut != 0 && shape.generation == *cut && shape.size == line.size() &&
            shape.values == values && shape.first == first)
            return replay();
        *cut = 0;
    }
    if (values > shape.item.size()) return ParseWriterForm(line, values, first, sink);
    // Marks past the line's end are 0 in the kept ones: only the line's are compared.
    if (shape.size == line.size() && shape.values == values && shape.first == first &&
        HasMarks(line, shape.marks)) {
        if constexpr (kCut) *cut = shape.generation;
        return replay();
    }
    LineMarks marks{};
    if (!MarkLine(line, marks)) return ParseWriterForm(line, values, first, sink);
    shape.size = 0;
    ++shape.generation;
    std::size_t items = 0;
    const bool ok =
        ParseWriterForm(line, values, first, [&](std::int32_t index, std::string_view item) {
            if (item.empty()) return;
            shape.item[items++] = {index, static_cast<std::uint16_t>(item.data() - line.data()),
                                   static_cast<std::uint16_t>(item.size())};
            sink(index, item);
        });
    if (ok) {
        shape.size = line.size();
        shape.values = values;
        shape.first = first;
        shape.items = items;
        shape.written = 0;
        shape.fieldBytes = 0;
        for (std::size_t i = 0; i < items; ++i) {
            const WriterFormShape::Item& it = shape.item[i];
            shape.written |= std::uint32_t{1} << (it.index + 1);
            if (it.index >= 0) shape.fieldBytes += it.size;
        }
        shape.marks = marks;
        if constexpr (kCut) *cut = shape.generation;
    }
    return ok;
}

// One line of an open numbered file, unscrambled; empty at the end of the file. False when it
// was stored scrambled whole.
bool ReadFileLine(std::int32_t& fileNumber, Str& line) {
    std::int32_t lineMode = -1;
    FileReadItem(fileNumber, line, lineMode);
    return UnscrambleWholeLine(line);
}

void ComposeMainLine(Str& out, const Str& code, bool scramble) {
    // The separators of a run of empty fields (most of a record) go out in one append.
    static constexpr auto kSeparators = [] {
        std::array<char, kSeparator.size() * kMainFields> run{};
        for (std::size_t i = 0; i < run.size(); ++i) run[i] = kSeparator[i % kSeparator.size()];
        return run;
    }();
    auto& g = G();
    AppendValue(out, code);
    std::size_t pending = 0;
    for (std::size_t i = 0; i < kMainFields; ++i) {
        ++pending;
        const Str& value = g.FieldValueArray[i];
        if (value.empty()) continue;
        out.append(kSeparators.data(), pending * kSeparator.size());
        pending = 0;
        if (scramble && (i == 2 || i == 3) && value.size() > kPlainFieldLimit) {
            std::int32_t key = FieldKey(i);
            Str& scrambled = ValueScratch();
            StrScrambleHex(scrambled, key, value);
            out.append("eE");
            out.append(scrambled);
            scrambled.clear();
        } else {
            AppendValue(out, value);
        }
    }
    out.append(kSeparators.data(), pending * kSeparator.size());
}

void ComposeContinuationLine(Str& out) {
    auto& g = G();
    AppendValue(out, g.ExtensionValue1);
    out.append(kSeparator);
    AppendValue(out, g.ExtensionValue2);
    out.append(kSeparator);
    const std::size_t replyLength =
        g.ExtensionValue3Length > 0 ? static_cast<std::size_t>(g.ExtensionValue3Length) : 0;
    AppendValue(out, std::string_view(g.ExtensionValue3).substr(0, replyLength));
    out.append(kSeparator);
    AppendValue(out, g.ExtensionValue4);
    out.append(kSeparator);
    if (g.ExtensionValue5.size() > kPlainFieldLimit && g.DeviceType != kPlainBinaryDevice)
        AppendHex(out, g.ExtensionValue5);
    else
        AppendValue(out, g.ExtensionValue5);
    out.append(kSeparator);
    AppendValue(out, g.ExtensionValue6);
}

// The stream's file as this system names it, so that it can be replaced or removed exactly.
[[gnu::cold]] Str StreamPath(std::FILE* stream) {
    if (!stream) return {};
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(stream));
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0) return {};
    return Str(target, static_cast<std::size_t>(n));
}

// A file whose last line has no line end (written by another program) would have the record
// joined onto that line: the line is ended first.
[[gnu::cold]] void EndLastLine(std::int32_t fileNumber) {
    std::FILE* stream = FileStream(fileNumber);
    if (!stream || FileLof(fileNumber) == 0) return;
    const Str path = StreamPath(stream);
    std::FILE* in = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!in) return;
    const int last = std::fseek(in, -1, SEEK_END) == 0 ? std::fgetc(in) : EOF;
    std::fclose(in);
    if (last != '\n') std::fputs(last == '\r' ? "\n" : "\r\n", stream);
}

[[gnu::cold]] bool OpenForAppend(const Str& name, std::int32_t& fileNumber) {
    Str openName = name;
    std::int32_t mode = kOpenAppend, status = 0;
    fileNumber = 0;
    FileOpen(openName, mode, fileNumber, status);
    if (status != 0) return false;
    EndLastLine(fileNumber);
    return true;
}

// Moves the overflow file's lines, unchanged and in order, to the end of the open data file and
// deletes the overflow file once the moved lines are on disk.
[[gnu::cold]] void MoveOverflowLines(const Str& overflowName, std::int32_t& dataFile) {
    Str openName = overflowName;
    std::int32_t overflow = 0, mode = kOpenRead, status = 0;
    FileOpen(openName, mode, overflow, status);
    if (status != 0) return;
    const Str path = StreamPath(FileStream(overflow));
    Str& line = SecondLineScratch();
    std::int32_t plain = 0;
    while (FileEof(overflow) == 0) {
        std::int32_t lineMode = -1;
        FileReadItem(overflow, line, lineMode);
        FilePrintLine(dataFile, line, plain);
    }
    line.clear();
    FileClose(overflow);
    const bool durable = FileSync(dataFile);
    if (durable && !path.empty()) std::remove(path.c_str());
}

}  // namespace

Str NumberedFilePath(std::int32_t fileNumber) { return StreamPath(FileStream(fileNumber)); }

void WriteRecord(std::int32_t& fileNumber, std::int32_t& extensionFlag,
                 std::int32_t& scrambleOption) {
    auto& g = G();
    if (fileNumber != -1 && g.NoWriteMode != 0) return;
    const bool extended = extensionFlag != 0;
    const bool scramble = extended && scrambleOption != 0 && !g.WorkString.empty() &&
                          (g.WorkString[0] == 'C' || g.WorkString[0] == 'D');
    if (fileNumber == -1) {
        // The line replaces the code field in WorkString, so the code is set aside first.
        Str& code = SecondLineScratch();
        code.assign(g.WorkString);
        Str& out = g.WorkString;
        out.clear();
        out.push_back('"');
        ComposeMainLine(out, code, scramble);
        code.clear();
        if (extended) {
            out.append(kSeparator);
            ComposeContinuationLine(out);
            out.push_back('"');
        }
        return;
    }
    Str& out = LineScratch();
    out.clear();
    std::int32_t quoted = -1;
    ComposeMainLine(out, g.WorkString, scramble);
    FilePrintLine(fileNumber, out, quoted);
    if (extended) {
        out.clear();
        ComposeContinuationLine(out);
        FilePrintLine(fileNumber, out, quoted);
    }
    out.clear();
}

namespace {
// ReadRecord in every mode but the compare; with lineInScratch, the text ReadRecord would take
// from WorkString is in LineScratch already (and WorkString's own text is dropped). Put in
// place in both callers: a call of its own costs a read of a short record more than it saves.
// A nonzero secondStart tells that the line is two lines joined by the comma before that place,
// and asks for what a glance of the two would find to be kept.
[[gnu::always_inline]] inline void ReadRecordLine(std::int32_t& fileNumber, std::int32_t& mode,
                                                  bool lineInScratch, std::size_t secondStart = 0);
// ReadRecordLine of file number 0 in mode -1 (a joined line in WorkString). cut: null, or the
// generation of the kept cut an earlier read of the same bytes left (0 for none); takes the one
// this read leaves.
void ReadJoinedLine(std::uint64_t* cut);

// What a glance finds in a record's two lines, kept from a read of the same lines: the facts
// depend on the lines' bytes alone, and a glance takes them only for the same bytes. Each is
// kept followed by the two lines, joined by a comma.
struct KeptGlance {
    std::size_t mainSize = 0, secondSize = 0;
    std::size_t codeSize = 0;                // the code begins after the first quote
    std::size_t flagsAt = 0, flagsSize = 0;  // field 24, in the second line
    std::size_t binaryLength = 0;
    bool writerForm = false, field0Empty = true, longField = false, scrambled = false;
};
// Kept records go one after another into blocks that never move once made, so that keeping
// a large file costs no copies of what is kept already. The blocks of a batch of the usual size
// are kept for the next close: fresh memory for every close costs more than cutting the lines.
struct KeptBlock {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0, capacity = 0;
};
constexpr std::size_t kKeptBlockSize = std::size_t{1} << 18, kKeptBlocksRetained = 16;
struct KeptGlances {
    bool keeping = false;
    std::vector<KeptBlock> blocks;
    std::size_t used = 0;           // blocks in use; the others wait for the next keeping
    std::size_t block = 0, at = 0;  // where the record the next glance is compared with begins
};
constinit KeptGlances keptGlances;
KeptGlances& Kept() { return keptGlances; }

// Called after the read cut the joined line: the fields hold its items (fields 2 and 3 not yet
// unscrambled) when writerForm is true.
[[gnu::noinline]] void KeepGlanceOf(const Str& line, std::size_t secondStart, bool writerForm) {
    KeptGlances& k = Kept();
    const auto& g = G();
    const auto& fields = g.FieldValueArray;
    KeptGlance r;
    r.mainSize = secondStart - 1;
    r.secondSize = line.size() - secondStart;
    r.writerForm = writerForm;
    if (writerForm) {
        r.codeSize = g.WorkString.size();
        // No value holds a quote: field 24 follows fields 21 to 23 and their separators.
        r.flagsAt =
            1 + fields[21].size() + fields[22].size() + fields[23].size() + 3 * kSeparator.size();
        r.flagsSize = fields[24].size();
        r.field0Empty = fields[0].empty();
        for (std::size_t i : {std::size_t{2}, std::size_t{3}}) {
            const Str& value = fields[i];
            r.longField = r.longField || value.size() > kPlainFieldLimit;
            r.scrambled = r.scrambled || (value.size() >= 2 && value[0] == 'e' && value[1] == 'E');
        }
        r.binaryLength = fields[25].size();
    }
    const std::size_t need = sizeof r + line.size();
    if (k.used == 0 || k.blocks[k.used - 1].capacity - k.blocks[k.used - 1].size < need) {
        if (k.used == k.blocks.size() || k.blocks[k.used].capacity < need) {
            k.blocks.resize(k.used);
            KeptBlock& b = k.blocks.emplace_back();
            b.capacity = std::max(kKeptBlockSize, need);
            b.bytes = std::make_unique_for_overwrite<char[]>(b.capacity);
        }
        k.blocks[k.used++].size = 0;
    }
    KeptBlock& b = k.blocks[k.used - 1];
    std::memcpy(b.bytes.get() + b.size, &r, sizeof r);
    std::memcpy(b.bytes.get() + b.size + sizeof r, line.data(), line.size());
    b.size += need;
}

// The kept facts of the next record when the glanced lines are the kept ones byte for byte.
bool KeptGlanceFor(const Str& main, const Str& second, KeptGlance& r) {
    KeptGlances& k = Kept();
    if (k.keeping) return false;
    while (k.block < k.used && k.at >= k.blocks[k.block].size) {
        ++k.block;
        k.at = 0;
    }
    if (k.block >= k.used) return false;
    char* const at = k.blocks[k.block].bytes.get() + k.at;
    std::memcpy(&r, at, sizeof r);
    const std::size_t size = sizeof r + r.mainSize + 1 + r.secondSize;
    k.at += size;
    const char* const lines = at + sizeof r;
    const bool same = main.size() == r.mainSize && second.size() == r.secondSize &&
                      std::memcmp(main.data(), lines, r.mainSize) == 0 &&
                      std::memcmp(second.data(), lines + r.mainSize + 1, r.secondSize) == 0;
    // The kept lines hold account numbers: each record is wiped once compared, while its bytes
    // are at hand, and DropKeptGlances wipes the rest.
    std::memset(at, 0, size);
    return same;
}
}  // namespace

void KeepGlancesOfReads(bool on) {
    KeptGlances& k = Kept();
    if (on) k.used = 0;
    k.keeping = on;
    k.block = k.at = 0;
}

[[gnu::cold]] void DropKeptGlances() {
    KeptGlances& k = Kept();
    // The kept lines hold account numbers: a block waiting for the next close keeps none. The
    // glances wiped what they compared, up to the next record's place.
    for (std::size_t i = k.block; i < k.used && i < k.blocks.size(); ++i) {
        const std::size_t from = i == k.block ? k.at : 0;
        if (from < k.blocks[i].size)
            std::memset(k.blocks[i].bytes.get() + from, 0, k.blocks[i].size - from);
    }
    k.keeping = false;
    k.block = k.at = k.used = 0;
    std::erase_if(k.blocks, [](const KeptBlock& b) { return b.capacity > kKeptBlockSize; });
    if (k.blocks.size() > kKeptBlocksRetained) k.blocks.resize(kKeptBlocksRetained);
}

[[gnu::cold]] std::size_t KeptGlanceBytesUnwiped() {
    std::size_t held = 0;
    for (const KeptBlock& b : Kept().blocks)
        held += static_cast<std::size_t>(
            std::count_if(b.bytes.get(), b.bytes.get() + b.size, [](char c) { return c != 0; }));
    return held;
}

void ReadRecord(std::int32_t& fileNumber, std::int32_t& mode) {
    auto& g = G();
    auto& fields = g.FieldValueArray;

    if (mode == kReadCompare) {
        Str& line = LineScratch();
        std::string_view text;
        if (fileNumber == 0) {
            text = g.WorkString;
        } else {
            ReadFileLine(fileNumber, line);
            text = line;
        }
        bool equal = true;
        ParseRecordLine(text, [&](std::int32_t index, std::string_view item) {
            const Str& current = index < 0 ? g.WorkString : fields[index];
            equal = item == std::string_view(current);
            return equal;
        });
        line.clear();
        mode = equal ? -1 : 0;
        return;
    }
    if (fileNumber == 0 && mode == kReadContinuation) {
        ReadJoinedLine(nullptr);
        return;
    }
    ReadRecordLine(fileNumber, mode, false);
}

void ReadJoinedRecord(std::uint64_t& cut) { ReadJoinedLine(&cut); }

namespace {
// Rare in a batch, and kept out of the readers' way.
[[gnu::noinline, gnu::cold]] void DecodeBinaryValue() {
    Str& value = G().ExtensionValue5;
    value = DecodeHex(value);
}
// An "eE" field in its plain form.
[[gnu::noinline, gnu::cold]] void UnscrambleField(std::size_t index) {
    Str& value = G().FieldValueArray[index];
    const std::int32_t key = FieldKey(index);
    Str plain;
    StrUnscrambleHex(plain, key, value.substr(2));
    value.swap(plain);
}

// An extension value from its field. Several of them are empty: emptying costs less than the
// copy's checks. Most have the length the last record's had, and are copied where the old text
// lies.
[[gnu::always_inline]] inline void CopyValue(Str& to, const Str& from) {
    if (from.empty())
        to.clear();
    else if (to.size() == from.size())
        StrMoveBytes(to.data(), from.data(), from.size());
    else
        to = from;
}

// What every read but the compare does once the line's items are in the fields: the extension
// values (mode -1) and the unscrambling of fields 2 and 3 (every mode but 0).
[[gnu::always_inline]] inline void FinishRead(EngineGlobals& g, std::int32_t mode,
                                              bool writerForm) {
    auto& fields = g.FieldValueArray;
    RecordAsRead& kept = AsRead();
    if (mode == kReadContinuation) {
        CopyValue(g.ExtensionValue1, fields[21]);
        CopyValue(g.ExtensionValue2, fields[22]);
        CopyValue(g.ExtensionValue3, fields[23]);
        g.ExtensionValue3Length = static_cast<std::int32_t>(fields[23].size());
        CopyValue(g.ExtensionValue4, fields[24]);
        CopyValue(g.ExtensionValue5, fields[25]);
        CopyValue(g.ExtensionValue6, fields[26]);
        // The writer leaves values of up to 10 characters plain, so only longer ones are
        // hexadecimal; decoding a short one would lose it.
        const bool hex =
            g.ExtensionValue5.size() > kPlainFieldLimit && g.DeviceType != kPlainBinaryDevice;
        if (hex) DecodeBinaryValue();
        kept.reproducible = writerForm && !hex;
    }
    if (mode != kReadReplace) {
        for (std::size_t i : {std::size_t{2}, std::size_t{3}}) {
            const Str& value = fields[i];
            if (value.size() < 2 || value[0] != 'e' || value[1] != 'E') continue;
            kept.reproducible = false;
            UnscrambleField(i);
        }
    }
}

// The reader's sinks. TakeOntoEmpty fills emptied targets; every target is empty already, and
// most items are.
struct TakeOntoEmpty {
    Str& code;
    std::array<Str, kLastField + 1>& fields;
    [[gnu::always_inline]] bool operator()(std::int32_t index, std::string_view item) const {
        if (item.empty()) return true;
        Str& target = index < 0 ? code : fields[static_cast<std::size_t>(index)];
        target.append(item.data(), item.size());  // onto an empty target: the cheaper copy
        return true;
    }
};
// PutOver writes items over the targets' old texts: records of a batch mostly come with values
// of the lengths the last one had, and such a value is copied where the field's text lies. Bit
// index + 1 of written marks the items written; the rest are emptied once the line is known to
// be in the writer's form.
struct PutOver {
    Str& code;
    std::array<Str, kLastField + 1>& fields;
    std::uint32_t written = 0;
    [[gnu::always_inline]] void operator()(std::int32_t index, std::string_view item) {
        if (item.empty()) return;
        Str& target = index < 0 ? code : fields[static_cast<std::size_t>(index)];
        written |= std::uint32_t{1} << (index + 1);
        if (target.size() == item.size())
            StrMoveBytes(target.data(), item.data(), item.size());
        else
            target.assign(item.data(), item.size());
    }
    [[gnu::always_inline]] void EmptyUnwritten() const {
        // Held apart, so that the stores below need not read it again; an empty field is
        // left as it is.
        const std::uint32_t done = written;
        if ((done & 1) == 0) code.clear();
#pragma GCC unroll 27
        for (std::size_t i = 0; i <= kLastField; ++i)
            if ((done & (std::uint32_t{2} << i)) == 0 && !fields[i].empty()) fields[i].clear();
    }
    [[gnu::always_inline]] void EmptyAll() {
        for (auto& f : fields) f.clear();
        code.clear();
        written = 0;
    }
};

// ReadJoinedLine of a line no kept cut fits.
[[gnu::noinline]] void ReadJoinedLineWalked(std::uint64_t* cut) {
    auto& g = G();
    Str& line = LineScratch();
    RecordAsRead& kept = AsRead();
    kept.read = ++ReadCount();
    kept.reproducible = false;
    line.swap(g.WorkString);
    g.WorkString.clear();
    PutOver put{g.WorkString, g.FieldValueArray};
    const bool whole =
        cut != nullptr
            ? ParseWriterFormShaped<true>(line, 1 + kLastField + 1, -1, ShapesOf(2), put, cut)
            : ParseWriterFormShaped(line, 1 + kLastField + 1, -1, ShapesOf(2), put);
    if (whole) {
        put.EmptyUnwritten();
    } else {
        put.EmptyAll();
        ParseRecordLine(line, TakeOntoEmpty{g.WorkString, g.FieldValueArray});
    }
    line.clear();
    FinishRead(g, kReadContinuation, false);
}

void ReadJoinedLine(std::uint64_t* cut) {
    auto& g = G();
    const std::string_view line = g.WorkString;
    constexpr std::size_t kValues = 1 + kLastField + 1;
    FormShapes& shapes = ShapesOf(2);
    WriterFormShape& shape = shapes[line.size() % shapes.size()];
    const bool fits = shape.size == line.size() && shape.values == kValues && shape.first == -1;
    // Bytes that had the kept marks still have them: not marked again.
    bool hit = fits && cut != nullptr && *cut != 0 && shape.generation == *cut;
    if (!hit) {
        if (cut != nullptr) *cut = 0;
        // Marks past the line's end are 0 in the kept ones: only the line's are compared.
        hit = fits && HasMarks(line, shape.marks);
        if (hit && cut != nullptr) *cut = shape.generation;
    }
    if (!hit) {
        ReadJoinedLineWalked(cut);
        return;
    }
    // The line's items lie where the kept cut has them: the fields take them straight from
    // WorkString, which keeps the code alone last.
    auto& fields = g.FieldValueArray;
    RecordAsRead& kept = AsRead();
    kept.read = ++ReadCount();
    kept.reproducible = false;
    const WriterFormShape::Item* item = shape.item.data();
    const WriterFormShape::Item* const end = item + shape.items;
    const WriterFormShape::Item* const code = item != end && item->index < 0 ? item++ : nullptr;
    const char* const text = g.WorkString.data();
    Str* const field = fields.data();
    for (; item != end; ++item) {
        Str& target = field[item->index];
        const std::size_t n = item->size;
        if (target.size() == n)
            StrMoveBytes(target.data(), text + item->at, n);
        else
            target.assign(text + item->at, n);
    }
    // The fields taken hold their items' bytes: any more lie in fields the line leaves empty.
    std::size_t held = 0;
#pragma GCC unroll 27
    for (const Str& f : fields) held += f.size();
    if (held != shape.fieldBytes) {
        const std::uint32_t done = shape.written;
        for (std::size_t i = 0; i <= kLastField; ++i)
            if ((done & (std::uint32_t{2} << i)) == 0 && !fields[i].empty()) fields[i].clear();
    }
    if (code != nullptr) {
        StrMoveBytes(g.WorkString.data(), text + code->at, code->size);
        g.WorkString.erase(code->size);
    } else {
        g.WorkString.clear();
    }
    FinishRead(g, kReadContinuation, false);
}

inline void ReadRecordLine(std::int32_t& fileNumber, std::int32_t& mode, bool lineInScratch,
                           std::size_t secondStart) {
    auto& g = G();
    auto& fields = g.FieldValueArray;
    // A joined line in hand is tried in the writer's form first, which writes its values over
    // the fields' old texts; every other read fills emptied fields.
    const bool overwrite = fileNumber == 0 && mode == kReadContinuation;
    if (!overwrite) {
        // Unrolled, each field costs its two stores and no loop step.
#pragma GCC unroll 27
        for (auto& f : fields) f.clear();
    }
    Str& line = LineScratch();
    RecordAsRead& kept = AsRead();
    kept.read = ++ReadCount();
    kept.reproducible = false;
    bool writerForm = false, keptLines = false;
    if (lineInScratch) {
        // The line is in hand already.
    } else if (fileNumber == 0) {
        line.swap(g.WorkString);
    } else if (mode == kReadContinuation && FileEof(fileNumber) == 0) {
        // Both lines are kept as they came, for a caller that writes the record back unchanged.
        keptLines = true;
        const bool plainMain = ReadFileLine(fileNumber, kept.main);
        const bool plainSecond = ReadFileLine(fileNumber, kept.second);
        writerForm = plainMain && plainSecond;
    } else {
        ReadFileLine(fileNumber, line);
    }
    g.WorkString.clear();
    const TakeOntoEmpty take{g.WorkString, fields};
    PutOver put{g.WorkString, fields};
    // The lines the writer made (nearly all of a data file) are cut at their separators alone.
    const bool tried = writerForm;
    if (tried)
        writerForm = ParseWriterFormShaped(kept.main, 1 + kMainFields, -1, ShapesOf(0), take) &&
                     ParseWriterFormShaped(kept.second, 6, static_cast<std::int32_t>(kMainFields),
                                           ShapesOf(1), take);
    if (!writerForm) {
        // So is a record handed over with its two lines joined by a comma (the stored-answer
        // walk's).
        const bool joinedTried = !tried && fileNumber == 0 && mode == kReadContinuation;
        // Two lines in the writer's form read as their joined line would; cut one by one, they
        // also give what a glance of them finds.
        bool cut = false, joinedCut = false;
        if (joinedTried && secondStart != 0) {
            const std::string_view joined = line;
            cut = ParseWriterFormShaped(joined.substr(0, secondStart - 1), 1 + kMainFields, -1,
                                        ShapesOf(0), put) &&
                  ParseWriterFormShaped(joined.substr(secondStart), 6,
                                        static_cast<std::int32_t>(kMainFields), ShapesOf(1), put);
            if (cut)
                put.EmptyUnwritten();
            else
                put.EmptyAll();
        }
        if (!cut && joinedTried) {
            joinedCut = ParseWriterFormShaped(line, 1 + kLastField + 1, -1, ShapesOf(2), put);
            if (joinedCut) put.EmptyUnwritten();
        }
        if (!cut && !joinedCut) {
            if (keptLines) {  // the joined lines are read item by item, as any other line
                if (tried) put.EmptyAll();
                line.assign(kept.main);
                line.push_back(',');
                line.append(kept.second);
            } else if (joinedTried) {
                put.EmptyAll();
            }
            ParseRecordLine(line, take);
        }
        if (secondStart != 0) KeepGlanceOf(line, secondStart, cut);
    }
    line.clear();
    FinishRead(g, mode, writerForm);
}
}  // namespace

std::uint64_t RecordReadNumber() { return AsRead().read; }

namespace {
// Scrambling on rewrites a card record whose account or expiry is longer than a plain value.
bool ScramblingChanges(std::string_view code, bool longField) {
    return !code.empty() && (code[0] == 'C' || code[0] == 'D') && longField;
}

// A record's two lines as they were read (nothing in the no-write mode).
void WriteLinePair(std::int32_t& fileNumber, const Str& main, const Str& second) {
    if (G().NoWriteMode != 0) return;
    std::int32_t plain = 0;
    FilePrintLine(fileNumber, main, plain);
    FilePrintLine(fileNumber, second, plain);
}
}  // namespace

bool WriteRecordAsRead(std::int32_t& fileNumber, std::uint64_t readNumber) {
    const RecordAsRead& kept = AsRead();
    if (!kept.reproducible || kept.read != readNumber || fileNumber == -1) return false;
    WriteLinePair(fileNumber, kept.main, kept.second);
    return true;
}

namespace {
// The lines of the last glance.
struct GlancedLines {
    Str main, second;
};
ZOV_READER_STATE GlancedLines glancedLines;
GlancedLines& Glanced() { return glancedLines; }
}  // namespace

bool GlanceRecord(std::int32_t& fileNumber, RecordGlance& glance) {
    glance = RecordGlance{};
    std::FILE* stream = FileStream(fileNumber);
    if (!stream) return false;
    glance.start = StreamPosition(stream);
    if (glance.start < 0) return false;
    ++ReadCount();
    GlancedLines& lines = Glanced();
    const bool plainMain = ReadFileLine(fileNumber, lines.main);
    const bool plainSecond = ReadFileLine(fileNumber, lines.second);
    // Asked of every glance, so that the kept records stay in step with the glanced ones.
    KeptGlance kept;
    const bool known = KeptGlanceFor(lines.main, lines.second, kept);
    if (!plainMain || !plainSecond) return false;
    bool longField = false, scrambled = false;
    std::size_t binaryLength = 0;
    if (known) {
        if (!kept.writerForm) return false;
        glance.code = std::string_view(lines.main.data() + 1, kept.codeSize);
        glance.flags = std::string_view(lines.second.data() + kept.flagsAt, kept.flagsSize);
        glance.field0Empty = kept.field0Empty;
        longField = kept.longField;
        scrambled = kept.scrambled;
        binaryLength = kept.binaryLength;
    } else {
        auto look = [&](std::int32_t index, std::string_view item) {
            switch (index) {
                case -1:
                    glance.code = item;
                    break;
                case 0:
                    glance.field0Empty = item.empty();
                    break;
                case 2:
                case 3:
                    longField = longField || item.size() > kPlainFieldLimit;
                    scrambled = scrambled || (item.size() >= 2 && item[0] == 'e' && item[1] == 'E');
                    break;
                case 24:
                    glance.flags = item;
                    break;
                case 25:
                    binaryLength = item.size();
                    break;
                default:
                    break;
            }
        };
        if (!ParseWriterForm(lines.main, 1 + kMainFields, -1, look) ||
            !ParseWriterForm(lines.second, 6, static_cast<std::int32_t>(kMainFields), look))
            return false;
    }
    const bool hex = binaryLength > kPlainFieldLimit && G().DeviceType != kPlainBinaryDevice;
    glance.scramblingChanges = ScramblingChanges(glance.code, longField);
    return !hex && !scrambled;
}

void WriteGlancedRecord(std::int32_t& fileNumber) {
    WriteLinePair(fileNumber, Glanced().main, Glanced().second);
}

void ReturnToGlancedRecord(std::int32_t fileNumber, const RecordGlance& glance) {
    if (glance.start < 0) return;
    --ReadCount();
    std::FILE* stream = FileStream(fileNumber);
    if (stream) std::fseek(stream, glance.start, SEEK_SET);
}

bool ScramblingChangesRecord() {
    const auto& g = G();
    return ScramblingChanges(g.WorkString, g.FieldValueArray[2].size() > kPlainFieldLimit ||
                                               g.FieldValueArray[3].size() > kPlainFieldLimit);
}

void ReadScrambledRecord(Str& fileName, std::int32_t& mode, std::int32_t& status) {
    auto& g = G();
    // The reader keeps its status until the file ends, so each read starts from 0. After the end
    // the name would open the file anew: nothing more is read then.
    auto nextLine = [&](Str& line) {
        std::int32_t st = 0;
        do {
            st = 0;
            FileReadNextLine(fileName, st, line);
        } while (line.empty() && st == 0);
        UnscrambleWholeLine(line);
        return st;
    };
    Str& line = LineScratch();
    status = nextLine(line);
    std::size_t secondStart = 0;
    if (mode == kReadContinuation && status == 0) {
        // The second line is read straight onto the first, after the comma that joins them.
        line.push_back(',');
        const std::size_t start = line.size();
        secondStart = start;
        std::int32_t st = 0;
        do {
            st = 0;
            FileReadNextLineOnto(fileName, st, line);
        } while (line.size() == start && st == 0);
        if (line.size() > start && line[start] != '"' &&
            line.find(',', start) == Str::npos) {  // a whole line in scrambled form
            Str& second = SecondLineScratch();
            second.assign(line, start, Str::npos);
            UnscrambleWholeLine(second);
            line.resize(start);
            line.append(second);
            second.clear();
        }
        status = st;
    }
    std::int32_t fromWorkString = 0;
    if (mode != kReadPlainLine && mode != kReadCompare) {
        // What ReadRecord would do with the line put in WorkString, without moving it there and
        // back.
        ReadRecordLine(fromWorkString, mode, true, Kept().keeping ? secondStart : 0);
        return;
    }
    g.WorkString.swap(line);
    line.clear();
    if (mode == kReadPlainLine) return;
    ReadRecord(fromWorkString, mode);
}

[[gnu::cold]] std::int32_t FileAppendRecord(Str& fileName, std::int32_t& extensionFlag) {
    std::int32_t dataFile = 0;
    const bool opened = OpenForAppend(fileName, dataFile);
    const bool hasOverflow = extensionFlag != 0 && fileName.size() >= 3 &&
                             fileName.compare(fileName.size() - 3, 3, "000") == 0;
    if (hasOverflow) {
        const Str overflowName = fileName.substr(0, fileName.size() - 3) + "001";
        if (!opened) {
            if (!OpenForAppend(overflowName, dataFile)) return -1;
        } else {
            MoveOverflowLines(overflowName, dataFile);
        }
    } else if (!opened) {
        return -1;
    }
    std::int32_t noScramble = 0;
    WriteRecord(dataFile, extensionFlag, noScramble);
    FileClose(dataFile);
    return 0;
}

std::int32_t AppendRecordToFile(Str& fileName) {
    std::int32_t noContinuation = 0;
    return FileAppendRecord(fileName, noContinuation);
}

}  // namespace zov
