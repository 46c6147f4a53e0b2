#pragma once
// A trace sink for tests: keeps every text line it is given.
#include <cstdio>
#include <string>
#include <vector>

#include "frame/base.h"

class RecordingTrace : public CVKLTrace {
public:
    explicit RecordingTrace(unsigned mask = eTraceErrors) { SetTraceType(mask); }
    FILE* GetTraceFile() override { return nullptr; }
    TracePrint GetTracePrint() override { return nullptr; }
    EVKLErrorCode TraceData(unsigned char*, unsigned length) override {
        data.push_back(length);
        return eVKL_OK;
    }
    EVKLErrorCode TraceText(char* text) override {
        lines.emplace_back(text);
        return eVKL_OK;
    }
    EVKLErrorCode TraceMessage(unsigned char*, unsigned length, EProtocolName,
                               CVKLMessage::EVKLMessage type) override {
        messages.push_back(length * 100 + static_cast<unsigned>(type));
        return eVKL_OK;
    }
    bool Has(const std::string& line) const {
        for (const auto& l : lines) {
            if (l == line) return true;
        }
        return false;
    }

    bool HasPrefix(const std::string& prefix) const {
        for (const auto& l : lines) {
            if (l.rfind(prefix, 0) == 0) return true;
        }
        return false;
    }

    std::vector<std::string> lines;
    std::vector<unsigned> data;
    std::vector<unsigned> messages;
};
