#pragma once
// ISO 8583 messages whose layout is data: a profile file names the character set, the field
// attributes and formats of the header and the data elements, and a message-format object built
// from it packs and unpacks messages. Values are kept in the internal character set; translation
// to the host's set happens while packing and unpacking.
//
// A format object is only read after loading, so several messages on several threads may share
// it; each message serves one thread at a time.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gt_retval.h"
#include "jw_util.h"

class JwLog;

enum MapMode { kMapNone = 0, kMapToInternal = 1, kMapToExternal = 2 };

// Views of the format object's tables: translation both ways and one class letter per internal
// character (0 for none).
class JwIsoCharSet {
  public:
    // External map then internal map, 256 bytes each.
    void vSetCsetBuf(unsigned char* maps) {
        external_ = maps;
        internal_ = maps ? maps + 256 : nullptr;
    }
    static void vCsetInvert(const unsigned char* map, unsigned char* inverse);
    unsigned char byMapChar(unsigned char c, MapMode mode) const;
    void vMapBuf(unsigned char* data, int length, MapMode mode) const;
    void vSetAttrBuf(const unsigned char* classes) { classes_ = classes; }
    char cGetAttr(unsigned char c) const { return classes_ ? static_cast<char>(classes_[c]) : 0; }
    bool bIsMappingRequired() const { return external_ && internal_; }
    bool bCheckChar(unsigned char c, const char* letters) const;
    bool bCheckField(const unsigned char* data, int length, const char* letters) const;

  private:
    unsigned char* external_ = nullptr;
    unsigned char* internal_ = nullptr;
    const unsigned char* classes_ = nullptr;
};

// A class of field values, judged by their characters.
class JwIsoAttribute {
  public:
    JwIsoAttribute(const char* id, const JwIsoCharSet* charset) : id_(id), charset_(charset) {}
    virtual ~JwIsoAttribute() = default;
    virtual int nGetUnpackedLen(int length) const { return length; }
    virtual bool bIsValid(const unsigned char* data, int length) const;
    const char* pszGetId() const { return id_.c_str(); }

  protected:
    std::string id_;
    const JwIsoCharSet* charset_;
};

// All characters of class a, or all of class n.
class JwIsoAttribute_aon : public JwIsoAttribute {
  public:
    using JwIsoAttribute::JwIsoAttribute;
    bool bIsValid(const unsigned char* data, int length) const override;
};

// 'C' or 'D' and then digits: one character longer than the field's digits.
class JwIsoAttribute_xn : public JwIsoAttribute {
  public:
    using JwIsoAttribute::JwIsoAttribute;
    int nGetUnpackedLen(int length) const override { return length + 1; }
    bool bIsValid(const unsigned char* data, int length) const override;
};

// Every character's class among the letters (by default the id).
class JwIsoAttribute_ans : public JwIsoAttribute {
  public:
    JwIsoAttribute_ans(const char* id, const JwIsoCharSet* charset, const char* letters = nullptr)
        : JwIsoAttribute(id, charset), letters_(letters ? letters : id) {}
    bool bIsValid(const unsigned char* data, int length) const override;

  private:
    std::string letters_;
};

// How a field value lies in a packed message. Lengths are the field's effective length; a
// packed buffer under translation is changed in place.
class JwIsoFormat {
  public:
    JwIsoFormat(JwLog& log, const JwIsoCharSet* charset, const char* name,
                const JwIsoAttribute* fixed_attribute, int fixed_length)
        : name_(name), fixed_attribute_(fixed_attribute), fixed_length_(fixed_length), log_(log),
          charset_(charset) {}
    virtual ~JwIsoFormat() = default;
    JwIsoFormat(const JwIsoFormat&) = delete;
    JwIsoFormat& operator=(const JwIsoFormat&) = delete;

    virtual int nGetUnpackedLen(int length) const { return length; }
    // Bytes the field takes at the buffer's start, -1 when they are no packed field.
    virtual int nMapPackedBuf(int length, unsigned char* buffer, int available, MapMode mode) const;
    // The value may be normalised in place (a bitmap's continuation bits).
    virtual int nGetPackedLen(unsigned char* value, int value_length) const;
    virtual std::unique_ptr<unsigned char[]> pvUnpack(int length, const unsigned char* packed,
                                                      int packed_length, int* value_length) const;
    virtual int nPack(unsigned char* value, int value_length, unsigned char* output,
                      int size) const;
    virtual bool bIsValid(int length, const unsigned char* value, int value_length) const;

    const char* pszGetId() const { return name_.c_str(); }
    const JwIsoAttribute* pstGetFixedAttribute() const { return fixed_attribute_; }
    int nGetFixedLen() const { return fixed_length_; }

  protected:
    // A record of message `id` with the texts given.
    void vLog(int id, const std::string& a = {}, const std::string& b = {}) const;

    std::string name_;
    const JwIsoAttribute* fixed_attribute_;
    int fixed_length_;
    JwLog& log_;
    const JwIsoCharSet* charset_;
};

// Binary bitmaps of `bytes` bytes each; bit 0 of each says another follows.
class JwIsoFormat_BitMap : public JwIsoFormat {
  public:
    JwIsoFormat_BitMap(JwLog& log, const JwIsoCharSet* charset, const char* name,
                       const JwIsoAttribute* fixed_attribute, int count, int bytes)
        : JwIsoFormat(log, charset, name, fixed_attribute, count * bytes), count_(count),
          bytes_(bytes) {}
    int nMapPackedBuf(int length, unsigned char* buffer, int available,
                      MapMode mode) const override;
    int nGetPackedLen(unsigned char* value, int value_length) const override;
    int nPack(unsigned char* value, int value_length, unsigned char* output,
              int size) const override;
    bool bIsValid(int, const unsigned char*, int) const override { return true; }

  protected:
    bool bIsEmptyBitMap(const unsigned char* bitmap) const;
    int nGetMinBitMaps(const unsigned char* value, int value_length) const;
    void vOptimizeBitMaps(unsigned char* value, int value_length) const;
    int count_;
    int bytes_;
};

// A value after a decimal length prefix of `width` digits.
class JwIsoFormat_xVAR : public JwIsoFormat {
  public:
    JwIsoFormat_xVAR(JwLog& log, const JwIsoCharSet* charset, const char* name, int width,
                     const JwIsoAttribute* fixed_attribute)
        : JwIsoFormat(log, charset, name, fixed_attribute, -1), width_(width) {}
    int nMapPackedBuf(int length, unsigned char* buffer, int available,
                      MapMode mode) const override;
    int nGetPackedLen(unsigned char* value, int value_length) const override;
    std::unique_ptr<unsigned char[]> pvUnpack(int length, const unsigned char* packed,
                                              int packed_length,
                                              int* value_length) const override;
    int nPack(unsigned char* value, int value_length, unsigned char* output,
              int size) const override;
    bool bIsValid(int length, const unsigned char* value, int value_length) const override;

    // The prefix's bytes, the data length out; -1 when it is no prefix.
    virtual int nMapPackedPrefix(int length, unsigned char* buffer, int available, MapMode mode,
                                 int* data_length) const;
    virtual int nMapPackedData(int length, unsigned char* buffer, int available, MapMode mode,
                               int data_length) const;

  protected:
    int width_;
};

// Fixed digits checked against a mask of YY, MM, DD, hh, mm and ss.
class JwIsoFormat_DateTime : public JwIsoFormat {
  public:
    JwIsoFormat_DateTime(JwLog& log, const JwIsoCharSet* charset, const char* name,
                         const JwIsoAttribute* fixed_attribute, const char* mask = nullptr);
    bool bIsValid(int length, const unsigned char* value, int value_length) const override;
    // The mask check alone, on value_length digits.
    bool bIsValidDate(const unsigned char* value, int value_length) const;

  protected:
    const char* pszGetMask() const { return mask_.c_str(); }
    std::string mask_;
};

// One field definition: its format, attribute and length (-1 until set).
class JwIsoFmtField {
  public:
    void vSetFormat(const JwIsoFormat* format) { format_ = format; }
    void vSetAttribute(const JwIsoAttribute* attribute) { attribute_ = attribute; }
    void vSetLen(int length) { length_ = length; }
    const JwIsoFormat* pstGetFormat() const { return format_; }
    const JwIsoAttribute* pstGetAttribute() const;
    int nGetLen() const;
    int nGetUnpackedLen() const;

    int nMapPackedBuf(unsigned char* buffer, int available, MapMode mode) const;
    int nGetPackedLen(unsigned char* value, int value_length) const;
    std::unique_ptr<unsigned char[]> pvUnpack(const unsigned char* packed, int packed_length,
                                              int* value_length) const;
    int nPack(unsigned char* value, int value_length, unsigned char* output, int size) const;
    bool bIsValidAttribute(const unsigned char* value, int value_length) const;
    bool bIsValidFormat(const unsigned char* value, int value_length) const;
    void vDump(std::FILE* file) const;

  private:
    const JwIsoFormat* format_ = nullptr;
    const JwIsoAttribute* attribute_ = nullptr;
    int length_ = -1;
};

class JwIsoFmtMsgPart : public JwVector<JwIsoFmtField> {
  public:
    explicit JwIsoFmtMsgPart(int count) : JwVector<JwIsoFmtField>(count) {}
    void vMapFmtField(const JwIsoFmtField& source, const JwIsoFmtField& target);
    void vDump(std::FILE* file) const;
};

class JwIsoFmtMsg {
  public:
    explicit JwIsoFmtMsg(JwLog& log);
    virtual ~JwIsoFmtMsg();
    JwIsoFmtMsg(const JwIsoFmtMsg&) = delete;
    JwIsoFmtMsg& operator=(const JwIsoFmtMsg&) = delete;

    // 0 loaded, 2 failure (logged).
    GT_RETVAL eGetFile(const char* path);
    // Ownership passes in every case; 1 when the list is full.
    GT_RETVAL eAddAttribute(JwIsoAttribute* attribute);
    GT_RETVAL eAddFormat(JwIsoFormat* format);
    const JwIsoAttribute* pstGetAttribute(const char* id) const;
    const JwIsoFormat* pstGetFormat(const char* name) const;

    const JwIsoCharSet& stGetCharSet() const { return charset_; }
    const JwIsoCharSet* pstGetCharSet() const { return &charset_; }
    const JwIsoFmtMsgPart* pstGetHeaderFormat() const { return header_.get(); }
    const JwIsoFmtMsgPart* pstGetDataFormat() const { return data_.get(); }
    int nGetHeaderSize() const { return header_ ? header_->nGetCount() : 0; }
    int nGetDataSize() const { return data_ ? data_->nGetCount() : 0; }
    void vSetBitMapPos(int position, int count) {
        bitmap_position_ = position;
        bitmap_count_ = count;
    }
    int nGetBitMapPos() const { return bitmap_position_; }
    int nGetBitMapCount() const { return bitmap_count_; }
    void vMapFmtField(const JwIsoFmtField& source, const JwIsoFmtField& target);
    void vDump(std::FILE* file) const;
    JwLog& Log() const { return log_; }

    static constexpr int kMaxAttributes = 32;
    static constexpr int kMaxFormats = 64;

  private:
    bool bParseField(const char* spec, JwIsoFmtField& field, bool defaults) const;
    std::unique_ptr<JwIsoFmtMsgPart> BuildPart(const JwProfile& profile, const char* section,
                                               const char* path);
    void vLog(int id, const std::string& a = {}, const std::string& b = {}) const;

    unsigned char classes_[256] = {};
    unsigned char maps_[512] = {};
    JwIsoCharSet charset_;
    std::unique_ptr<JwIsoFmtMsgPart> header_;
    std::unique_ptr<JwIsoFmtMsgPart> data_;
    std::vector<std::unique_ptr<JwIsoAttribute>> attributes_;
    std::vector<std::unique_ptr<JwIsoFormat>> formats_;
    const JwIsoAttribute* default_attribute_ = nullptr;
    const JwIsoFormat* default_format_ = nullptr;
    int bitmap_position_ = -1;
    int bitmap_count_ = 0;
    JwLog& log_;
};

// One field value, owned; null while the field is not set.
class JwIsoField {
  public:
    JwIsoField() = default;
    JwIsoField(const JwIsoField& other) { *this = other; }
    JwIsoField& operator=(const JwIsoField& other);

    void vSetDef(const JwIsoFmtField* definition) { definition_ = definition; }
    GT_RETVAL eSetBuf(const void* data, int length);
    GT_RETVAL eSetString(const char* text);
    const unsigned char* pvGet(int* length) const;
    int nGetBuf(void* output, int size) const;
    // Null when the value and its NUL do not fit.
    char* pszGetString(char* output, int size) const;
    std::string pszGetString() const;
    long lGetLong() const;
    bool bIsSet() const { return value_ != nullptr; }
    void vDelete();
    int nGetMaxLen() const { return definition_ ? definition_->nGetLen() : 0; }
    int nGetPackedLen();
    int nMapPackedBuf(unsigned char* buffer, int available, MapMode mode) const;
    GT_RETVAL eUnpack(const unsigned char* packed, int packed_length);
    int nPack(unsigned char* output, int size);
    bool bIsValidAttribute() const;
    bool bIsValidFormat() const;
    bool bIsValid() const { return bIsValidAttribute() && bIsValidFormat(); }
    void vDump(std::FILE* file) const;
    unsigned char* Value() { return value_.get(); }
    int Length() const { return length_; }

  private:
    const JwIsoFmtField* definition_ = nullptr;
    int length_ = 0;
    std::unique_ptr<unsigned char[]> value_;
};

class JwIsoMsgPart : public JwVector<JwIsoField> {
  public:
    JwIsoMsgPart(JwLog& log, const JwIsoFmtMsgPart* definition, int count,
                 JwIsoField* bitmap = nullptr);
    void vSetBitMap(JwIsoField* bitmap, int count) {
        bitmap_ = bitmap;
        bitmap_count_ = count;
    }
    void vUpdateBitMap();
    int nGetPackedLen();
    int nPack(unsigned char* output, int size);
    // Bytes consumed, or -1 with the failing field's index.
    int nUnpack(unsigned char* input, int length, int* failing);
    GT_RETVAL eGetFile(const JwProfile& profile, const char* section);
    void vDump(std::FILE* file) const;

  private:
    JwIsoField* bitmap_ = nullptr;
    int bitmap_count_ = 0;
    JwLog& log_;
};

class JwIsoMsg {
  public:
    JwIsoMsg(JwLog& log, const JwIsoFmtMsg* format);
    JwIsoMsg(const JwIsoMsg& other);
    JwIsoMsg& operator=(const JwIsoMsg&) = delete;
    virtual ~JwIsoMsg() = default;

    JwIsoMsgPart& stGetHeader() { return *header_; }
    JwIsoMsgPart& stGetData() { return *data_; }
    int nGetPackedLen();
    int nPack(unsigned char* output, int size);
    int nUnpack(const unsigned char* input, int length, int* failing = nullptr);
    GT_RETVAL eGetFile(const char* path);
    void vDump(std::FILE* file) const;

  private:
    void vBind();
    const JwIsoFmtMsg* format_;
    std::unique_ptr<JwIsoMsgPart> header_;
    std::unique_ptr<JwIsoMsgPart> data_;
    JwLog& log_;
};

// Visa VIP: numeric fields as binary-coded decimal, variable fields after a binary length byte.
class JwVipFmtMsg : public JwIsoFmtMsg {
  public:
    explicit JwVipFmtMsg(JwLog& log);
};

class JwVipFormat_BCD : public JwIsoFormat {
  public:
    JwVipFormat_BCD(JwLog& log, const JwIsoCharSet* charset, const char* name,
                    const JwIsoAttribute* fixed_attribute, int fixed_length = -1)
        : JwIsoFormat(log, charset, name, fixed_attribute, fixed_length) {}
    int nMapPackedBuf(int length, unsigned char* buffer, int available,
                      MapMode mode) const override;
    int nGetPackedLen(unsigned char* value, int value_length) const override;
    std::unique_ptr<unsigned char[]> pvUnpack(int length, const unsigned char* packed,
                                              int packed_length,
                                              int* value_length) const override;
    int nPack(unsigned char* value, int value_length, unsigned char* output,
              int size) const override;
};

class JwVipFormat_V2 : public JwIsoFormat_xVAR {
  public:
    JwVipFormat_V2(JwLog& log, const JwIsoCharSet* charset, const char* name,
                   const JwIsoAttribute* fixed_attribute)
        : JwIsoFormat_xVAR(log, charset, name, 1, fixed_attribute) {}
    int nMapPackedPrefix(int length, unsigned char* buffer, int available, MapMode mode,
                         int* data_length) const override;
    int nPack(unsigned char* value, int value_length, unsigned char* output,
              int size) const override;
};

class JwVipFormat_V1_BCD : public JwVipFormat_V2 {
  public:
    using JwVipFormat_V2::JwVipFormat_V2;
    int nGetPackedLen(unsigned char* value, int value_length) const override;
    std::unique_ptr<unsigned char[]> pvUnpack(int length, const unsigned char* packed,
                                              int packed_length,
                                              int* value_length) const override;
    int nPack(unsigned char* value, int value_length, unsigned char* output,
              int size) const override;
    int nMapPackedData(int length, unsigned char* buffer, int available, MapMode mode,
                       int data_length) const override;
};

class JwVipFormat_UINT : public JwIsoFormat {
  public:
    JwVipFormat_UINT(JwLog& log, const JwIsoCharSet* charset, const char* name,
                     const JwIsoAttribute* fixed_attribute, int bytes)
        : JwIsoFormat(log, charset, name, fixed_attribute, -1), bytes_(bytes) {}
    int nMapPackedBuf(int length, unsigned char* buffer, int available,
                      MapMode mode) const override;
    int nGetPackedLen(unsigned char*, int) const override { return bytes_; }
    std::unique_ptr<unsigned char[]> pvUnpack(int length, const unsigned char* packed,
                                              int packed_length,
                                              int* value_length) const override;
    int nPack(unsigned char* value, int value_length, unsigned char* output,
              int size) const override;
    bool bIsValid(int length, const unsigned char* value, int value_length) const override;

  protected:
    unsigned long ulUnpackUlong(const unsigned char* bytes, int count) const;
    void vPackUlong(unsigned long number, unsigned char* output, int count) const;
    int bytes_;
};

class JwVipFormat_BCDDate : public JwIsoFormat {
  public:
    JwVipFormat_BCDDate(JwLog& log, const JwIsoCharSet* charset, const char* name,
                        const JwIsoAttribute* fixed_attribute);
    int nMapPackedBuf(int length, unsigned char* buffer, int available,
                      MapMode mode) const override;
    int nGetPackedLen(unsigned char* value, int value_length) const override;
    std::unique_ptr<unsigned char[]> pvUnpack(int length, const unsigned char* packed,
                                              int packed_length,
                                              int* value_length) const override;
    int nPack(unsigned char* value, int value_length, unsigned char* output,
              int size) const override;
    bool bIsValid(int length, const unsigned char* value, int value_length) const override;

  private:
    JwIsoFormat_DateTime date_;
    JwVipFormat_BCD bcd_;
};
