#include "jlt_msg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "jw_log.h"
#include "win32/program_folder.h"
#include "win32/resource_module.h"

namespace {

bool AcceptAll(const char*, unsigned long) { return true; }

const SubMessageType kTypes[] = {
    {5000, 50000, 1, 0, 0, nullptr}, {5001, 64, 1, 0, 0, nullptr},
    {5002, 3, 0, 0, 0, nullptr},     {5003, 12, 1, 0, 0, nullptr},
    {5004, 1, 0, 0, 0, nullptr},     {5005, 9999, 1, 0, 0, nullptr},
    {5006, 1, 1, 0, 0, nullptr},     {5007, 20, 1, 0, 0, nullptr},
    {5008, 255, 1, 0, 0, nullptr},   {5009, 6, 0, 0, 0, AcceptAll},
    {5010, 255, 1, 0, 0, nullptr},   {5011, 35, 1, 0, 0, nullptr},
    {5012, 36, 1, 0, 0, nullptr},    {5013, 50000, 1, 0, 0, nullptr},
    {5015, 1, 1, 0, 0, nullptr},     {5016, 1, 1, 0, 0, nullptr},
    {5017, 6, 1, 0, 0, nullptr},     {5018, 4, 1, 0, 0, nullptr},
    {5019, 6, 1, 0, 0, nullptr},     {5020, 1, 0, 0, 0, nullptr},
    {5021, 40, 1, 0, 0, nullptr},    {5022, 2, 0, 0, 0, nullptr},
    {5023, 2, 0, 0, 0, nullptr},     {0, 0, 0, 0, 0, nullptr},
};

constexpr unsigned TypeOf(unsigned number) { return number <= 14 ? 4999 + number : 5000 + number; }
constexpr SubMessageDef M(unsigned number) { return {number, TypeOf(number), 1}; }
constexpr SubMessageDef O(unsigned number) { return {number, TypeOf(number), 0}; }
constexpr SubMessageDef kEnd{0, 0, 0};

const SubMessageDef kDef2[] = {M(1), kEnd};
const SubMessageDef kDef3[] = {M(1), M(7), M(16), M(17), kEnd};
const SubMessageDef kDef10[] = {M(2), O(8), O(4), O(18), O(14), O(19), kEnd};
const SubMessageDef kDef11[] = {M(23), O(9), M(4), M(19), kEnd};
const SubMessageDef kDef20[] = {M(13), M(19), O(3), O(21), M(20), kEnd};
const SubMessageDef kDef21[] = {M(22), O(9), kEnd};
const SubMessageDef kDef40[] = {M(2), M(3), M(4), M(5), M(6), M(8), M(11), M(12), kEnd};
const SubMessageDef kDef41[] = {M(8), kEnd};
const SubMessageDef kDef43[] = {M(1), M(7), kEnd};
const SubMessageDef kDef46[] = {M(9), kEnd};
const SubMessageDef kDef48[] = {M(2), M(13), kEnd};
const SubMessageDef kDef52[] = {M(1), M(10), kEnd};

// The log's registry key (string 6) and name (string 7) come from the library's own module.
std::string ModuleString(unsigned id, const char* fallback) {
    const win32::ResourceModule* module = win32::find_module("JLTMsg.dll");
    if (!module && win32::load_module("JLTMsg.dll", win32::program_folder() + "JLTMsg.dll"))
        module = win32::find_module("JLTMsg.dll");
    const auto text = module ? module->string(id) : std::nullopt;
    return text && !text->empty() ? text->substr(0, 255) : fallback;
}

// Reads fixed-width decimal fields from a received frame, never past its end.
struct Cursor {
    const char* at;
    const char* end;

    long Number(unsigned width) {
        const std::size_t n = std::min<std::size_t>(width, static_cast<std::size_t>(end - at));
        const std::string text(at, n);
        at += n;
        return std::strtol(text.c_str(), nullptr, 10);
    }
};

}  // namespace

extern const Version pstVersion1[] = {
    {2, kDef2},   {3, kDef3},   {10, kDef10}, {11, kDef11}, {20, kDef20}, {21, kDef21},
    {40, kDef40}, {41, kDef41}, {42, kDef2},  {43, kDef43}, {46, kDef46}, {48, kDef48},
    {49, kDef41}, {50, kDef10}, {51, kDef11}, {52, kDef52}, {53, kDef2},  {0, nullptr},
};

CMessage::CMessage(unsigned type, const Version* version)
    : JwIPCMsgHeader(kMerchantService, static_cast<int>(type)), version_(version) {
    bInitialise(type);
}

CMessage::CMessage(const Version* version) : version_(version) {}

CMessage::~CMessage() = default;

JwLog& CMessage::Log() {
    if (!log_) {
        const std::string key = ModuleString(6, "JLTMsg");
        const std::string name = ModuleString(7, "JLTMsg");
        log_ = std::make_unique<JwLog>(name.c_str(), 0, nullptr, 0, 0, JwLog::kEventLog);
        if (!log_->bSetRegLogGroup(key.c_str())) log_->eSetLogGroup(JwLog::kGroupDebug);
    }
    return *log_;
}

void CMessage::Error(int id, std::vector<std::string> strings) {
    Log().eWriteV(JwLog::kError, id, strings);
}

bool CMessage::bInitialise(unsigned type) {
    const Version* entry = version_;
    while (entry && entry->unMessageType != 0 && entry->unMessageType != type) ++entry;
    if (!entry || entry->unMessageType == 0) {
        Error(101, {std::to_string(type)});
        return false;
    }
    std::vector<SubMessage> slots;
    for (const SubMessageDef* def = entry->pstDef; def && def->unNumber != 0; ++def) {
        const SubMessageType* row = kTypes;
        while (row->unTypeId != 0 && row->unTypeId != def->unTypeId) ++row;
        if (row->unTypeId == 0) {
            Error(102, {});
            return false;
        }
        SubMessage slot;
        slot.unTypeId = row->unTypeId;
        slot.ulMaxLen = row->ulMaxLen;
        slot.nText = row->nText;
        slot.lMin = row->lMin;
        slot.lMax = row->lMax;
        slot.pfnCheck = row->pfnCheck;
        slot.unNumber = def->unNumber;
        slot.nMandatory = def->nMandatory;
        slots.push_back(std::move(slot));
    }
    slots_ = std::move(slots);
    initialised_ = true;
    SetMessage(type);
    return true;
}

SubMessage* CMessage::pstGetSubMessage(unsigned number) {
    for (SubMessage& slot : slots_)
        if (slot.unNumber == number) return &slot;
    Error(103, {std::to_string(number)});
    return nullptr;
}

bool CMessage::SetSlot(SubMessage& slot, const char* data, unsigned long length) {
    // No sub-message type is longer than 50000 bytes; the bound also tells the compiler so.
    if (length > slot.ulMaxLen || length > 50000) {
        Error(106, {std::to_string(length), std::to_string(slot.ulMaxLen)});
        return false;
    }
    slot.pcData = std::make_unique<char[]>(length + 1);
    std::copy_n(data, length, slot.pcData.get());
    slot.pcData[length] = '\0';
    slot.ulDataLen = length;
    bool accepted = true;
    if (slot.nText == 0) {
        for (unsigned long i = 0; i < length && accepted; ++i)
            accepted = (data[i] >= '0' && data[i] <= '9') || data[i] == '-';
        if (!accepted) {
            Error(107, {});
        } else {
            const long value = std::strtol(slot.pcData.get(), nullptr, 10);
            if (slot.lMin != 0 && value < slot.lMin) {
                Error(108, {std::to_string(value), std::to_string(slot.lMin)});
                accepted = false;
            } else if (slot.lMax != 0 && value > slot.lMax) {
                Error(109, {std::to_string(value), std::to_string(slot.lMax)});
                accepted = false;
            }
        }
    }
    if (accepted && slot.pfnCheck && !slot.pfnCheck(slot.pcData.get(), length)) accepted = false;
    if (!accepted) {
        slot.pcData.reset();
        slot.ulDataLen = 0;
    }
    return accepted;
}

bool CMessage::bSetSubMessage(unsigned number, const char* data, unsigned long length) {
    SubMessage* slot = pstGetSubMessage(number);
    return slot && SetSlot(*slot, data, length);
}

unsigned CMessage::unGetNumUsedSubMsgs() const {
    unsigned used = 0;
    for (const SubMessage& slot : slots_)
        if (slot.ulDataLen != 0) ++used;
    return used;
}

bool CMessage::bAreMandatoryFieldsThere() {
    for (const SubMessage& slot : slots_) {
        if (slot.nMandatory && slot.ulDataLen == 0) {
            Error(105, {std::to_string(slot.unNumber)});
            return false;
        }
    }
    return true;
}

unsigned long CMessage::ulGetAppDataLen() const {
    unsigned long length = 4;
    for (const SubMessage& slot : slots_)
        if (slot.ulDataLen != 0) length += 10 + slot.ulDataLen;
    return length;
}

void CMessage::vWrite(char* buffer, unsigned long& length) const {
    char head[64];
    std::snprintf(head, sizeof head, "%0*d%0*d%0*d%0*ld%0*d", 4, static_cast<int>(GetProtocol()), 4,
                  static_cast<int>(GetMessageA()), 4, static_cast<int>(GetUserDataLen()), 6,
                  static_cast<long>(ulGetAppDataLen()), 4, static_cast<int>(unGetNumUsedSubMsgs()));
    const std::size_t head_length = std::strlen(head);
    std::memcpy(buffer, head, head_length);
    length = head_length;
    for (const SubMessage& slot : slots_) {
        if (slot.ulDataLen == 0) continue;
        char field[32];
        std::snprintf(field, sizeof field, "%0*d%0*ld", 4, static_cast<int>(slot.unNumber), 6,
                      static_cast<long>(slot.ulDataLen));
        const std::size_t field_length = std::strlen(field);
        std::memcpy(buffer + length, field, field_length);
        length += field_length;
        std::memcpy(buffer + length, slot.pcData.get(), slot.ulDataLen);
        length += slot.ulDataLen;
    }
}

void CMessage::vRead(const char* buffer, unsigned long length) {
    Cursor in{buffer, buffer + length};
    const long protocol = in.Number(4);
    if (protocol != kMerchantService) {
        char text[64];
        std::snprintf(text, sizeof text, "Invalid Protocol Indicator: %ld", protocol);
        throw CMessageError(text);
    }
    SetProtocol(kMerchantService);
    const long type = in.Number(4);
    if (!initialised_ && (type < 0 || !bInitialise(static_cast<unsigned>(type))))
        throw CMessageError("Unable to initialise CMessage object!");
    in.Number(4);  // the user-data length is not read
    SetAppMessageLen(static_cast<unsigned long>(std::max(in.Number(6), 0L)));
    const long count = in.Number(4);
    for (long index = 0; index < count; ++index) {
        const long number = in.Number(4);
        SubMessage* slot = number >= 0 ? pstGetSubMessage(static_cast<unsigned>(number)) : nullptr;
        if (!slot) {
            Error(104, {std::to_string(index), std::to_string(count)});
            throw CMessageError("Unable to find Sub Message!");
        }
        const long data_length = in.Number(6);
        const auto left = static_cast<unsigned long>(in.end - in.at);
        if (data_length < 0 || static_cast<unsigned long>(data_length) > left ||
            !SetSlot(*slot, in.at, static_cast<unsigned long>(data_length))) {
            Error(104, {std::to_string(index), std::to_string(count)});
            throw CMessageError("Corrupt data!");
        }
        in.at += data_length;
    }
    if (!bAreMandatoryFieldsThere()) throw CMessageError("Mandatory fields have to be filled");
}

void CMessage::vWrite(std::ostream& out) const {
    JwIPCMsgHeader::vWrite(out);
    vPutIntInStream(out, static_cast<int>(unGetNumUsedSubMsgs()), 4);
    for (const SubMessage& slot : slots_) {
        if (slot.ulDataLen == 0) continue;
        vPutIntInStream(out, static_cast<int>(slot.unNumber), 4);
        vPutLongInStream(out, static_cast<long>(slot.ulDataLen), 6);
        vPutFixedRawDataInStream(out, slot.pcData.get(), static_cast<int>(slot.ulDataLen));
    }
}

void CMessage::vRead(std::istream& in) {
    JwIPCMsgHeader::vRead(in);
    if (GetProtocol() != kMerchantService) {
        char text[64];
        std::snprintf(text, sizeof text, "Invalid Protocol Indicator: %d",
                      static_cast<int>(GetProtocol()));
        throw CMessageError(text);
    }
    const int count = nGetIntFromStream(in, 4);
    if (!initialised_ && !bInitialise(GetMessageA()))
        throw CMessageError("Unknown Message Indicator. Unable to initialise CMessage object!");
    for (int index = 0; index < count; ++index) {
        const int number = nGetIntFromStream(in, 4);
        SubMessage* slot = number >= 0 ? pstGetSubMessage(static_cast<unsigned>(number)) : nullptr;
        if (!slot) {
            Error(104, {std::to_string(index), std::to_string(count)});
            throw CMessageError("Unable to find Sub Message!");
        }
        const long data_length = lGetLongFromStream(in, 6);
        std::vector<char> data(static_cast<std::size_t>(std::max(data_length, 0L)));
        if (!data.empty()) in.read(data.data(), static_cast<std::streamsize>(data.size()));
        if (data_length < 0 || static_cast<std::size_t>(in.gcount()) < data.size() ||
            (data.empty() && data_length != 0) ||
            !SetSlot(*slot, data.data(), static_cast<unsigned long>(data.size()))) {
            Error(104, {std::to_string(index), std::to_string(count)});
            throw CMessageError("Corrupt data!");
        }
    }
    if (!bAreMandatoryFieldsThere())
        throw CMessageError("At least one Mandatory Sub Message was not filled in!");
}
