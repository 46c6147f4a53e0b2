#include "acq_serv_if.h"

#include <new>
#include <sstream>

#include "jw_log.h"

AcqServIPCMsg::AcqServIPCMsg(JwLog* log, const std::uint8_t* set_message, unsigned length)
    : JwIPCMsgHeader(kPaymentService, 0), log_(log) {
    bSetSETMsg(set_message, length);
}

AcqServIPCMsg::AcqServIPCMsg(const JwIPCMsgHeader& header, JwLog* log,
                             const std::uint8_t* set_message, unsigned length)
    : JwIPCMsgHeader(header), log_(log) {
    bSetSETMsg(set_message, length);
}

bool AcqServIPCMsg::bSetSETMsg(const std::uint8_t* bytes, unsigned length) {
    try {
        if (bytes == nullptr || length == 0)
            set_.clear();
        else
            set_.assign(reinterpret_cast<const char*>(bytes), length);
        return true;
    } catch (const std::bad_alloc&) {
        if (log_) log_->eBarf(__FILE__, __LINE__, 100, "Memory allocation error");
        return false;
    }
}

void AcqServIPCMsg::vWrite(std::ostream& out) const {
    JwIPCMsgHeader::vWrite(out);
    vPutVarRawDataInStream(out, nullptr, 0);
    vPutLongInStream(out, static_cast<long>(set_.size()), 8);
    vPutFixedRawDataInStream(out, set_.data(), static_cast<int>(set_.size()));
}

void AcqServIPCMsg::vRead(std::istream& in) {
    set_.clear();
    try {
        const int raw = nGetIntFromStream(in, 4);
        // A field longer than a reader keeps is passed over whole, so the fields after it
        // still read right.
        if (raw > 0) in.ignore(raw);
        const long length = lGetLongFromStream(in, 8);
        if (length <= 0 || !in) return;
        const auto here = in.tellg();
        in.seekg(0, std::ios::end);
        const auto end = in.tellg();
        in.seekg(here);
        if (here < 0 || end < 0 || end - here < length) return;
        set_.resize(static_cast<std::size_t>(length));
        in.read(set_.data(), length);
        set_.resize(static_cast<std::size_t>(in.gcount()));
    } catch (const std::bad_alloc&) {
        set_.clear();
        if (log_) log_->eBarf(__FILE__, __LINE__, 1, "No SET message to read");
    }
}

std::string AcqServIPCMsg::Text() const {
    std::ostringstream out;
    vWrite(out);
    return out.str();
}

AcqServPayload ReadAcqServPayload(const std::string& payload, JwLog* log) {
    std::istringstream in(payload);
    JwIPCMsgHeader header;
    header.vRead(in);
    AcqServPayload read;
    read.protocol = static_cast<int>(header.GetProtocol());
    read.type = header.GetMessageA();
    if (header.GetProtocol() != JwIPCMsgHeader::kPaymentService) {
        read.result = AcqServPayload::kWrongProtocol;
    } else if (read.type != 0) {
        read.result = AcqServPayload::kWrongType;
    } else {
        AcqServIPCMsg message(header, log, nullptr, 0);
        message.vRead(in);
        read.set = message.SetMessage();
    }
    return read;
}
