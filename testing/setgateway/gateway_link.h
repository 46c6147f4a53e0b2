#pragma once
// The payment gateway's end of the merchant service's gateway connection: a 52 read with the
// SET message and acquirer BIN it carries, a 53 written with the gateway's answer; and the test
// PKI's gateway identity for the kit's gateway role.
#include <span>
#include <string>

#include "jw_talking_socket.h"
#include "setkit/gateway_role.h"

namespace setgateway {

// One frame from the merchant service: its type (52 for a SET message), the SET message of
// sub-message 1, the acquirer BIN of sub-message 10, and the frame's payload as read.
struct Request {
    unsigned type = 0;
    std::string set_message, bin, frame;
};

// JwTalkingSocket's read results: kReadDone with `request` filled, kReadTimeout, kReadError
// (also for a frame that is not a message).
int ReadRequest(JwTalkingSocket& socket, int timeout_seconds, Request& request);
// The answer as a 53 whose sub-message 1 is `set_message`; false when it could not be sent.
bool WriteAnswer(JwTalkingSocket& socket, std::span<const std::uint8_t> set_message);

// A PEM private key file as PKCS #8 DER; false when it holds none.
bool ReadPrivateKey(const std::string& path, std::vector<std::uint8_t>& der);

// The gateway of the test PKI in `pki_dir`: signs and opens with gateway.key (its certificate
// gateway.der, the Gateway CA above), trusts the PKI's CAs, answers merchant42x.der. False with
// `error` when a file is missing or unreadable.
bool LoadIdentity(const std::string& pki_dir, setkit::GatewayIdentity& identity,
                  std::string& error);

}  // namespace setgateway
