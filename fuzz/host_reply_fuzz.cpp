// A host's reply as the line delivers it, classified and framed on an initialised sample
// installation. Input: the processor letter, a byte of flags (1 a check, 2 the setup field,
// 4 an entry of kind C, 8 and 16 the line protocol), the record's code up to the first line
// feed, then the reply.
#include "harness.h"
#include "hostmsg/classify.h"
#include "hostmsg/framing.h"
#include "runtime/engine_globals.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zov;
    if (size < 2) return 0;
    fuzz::Engine engine;
    if (engine.request("\"I1\"") != 0) return 0;
    auto& g = G();
    const char processor = static_cast<char>(data[0]);
    const std::uint8_t flags = data[1];
    std::string_view rest = fuzz::Text(data + 2, size - 2);
    const std::size_t feed = rest.find('\n');
    const Str code(rest.substr(0, feed));
    const Str reply(feed == std::string_view::npos ? std::string_view() : rest.substr(feed + 1));

    fuzz::Engine::Run([&] {
        g.CurrentProcessorCode = static_cast<unsigned char>(processor);
        g.WorkString = code;
        g.ExtensionValue3 = reply;
        g.ExtensionValue3Length = static_cast<std::int32_t>(reply.size());
        g.FormKindG = (flags & 1) ? -1 : 0;
        std::int32_t result = -2;
        ClassifyHostResponse(result);
        std::int32_t kind = 1;
        CheckSpecialReply(kind);
        Str text = reply;
        AvsResultText(text);
    });
    fuzz::Engine::Run([&] {
        static const char* const protocols[] = {"", "XO", "NU", "AS"};
        FrameContext ctx;
        ctx.processor = processor;
        ctx.foodOrBar = (flags & 2) != 0;
        ctx.entryKindC = (flags & 4) != 0;
        ctx.lineProtocol = protocols[(flags >> 3) & 3];
        Str message = reply;
        auto length = static_cast<std::int32_t>(reply.size());
        FrameMessage(message, length, ctx);
        message = reply;
        FrameMessageEtb(message, length, ctx);
        TranslatedFrame(reply);
    });
    return 0;
}
