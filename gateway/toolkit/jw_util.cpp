#include "jw_util.h"

#include <algorithm>
#include <cstring>

#include "registry/registry.h"
#include "win32/mutex.h"
#include "win32/profile_file.h"

void JwBitVector::vSetBitDepth(int bits) {
    bits_ = (bits == 1 || bits == 2 || bits == 4 || bits == 8) ? bits : 1;
    per_byte_ = 8 / bits_;
}

void JwBitVector::vSetBuf(void* buffer, int count, int bits) {
    buffer_ = buffer;
    if (count != -1) count_ = count;
    if (bits != -1) vSetBitDepth(bits);
}

void JwBitVector::vClear(int value) {
    if (!buffer_) return;
    // Whole bytes at once with the element repeated, then the elements of a last partial byte.
    const int element = value & ((1 << bits_) - 1);
    int pattern = 0;
    for (int i = 0; i < per_byte_; ++i) pattern = (pattern << bits_) | element;
    const int whole = count_ / per_byte_;
    std::memset(buffer_, pattern, static_cast<std::size_t>(whole));
    for (int i = whole * per_byte_; i < count_; ++i) nSet(i, value);
}

JwCircleBuf::JwCircleBuf(unsigned size)
    : size_(size), data_(std::make_unique<unsigned char[]>(size)) {}

JwCircleBuf& JwCircleBuf::operator=(const JwCircleBuf& other) {
    if (this == &other) return *this;
    auto copy = std::make_unique<unsigned char[]>(other.size_);
    std::memcpy(copy.get(), other.data_.get(), other.size_);
    data_ = std::move(copy);
    size_ = other.size_;
    read_ = other.read_;
    write_ = other.write_;
    return *this;
}

unsigned JwCircleBuf::unGetCurrentLength() const {
    return write_ >= read_ ? write_ - read_ : write_ - read_ + size_;
}

bool JwCircleBuf::bPut(const void* data, unsigned length) {
    if (static_cast<unsigned long long>(length) + unGetCurrentLength() >= size_) return false;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (unsigned i = 0; i < length; ++i) {
        data_[write_] = bytes[i];
        write_ = (write_ + 1) % size_;
    }
    return true;
}

bool JwCircleBuf::bGet(void* output, unsigned length, bool peek) {
    auto* bytes = static_cast<unsigned char*>(output);
    if (unGetCurrentLength() < length) {
        bytes[0] = 0;
        return false;
    }
    unsigned position = read_;
    for (unsigned i = 0; i < length; ++i) {
        bytes[i] = data_[position];
        position = (position + 1) % size_;
    }
    if (!peek) {
        read_ = position;
        bytes[length] = 0;
    }
    return true;
}

GT_RETVAL JwCounter::eIncrement(unsigned long* out) {
    const auto hive = registry::Hive::LocalMachine;
    if (!registry::key_exists(hive, key_) && !registry::create_key(hive, key_, ""))
        return GT_NOTHING_DONE;
    const auto mutex = win32::Mutex::open(mutex_);
    if (!mutex || mutex->lock() == win32::Mutex::Wait::failed) return GT_NOTHING_DONE;
    // A value that is missing or not a DWORD counts as 0.
    const auto stored = registry::read_integer(hive, key_, value_);
    const unsigned long value =
        stored && *stored >= 0 && *stored <= 0xFFFFFFFF ? static_cast<unsigned long>(*stored) : 0;
    const unsigned long next = value < maximum_ ? value + 1 : (zero_ ? 0 : 1);
    const bool written = registry::write_integer(hive, key_, value_, static_cast<long long>(next));
    if (!mutex->unlock() || !written) return GT_NOTHING_DONE;
    *out = next;
    return GT_SUCCESS;
}

char* JwStrTok::operator()(const char* delimiters) {
    if (!position_) return nullptr;
    const char* set = delimiters ? delimiters : delimiters_;
    if (mode_ == kRuns) {
        position_ += std::strspn(position_, set);
        if (!*position_) {
            position_ = nullptr;
            return nullptr;
        }
    }
    char* token = position_;
    char* end = token + std::strcspn(token, set);
    if (*end) {
        *end = '\0';
        position_ = end + 1;
    } else {
        position_ = nullptr;
    }
    return token;
}

int JwProfile::nGetString(const char* section, const char* key, const char* default_value,
                          char* output, int size) const {
    if (!output || size <= 0) return 0;
    const std::string value = win32::get_private_profile_string(
        section, key, default_value ? default_value : "", static_cast<std::size_t>(size), path_);
    const std::size_t length = std::min(value.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(output, value.data(), length);
    output[length] = '\0';
    return static_cast<int>(length);
}

int JwProfile::nGetInt(const char* section, const char* key, int default_value) const {
    return win32::get_private_profile_int(section, key, default_value, path_);
}
