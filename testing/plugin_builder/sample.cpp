#include "plugin_builder/sample.h"

#include "plugin_builder/plugin_builder.h"

namespace orlen::builder {

namespace {

// Transaction items.
constexpr int kAccount = 0x0801, kExpiry = 0x0802, kTotal = 0x0803, kApproval = 0x0804,
              kStatus = 0x080B, kResponse = 0x0811;
constexpr int kApproved = 1, kDeclined = 2;
constexpr int kDigitsOnly = 0x08;
constexpr char kFs = '\x1C';

}  // namespace

std::string SamplePlugin() {
    AgencyEntry north;
    north.range_list = kSampleAgency;
    north.auth_script = kSampleAuthScript;
    north.error_limit = 2;
    north.block_check = true;

    IssuerRecord visa;
    visa.card_type = 1;
    visa.check_rule = 1;
    visa.min_length = 13;
    visa.max_length = 16;
    visa.id = 1;
    IssuerRecord other;
    other.id = 5;

    // Labels: 1 send, 2 answer received, 3 approved.
    Script auth;
    auth.MakePacket(kSampleRequestTemplate)
        .Tag(1)
        .SendPacket()
        .ReceivePacket(kSampleReceiveTicks, 2)
        .Goto(1)
        .Tag(2)
        .ParsePacket(kSampleAnswerTemplate)
        .StringIf(3, kResponse, kEqual, "APPROVED")
        .SetNumeric(kStatus, kDeclined)
        .Exit()
        .Tag(3)
        .SetNumeric(kStatus, kApproved)
        .Exit();

    PackTemplate request;
    request.Literal("\x02")
        .Text(kAccount)
        .Literal({&kFs, 1})
        .Text(kExpiry)
        .Literal({&kFs, 1})
        .Text(kTotal, 0, kDigitsOnly)
        .Literal("\x03")
        .End();

    ParseTemplate answer;
    answer.Field(kResponse, kFs).Field(kApproval, kFs).End();

    PluginFile file;
    file.Add("AgcY", kSampleAgency, "North", north.bytes())
        .Add("Rang", kSampleAgency, "North cards", RangeList({{kSampleAgency, 1, "4", "4"}}))
        .Add("Issu", 1, "Visa", visa.bytes())
        .Add("Issu", 5, "Other", other.bytes())
        .Add("ScrP", kSampleAuthScript, "Authorize", auth.bytes())
        .Add("PacK", kSampleRequestTemplate, "Request", request.bytes())
        .Add("PpcK", kSampleAnswerTemplate, "Answer", answer.bytes());
    return file.bytes();
}

}  // namespace orlen::builder
