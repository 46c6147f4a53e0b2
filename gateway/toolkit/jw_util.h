#pragma once
// Small helpers of the toolkit: packed bit elements over a caller's buffer, a byte ring, a counter
// in the registry shared between processes, a tokenizer that keeps its place in the object, a
// profile-file reader, and fixed-capacity arrays.
#include <memory>
#include <string>

#include "gt_retval.h"

// Elements of 1, 2, 4 or 8 bits, packed from the most significant bits of each byte.
class JwBitVector {
  public:
    JwBitVector() = default;
    JwBitVector(void* buffer, int count, int bits) { vSetBuf(buffer, count, bits); }
    // Count and bits are kept when given as -1.
    void vSetBuf(void* buffer, int count, int bits);
    void* pvGetBuf() const { return buffer_; }
    int nGetDim() const { return count_; }
    // Inline: the message bitmaps read and write every element of every message.
    int nGet(int index) const {
        if (index < 0 || index >= count_ || !buffer_) return -1;
        const auto byte = static_cast<const unsigned char*>(buffer_)[nGetIndex(index)];
        return (byte >> nGetShiftBits(index)) & ((1 << bits_) - 1);
    }
    // Stores the value's low bits and returns the value as given; -1 outside the range.
    int nSet(int index, int value) {
        if (index < 0 || index >= count_ || !buffer_) return -1;
        auto& byte = static_cast<unsigned char*>(buffer_)[nGetIndex(index)];
        const int mask = ((1 << bits_) - 1) << nGetShiftBits(index);
        byte =
            static_cast<unsigned char>((byte & ~mask) | ((value << nGetShiftBits(index)) & mask));
        return value;
    }
    void vClear(int value);
    bool bIsSet(int index) const { return nGet(index) > 0; }

  private:
    int nGetIndex(int index) const { return index / per_byte_; }
    int nGetOffset(int index) const { return index % per_byte_; }
    int nGetShiftBits(int index) const { return (per_byte_ - nGetOffset(index) - 1) * bits_; }
    void vSetBitDepth(int bits);

    void* buffer_ = nullptr;
    int count_ = 0;
    int bits_ = 1;
    int per_byte_ = 8;
};

// A byte ring holding at most size - 1 bytes.
class JwCircleBuf {
  public:
    explicit JwCircleBuf(unsigned size);
    JwCircleBuf& operator=(const JwCircleBuf& other);
    JwCircleBuf(const JwCircleBuf&) = delete;
    unsigned unGetCurrentLength() const;
    bool bPut(const void* data, unsigned length);
    // Without peek the read position advances and a NUL follows the bytes (length + 1 bytes).
    bool bGet(void* output, unsigned length, bool peek);

  private:
    unsigned size_;
    std::unique_ptr<unsigned char[]> data_;
    unsigned read_ = 0;
    unsigned write_ = 0;
};

// A DWORD under HKEY_LOCAL_MACHINE counted up to a maximum under a named mutex, so that several
// processes hand out distinct values. Past the maximum it restarts at 0 or at 1.
class JwCounter {
  public:
    JwCounter(const char* key, const char* value, const char* mutex, unsigned long maximum,
              bool restart_at_zero)
        : key_(key), value_(value), mutex_(mutex), maximum_(maximum), zero_(restart_at_zero) {}
    GT_RETVAL eIncrement(unsigned long* out);

  private:
    const char* key_;
    const char* value_;
    const char* mutex_;
    unsigned long maximum_;
    bool zero_;
};

class JwStrTok {
  public:
    // Mode 1: runs of delimiters count as one and leading ones are skipped; otherwise every
    // delimiter ends a token.
    enum Mode { kEach = 0, kRuns = 1 };
    JwStrTok(char* text, const char* delimiters, int mode)
        : position_(text), delimiters_(delimiters), mode_(mode) {}
    // The next token, or null when the text is used up; the text is cut in place.
    char* operator()(const char* delimiters = nullptr);

  private:
    char* position_;
    const char* delimiters_;
    int mode_;
};

class JwProfile {
  public:
    explicit JwProfile(const char* path) : path_(path) {}
    // Characters copied into the buffer, its NUL not counted.
    int nGetString(const char* section, const char* key, const char* default_value, char* output,
                   int size) const;
    int nGetInt(const char* section, const char* key, int default_value) const;

  private:
    const char* path_;
};

template <typename T>
class JwVector {
  public:
    explicit JwVector(int capacity)
        : elements_(std::make_unique<T[]>(static_cast<std::size_t>(capacity > 0 ? capacity : 0))),
          capacity_(capacity > 0 ? capacity : 0) {}
    virtual ~JwVector() = default;
    JwVector(const JwVector&) = delete;
    JwVector& operator=(const JwVector&) = delete;
    virtual int nGetCount() const { return capacity_; }
    T& operator[](int index) { return elements_[static_cast<std::size_t>(index)]; }
    const T& operator[](int index) const { return elements_[static_cast<std::size_t>(index)]; }

  protected:
    std::unique_ptr<T[]> elements_;
    int capacity_;
};

template <typename T>
class JwList : public JwVector<T> {
  public:
    explicit JwList(int capacity) : JwVector<T>(capacity), max_(this->capacity_) {}
    int nGetCount() const override { return count_; }
    int nAppend(T element) {
        if (count_ >= max_) return -1;
        this->elements_[static_cast<std::size_t>(count_)] = std::move(element);
        return count_++;
    }
    void vRemove(int index) {
        if (index < 0 || index >= count_) return;
        for (int i = index; i + 1 < count_; ++i)
            this->elements_[static_cast<std::size_t>(i)] =
                std::move(this->elements_[static_cast<std::size_t>(i + 1)]);
        --count_;
    }

  private:
    int max_;
    int count_ = 0;
};
