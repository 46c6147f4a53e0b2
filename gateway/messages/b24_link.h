#pragma once
// The BASE24 dialect of ISO 8583, whose binary fields and bitmap travel as hexadecimal
// characters, and the IPC message (protocol 6) that carries one packed message between gateway
// programs.
#include <cstdio>
#include <istream>
#include <memory>
#include <ostream>

#include "jw_ipc_msg_header.h"
#include "jw_iso.h"

class Base24FmtMsg : public JwIsoFmtMsg {
  public:
    explicit Base24FmtMsg(JwLog& log);
};

// Each byte as two upper-case hexadecimal characters.
class Base24Format_HexBin : public JwIsoFormat {
  public:
    Base24Format_HexBin(JwLog& log, const JwIsoCharSet* charset, const char* name,
                        const JwIsoAttribute* fixed_attribute)
        : JwIsoFormat(log, charset, name, fixed_attribute, -1) {}
    int nMapPackedBuf(int length, unsigned char* buffer, int available,
                      MapMode mode) const override;
    int nGetPackedLen(unsigned char* value, int value_length) const override;
    std::unique_ptr<unsigned char[]> pvUnpack(int length, const unsigned char* packed,
                                              int packed_length,
                                              int* value_length) const override;
    int nPack(unsigned char* value, int value_length, unsigned char* output,
              int size) const override;
};

// The binary bitmaps written as 16 hexadecimal characters each.
class Base24Format_HexBitMap : public JwIsoFormat_BitMap {
  public:
    Base24Format_HexBitMap(JwLog& log, const JwIsoCharSet* charset, const char* name,
                           const JwIsoAttribute* fixed_attribute)
        : JwIsoFormat_BitMap(log, charset, name, fixed_attribute, 2, 8) {}
    int nMapPackedBuf(int length, unsigned char* buffer, int available,
                      MapMode mode) const override;
    int nGetPackedLen(unsigned char* value, int value_length) const override;
    std::unique_ptr<unsigned char[]> pvUnpack(int length, const unsigned char* packed,
                                              int packed_length,
                                              int* value_length) const override;
    int nPack(unsigned char* value, int value_length, unsigned char* output,
              int size) const override;
};

class B24IPCMsg : public JwIPCMsgHeader {
  public:
    static constexpr int kMaxPacked = 1024;

    B24IPCMsg(JwLog& log, const JwIsoFmtMsg* format);
    // For a reader that has read and recognised the header: the body follows with vRead.
    B24IPCMsg(const JwIPCMsgHeader& header, JwLog& log, const JwIsoFmtMsg* format);
    B24IPCMsg(const B24IPCMsg&) = delete;
    B24IPCMsg& operator=(const B24IPCMsg&) = delete;

    JwIsoMsgPart& stGetB24ISOHeader() { return iso_->stGetHeader(); }
    JwIsoMsgPart& stGetB24ISOData() { return iso_->stGetData(); }
    JwIsoMsg& Iso() { return *iso_; }
    void vSetISOMsg(const unsigned char* packed, int length);
    void vWrite(std::ostream& out) const override;
    // The body only: the header has been read already.
    void vRead(std::istream& in) override;
    void vDump(std::FILE* file) const { iso_->vDump(file); }

  private:
    std::unique_ptr<JwIsoMsg> iso_;
};
