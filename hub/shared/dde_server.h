#pragma once
// The DDE service "Orlenta" of both programs: the connect check, the System topic and the
// dispatch of the work topics, whose handling each program's build supplies. Runs on the user
// interface thread, inside the DDE library's callback.
#include <cstdint>
#include <string>

#include "dde/dde.h"

namespace orlen {

inline constexpr char kDdeServiceName[] = "Orlenta";

// One request's answer: no data, a text (sent with its terminating zero), or the conversation
// blocked until the build enables it again.
struct DdeAnswer {
    enum Kind { kNoData, kText, kBlock } kind = kNoData;
    std::string text;

    static DdeAnswer None() { return {}; }
    static DdeAnswer Text(std::string text) { return {kText, std::move(text)}; }
    static DdeAnswer Block() { return {kBlock, {}}; }
};

class CDdeServer {
  public:
    enum class Build { kClient, kHub };

    // Connects are served for this process's user and members of allowedGroup (none when
    // empty).
    CDdeServer(Build build, std::string allowedGroup);
    virtual ~CDdeServer();
    CDdeServer(const CDdeServer&) = delete;
    CDdeServer& operator=(const CDdeServer&) = delete;

    // The instance and the service name; false when either fails.
    bool Start();
    // Unregisters the name and ends the instance.
    void Stop();
    std::uint32_t Instance() const { return instance_; }
    Build Which() const { return build_; }

    dde::Hddedata DdeServerCallback(unsigned type, unsigned format, dde::Hconv conversation,
                                    dde::Hsz topic, dde::Hsz item, dde::Hddedata data,
                                    std::uintptr_t data1, std::uintptr_t data2);

    // No context, or flags 0, code page 1004 and security 0.
    static bool DdeAcceptsContext(const dde::ConvContext* context);
    static std::string HelpText(Build build);
    static std::string TopicsText(Build build);

  protected:
    // The work topics; `request` is the item text.
    virtual DdeAnswer GetBatches(dde::Hconv conversation, const std::string& request) = 0;
    virtual DdeAnswer GetBatch(dde::Hconv conversation, const std::string& request) = 0;
    virtual DdeAnswer AuthorizeTransaction(dde::Hconv conversation, const std::string& request) = 0;
    virtual DdeAnswer StoreTransaction(dde::Hconv, const std::string&) { return DdeAnswer::None(); }
    virtual DdeAnswer Settle(dde::Hconv conversation, const std::string& request) = 0;
    virtual void ConversationEnded(dde::Hconv) {}

  private:
    dde::Hddedata SystemItem(dde::Hsz item, unsigned format);
    dde::Hddedata TextHandle(const std::string& text, dde::Hsz item, unsigned format);
    bool Is(dde::Hsz handle, int name) const;

    Build build_;
    std::string allowedGroup_;
    std::uint32_t instance_ = 0;
    dde::Hsz service_ = 0;
    // Topic and System item names, made once.
    dde::Hsz names_[11] = {};
};

}  // namespace orlen
