#include "frame/base.h"

#include <cstdarg>
#include <cstring>
#include <string>

void CVKLMessage::SetMessageVersion(const char* text) {
    std::memset(m_szVersion, 0, sizeof m_szVersion);
    if (text != nullptr) std::strncpy(m_szVersion, text, sizeof m_szVersion - 1);
}

EVKLErrorCode CVKLMessage::GetPacket(unsigned char** bytes, unsigned, unsigned* length) {
    if (bytes != nullptr) *bytes = nullptr;
    if (length != nullptr) *length = 0;
    return eVKL_OK;
}

EVKLErrorCode CVKLTrace::SetTraceType(unsigned mask) {
    if ((mask & (eTraceErrors | eTraceCaller | eTraceASN1)) == 0) return eVKL_AlgorithmNotSupported;
    m_uType = mask;
    return eVKL_OK;
}

void VKLTraceError(CVKLTrace* trace, const char* text) {
    if (trace == nullptr || trace->IsTraceType(CVKLTrace::eTraceErrors) == 0) return;
    std::string line = text;
    trace->TraceText(line.data());
}

void VKLTraceErrorf(CVKLTrace* trace, const char* format, ...) {
    if (trace == nullptr || trace->IsTraceType(CVKLTrace::eTraceErrors) == 0) return;
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    trace->TraceText(line);
}
