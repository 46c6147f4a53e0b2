#pragma once
// The frames a conversation carries over its Unix socket: a 4-byte little-endian body length,
// then the body (a kind byte and its fields). The reader takes the stream in reads of any size.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dde::frames {

inline constexpr std::size_t kMaxBody = 1 << 20;

enum Kind : std::uint8_t {
    kConnect = 'C',        // service, topic, optional context
    kConnectAnswer = 'A',  // accepted byte
    kRequest = 'R',        // format, item
    kData = 'D',           // present byte, bytes
    kExecute = 'E',        // format, command bytes (in data)
};

struct Context {
    std::uint32_t flags = 0;
    std::int32_t country = 0;
    std::int32_t codePage = 0;
    std::uint32_t language = 0;
    std::uint32_t security = 0;
};

struct Frame {
    Kind kind = kData;
    std::string service, topic;       // connect
    std::optional<Context> context;   // connect
    bool accepted = false;            // connect answer
    std::uint32_t format = 0;         // request, execute
    std::string item;                 // request
    std::optional<std::string> data;  // data; none is "no data"
};

// The frame's bytes, its length header included.
std::string Encode(const Frame& frame);
// None when the body is not a well-formed frame of a known kind.
std::optional<Frame> Decode(std::string_view body);

// Cuts bodies out of a byte stream.
class Reader {
  public:
    void Feed(const char* data, std::size_t size) { buffer_.append(data, size); }
    // The next whole body, if one has arrived; a header over kMaxBody marks the stream broken.
    std::optional<std::string> Next();
    bool Broken() const { return broken_; }

  private:
    std::string buffer_;
    bool broken_ = false;
};

}  // namespace dde::frames
