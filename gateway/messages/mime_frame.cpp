#include "mime_frame.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "jw_talking_socket.h"

const char* const CONTROL_FIELD = "control=";
const char* const CLASS_FIELD = "class=";
const char* const DELAY_FIELD = "delay=";
const char* const MSGTAG_FIELD = "msg-tag=";
const char* const SET_PAYMENT_CONTENT_TYPE = "set-payment";
const char* const SET_PAYMENT_INITIATION_CONTENT_TYPE = "set-payment-initiation";
const char* const SET_TRANSPORT_CONTENT_TYPE = "set-transport";
const char* const MIME_BINARY_ENCODING = "binary";
const char* const MIME_7BIT_ENCODING = "7bit";
const char* const MIME_8BIT_ENCODING = "8bit";
const char* const MIME_BASE64_ENCODING = "base64";
const char* const MIME_Q_P_ENCODING = "quoted-printable";
const char* const CONTROL_CLOSE_TYPE = "close";
const char* const CONTROL_CLOSE_REPLY_TYPE = "close-reply";
const char* const CONTROL_STATUS_TYPE = "status";
const char* const CONTROL_ECHO_TYPE = "echo";
const char* const CONTROL_ECHO_REPLY_TYPE = "echo-reply";
const char* const CLASS_FAILED_TYPE = "failed";
const char* const CLASS_RETRY_TYPE = "retry";
const char* const CLASS_INFO_TYPE = "info";
const char* const CLASS_CLOSING_TYPE = "closing";
const char* const CONTENT_TYPE_ARRAY[] = {"set-payment", "set-payment-initiation", "set-transport",
                                          nullptr};
const char* const CONTROL_ARRAY[] = {"close", "close-reply", "status", "echo", "echo-reply",
                                     nullptr};

namespace {

constexpr std::size_t kField = 50;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

enum Charset { kUsAscii, kLatin1, kNorwegian, kCp437, kCp850, kUnknown };

// ISO 8859-1 0xA0-0xFF to US-ASCII; 0x80-0x9F become blanks.
constexpr unsigned char kLatin1ToAscii[96] = {
    0x20, 0x21, 0x3F, 0x4C, 0x24, 0x59, 0x7C, 0x3F, 0x22, 0x63, 0x61, 0x22, 0x7E, 0x2D, 0x72, 0x3F,
    0x2A, 0x3F, 0x32, 0x33, 0x27, 0x75, 0x3F, 0x2A, 0x2C, 0x31, 0x6F, 0x22, 0x3F, 0x3F, 0x3F, 0x3F,
    0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x43, 0x45, 0x45, 0x45, 0x45, 0x49, 0x49, 0x49, 0x49,
    0x44, 0x4E, 0x4F, 0x4F, 0x4F, 0x4F, 0x4F, 0x78, 0x4F, 0x55, 0x55, 0x55, 0x55, 0x59, 0x3F, 0x3F,
    0x61, 0x61, 0x61, 0x61, 0x61, 0x61, 0x61, 0x63, 0x65, 0x65, 0x65, 0x65, 0x69, 0x69, 0x69, 0x69,
    0x64, 0x6E, 0x6F, 0x6F, 0x6F, 0x6F, 0x6F, 0x2F, 0x6F, 0x75, 0x75, 0x75, 0x75, 0x79, 0x3F, 0x79};

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool SameText(const std::string& a, const char* b) { return Lower(a) == Lower(b); }

std::string Cut(const char* text, std::size_t most) {
    if (!text) return {};
    std::string value(text);
    if (value.size() > most) value.resize(most);
    return value;
}

// Cut at the first of `stops`, then to `most` characters.
std::string CutAt(std::string text, const char* stops, std::size_t most) {
    const auto at = text.find_first_of(stops);
    if (at != std::string::npos) text.resize(at);
    if (text.size() > most) text.resize(most);
    return text;
}

std::string SkipBlanks(const std::string& text, std::size_t from) {
    while (from < text.size() && (text[from] == ' ' || text[from] == '\t')) ++from;
    return text.substr(std::min(from, text.size()));
}

// The value after `name` up to ';', CR, LF or the end, at most 50 characters; empty when absent.
bool GetString(const std::string& text, const char* name, std::string& value) {
    const auto at = text.find(name);
    if (at == std::string::npos) return false;
    value = CutAt(text.substr(at + std::strlen(name)), ";\r\n", kField);
    return true;
}

char ToAscii(unsigned char c, int charset) {
    if (charset == kNorwegian) {
        // The national letters of ISO 646-NO, through ISO 8859-1.
        switch (c) {
            case '[': return 'A';
            case '\\': return 'O';
            case ']': return 'A';
            case '{': return 'a';
            case '|': return 'o';
            case '}': return 'a';
            default: break;
        }
    }
    // Without a national set named, the bytes are the sender's data (a SET message in base64)
    // and stay as they came.
    if (c < 0x80 || charset == kUsAscii) return static_cast<char>(c);
    if (charset != kLatin1) return '?';
    if (c < 0xA0) return ' ';
    return static_cast<char>(kLatin1ToAscii[c - 0xA0]);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

CMimeFramerObj::CMimeFramerObj(const char* bytes, unsigned long length) {
    bSetMIMEMessage(bytes, length);
}

void CMimeFramerObj::vResetDataMembers() {
    content_type_.clear();
    msg_tag_.clear();
    control_.clear();
    class_.clear();
    delay_.clear();
    content_length_text_.clear();
    content_length_ = 0;
    encoding_text_.clear();
    encoding_ = kNone;
    url_.clear();
    header_.clear();
    response_desc_.clear();
    response_code_ = -1;
    mode_ = kMime;
    last_error_.clear();
    charset_ = kUsAscii;
}

void CMimeFramerObj::vSetErrorText(const std::string& text) { last_error_ = Cut(text.c_str(), 200); }

bool CMimeFramerObj::bCheckCTE(const std::string& text) {
    int code = kNone;
    if (SameText(text, MIME_BINARY_ENCODING))
        code = kBinary;
    else if (SameText(text, MIME_7BIT_ENCODING) || SameText(text, MIME_8BIT_ENCODING))
        code = k7Bit;
    else if (SameText(text, MIME_BASE64_ENCODING))
        code = kBase64;
    else if (SameText(text, MIME_Q_P_ENCODING))
        code = kQuotedPrintable;
    if (code == kNone) {
        vSetErrorText("Unknown Content-transfer-encoding [" + text + "]\n");
        return false;
    }
    encoding_text_ = Cut(text.c_str(), kField);
    encoding_ = code;
    return true;
}

bool CMimeFramerObj::bSetContentTransferEncoding(const char* text) {
    return bCheckCTE(CutAt(Cut(text, kField), "\n\r", kField));
}

bool CMimeFramerObj::bSetMessageBody(const char* bytes, unsigned long length) {
    try {
        body_.assign(bytes ? bytes : "", bytes ? length : 0);
    } catch (const std::bad_alloc&) {
        vSetErrorText("Out Of Memory! Cannot allocate [" + std::to_string(length + 1) +
                      "] bytes of data!");
        return false;
    }
    vSetContentLength(length);
    return true;
}

bool CMimeFramerObj::bSetMIMEMessage(const char* bytes, unsigned long length) {
    try {
        raw_.assign(bytes ? bytes : "", bytes ? length : 0);
    } catch (const std::bad_alloc&) {
        vSetErrorText("Out Of Memory! Cannot allocate [" + std::to_string(length + 1) +
                      "] bytes of data!");
        return false;
    }
    return true;
}

bool CMimeFramerObj::bSetMsgTag(const char* text) {
    std::string tag;
    for (const char* p = text ? text : ""; *p; ++p)
        if (*p != '"') tag += *p;
    msg_tag_ = Cut(tag.c_str(), kField);
    return true;
}

void CMimeFramerObj::vSetContentLength(const char* text) {
    content_length_text_ = CutAt(Cut(text, kField), "\n\r", kField);
    content_length_ = std::strtol(content_length_text_.c_str(), nullptr, 10);
    if (content_length_ < 0) content_length_ = 0;
}

void CMimeFramerObj::vSetContentLength(unsigned long length) {
    content_length_ = static_cast<long>(length);
    content_length_text_ = std::to_string(length);
}

void CMimeFramerObj::vSetURL(const char* text) {
    url_ = CutAt(Cut(text, 1 << 20), " \n\r", 200);
    mode_ = kHttpRequest;
}

void CMimeFramerObj::vSetHTTPResponseCode(const char* status) {
    const std::string text = status ? status : "";
    response_code_ = static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
    const auto blank = text.find(' ');
    response_desc_ =
        blank == std::string::npos ? std::string() : CutAt(SkipBlanks(text, blank + 1), "\n\r", 300);
    mode_ = kHttpResponse;
}

bool CMimeFramerObj::bSetControlType(const char* control) {
    for (const char* const* entry = CONTROL_ARRAY; *entry; ++entry) {
        if (control && SameText(control, *entry)) {
            control_ = *entry;
            return true;
        }
    }
    vSetErrorText(std::string("Invalid Control type [") + (control ? control : "") + "]");
    return false;
}

bool CMimeFramerObj::bSetContentType(const char* type) {
    for (const char* const* entry = CONTENT_TYPE_ARRAY; *entry; ++entry) {
        if (type && SameText(type, *entry)) {
            content_type_ = Cut(type, kField);
            return true;
        }
    }
    vSetErrorText(std::string("Invalid content type [") + (type ? type : "") + "]");
    return false;
}

bool CMimeFramerObj::bSetPayment(const char* type, const char* body, unsigned long length,
                                 const char* encoding, const char* msg_tag) {
    vResetDataMembers();
    bSetMsgTag(msg_tag);
    if (!bCheckCTE(encoding ? encoding : "")) return false;
    content_type_ = type;
    return bSetMessageBody(body, length);
}

bool CMimeFramerObj::bSetSETPaymentFields(const char* body, unsigned long length,
                                          const char* encoding, const char* msg_tag) {
    return bSetPayment(SET_PAYMENT_CONTENT_TYPE, body, length, encoding, msg_tag);
}

bool CMimeFramerObj::bSetSETPaymentInitiationFields(const char* body, unsigned long length,
                                                    const char* encoding, const char* msg_tag) {
    return bSetPayment(SET_PAYMENT_INITIATION_CONTENT_TYPE, body, length, encoding, msg_tag);
}

bool CMimeFramerObj::bSetSETPaymentHTTPReqFields(const char* body, unsigned long length,
                                                 const char* url, const char* encoding,
                                                 const char* msg_tag) {
    if (!bSetSETPaymentFields(body, length, encoding, msg_tag)) return false;
    vSetURL(url);
    return true;
}

bool CMimeFramerObj::bSetSETPaymentHTTPRespFields(const char* body, unsigned long length,
                                                  int code, const char* description,
                                                  const char* encoding, const char* msg_tag) {
    if (!bSetSETPaymentFields(body, length, encoding, msg_tag)) return false;
    response_code_ = code;
    response_desc_ = Cut(description, 300);
    mode_ = kHttpResponse;
    return true;
}

bool CMimeFramerObj::bSetSETTransportFields(const char* text, const char* control,
                                            const char* encoding, const char* msg_tag,
                                            const char* class_text, const char* delay) {
    vResetDataMembers();
    if (!bSetControlType(control)) return false;
    if (control_ == CONTROL_STATUS_TYPE && msg_tag == nullptr) {
        vSetErrorText("There must be a msg-tag field if the Control=status");
        return false;
    }
    class_ = Cut(class_text, kField);
    delay_ = Cut(delay, kField);
    bSetMsgTag(msg_tag);
    if (!bCheckCTE(encoding ? encoding : "")) return false;
    if (encoding_ == kBinary) {
        vSetErrorText("Binary Content-transfer-encoding is not allowed for Transport Layer messages!");
        return false;
    }
    content_type_ = SET_TRANSPORT_CONTENT_TYPE;
    const std::string body = text ? text : "";
    return bSetMessageBody(body.data(), static_cast<unsigned long>(body.size()));
}

void CMimeFramerObj::vMakePaymentMIMEHeader() {
    const std::string length = std::to_string(content_length_);
    if (mode_ == kHttpRequest) {
        header_ = "Content-Type: application/" + content_type_ + "\r\nContent-transfer-encoding: " +
                  encoding_text_ + "\r\nContent-Length: " + length + "\r\n\r\n";
        return;
    }
    std::string first = "MIME-version: 1.0";
    std::string tag;
    if (mode_ == kHttpResponse)
        first = "HTTP/1.0 " + std::to_string(response_code_) + " " + response_desc_;
    else if (!msg_tag_.empty())
        tag = std::string(";") + MSGTAG_FIELD + "\"" + msg_tag_ + "\"";
    header_ = first + "\r\nContent-Type: application/" + content_type_ + tag +
              "\r\nContent-transfer-encoding: " + encoding_text_ + "\r\nContent-Length: " + length +
              "\r\n\r\n";
}

void CMimeFramerObj::vMakeTransportMIMEHeader() {
    std::string parameters = std::string(CONTROL_FIELD) + control_;
    if (!class_.empty()) parameters += std::string(";") + CLASS_FIELD + class_;
    if (!delay_.empty()) parameters += std::string(";") + DELAY_FIELD + delay_;
    if (!msg_tag_.empty()) parameters += std::string(";") + MSGTAG_FIELD + "\"" + msg_tag_ + "\"";
    header_ = std::string("MIME-version: 1.0\r\nContent-Type: text/") + SET_TRANSPORT_CONTENT_TYPE +
              ";" + parameters + "\r\nContent-Length: " + std::to_string(content_length_) +
              "\r\nContent-transfer-encoding: " + encoding_text_ + "\r\n\r\n";
}

void CMimeFramerObj::vMakeMIMEHeader() {
    if (SameText(content_type_, SET_TRANSPORT_CONTENT_TYPE))
        vMakeTransportMIMEHeader();
    else
        vMakePaymentMIMEHeader();
}

std::string CMimeFramerObj::Base64Encode(const std::string& bytes) {
    // 57 bytes make one line of 76 characters and its line feed.
    const std::size_t lines = (bytes.size() + 56) / 57;
    std::string out(lines * 77 + 1, '\0');
    char* to = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t whole = bytes.size() / 3 * 3;
    std::size_t column = 0;
    for (std::size_t i = 0; i < whole; i += 3) {
        const unsigned group = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        to[0] = kAlphabet[(group >> 18) & 63];
        to[1] = kAlphabet[(group >> 12) & 63];
        to[2] = kAlphabet[(group >> 6) & 63];
        to[3] = kAlphabet[group & 63];
        to += 4;
        if ((column += 4) == 76) {
            *to++ = '\n';
            column = 0;
        }
    }
    if (const std::size_t left = bytes.size() - whole; left > 0) {
        const unsigned group = (p[whole] << 16) | (left == 2 ? p[whole + 1] << 8 : 0);
        to[0] = kAlphabet[(group >> 18) & 63];
        to[1] = kAlphabet[(group >> 12) & 63];
        to[2] = left == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        to[3] = '=';
        to += 4;
        column += 4;
    }
    if (column != 0 || to == out.data()) *to++ = '\n';
    out.resize(static_cast<std::size_t>(to - out.data()));
    return out;
}

std::string CMimeFramerObj::QuotedPrintableEncode(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // At most three characters a byte, with room for the soft line breaks.
    std::string out(bytes.size() * 4 + 8, '\0');
    char* to = out.data();
    std::size_t column = 0;
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            *to++ = '\n';
            column = 0;
            continue;
        }
        const bool blank = c == ' ' || c == '\t';
        const bool plain = (c >= 33 && c <= 60) || (c >= 62 && c <= 126) || blank;
        if (column > 74 || (column > 72 && !plain)) {
            *to++ = '=';
            *to++ = '\n';
            column = 0;
        }
        if (plain) {
            *to++ = static_cast<char>(c);
            ++column;
        } else {
            to[0] = '=';
            to[1] = kHex[c >> 4];
            to[2] = kHex[c & 15];
            to += 3;
            column += 3;
        }
        if (blank && (i + 1 == size || bytes[i + 1] == '\n' || bytes[i + 1] == '\r')) {
            *to++ = '=';
            *to++ = '\n';
            column = 0;
        }
    }
    out.resize(static_cast<std::size_t>(to - out.data()));
    return out;
}

std::string CMimeFramerObj::Base64Decode(const std::string& text) {
    std::string out;
    out.reserve(text.size() / 4 * 3 + 3);
    unsigned group = 0;
    int count = 0;
    for (const char c : text) {
        if (c == '=') break;
        const char* at = c ? std::strchr(kAlphabet, c) : nullptr;
        if (!at) continue;
        group = (group << 6) | static_cast<unsigned>(at - kAlphabet);
        if (++count == 4) {
            out += static_cast<char>((group >> 16) & 0xFF);
            out += static_cast<char>((group >> 8) & 0xFF);
            out += static_cast<char>(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    if (count == 2) {
        out += static_cast<char>((group >> 4) & 0xFF);
    } else if (count == 3) {
        out += static_cast<char>((group >> 10) & 0xFF);
        out += static_cast<char>((group >> 2) & 0xFF);
    }
    return out;
}

std::string CMimeFramerObj::QuotedPrintableDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '=') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        } else if (i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
            i += 2;
        } else if (i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += '=';
        }
    }
    return out;
}

bool CMimeFramerObj::bMimeEncode() {
    std::string encoded;
    try {
        switch (encoding_) {
            case kBinary: encoded = body_; break;
            case k7Bit: encoded = body_.substr(0, std::strlen(body_.c_str())); break;
            case kQuotedPrintable: encoded = QuotedPrintableEncode(body_); break;
            case kBase64: encoded = Base64Encode(body_); break;
            default:
                vSetErrorText("Unknown Content-transfer-encoding [" + encoding_text_ + "]\n");
                return false;
        }
        vSetContentLength(static_cast<unsigned long>(encoded.size()));
        vMakeMIMEHeader();
        raw_ = header_ + encoded;
    } catch (const std::bad_alloc&) {
        vSetErrorText("Out Of Memory! Cannot allocate [" + std::to_string(body_.size()) +
                      "] bytes of data!");
        return false;
    }
    return true;
}

bool CMimeFramerObj::bGetContentTypeFieldsFromString(const std::string& text) {
    const std::string lower = Lower(text);
    if (lower.rfind(SET_TRANSPORT_CONTENT_TYPE, 0) == 0) {
        content_type_ = SET_TRANSPORT_CONTENT_TYPE;
        if (!encoding_given_) bCheckCTE(MIME_BINARY_ENCODING);
        std::string control;
        if (!GetString(text, CONTROL_FIELD, control)) {
            vSetErrorText("Control Field not found in the Content-type string!");
            return false;
        }
        control_ = control;
    } else if (lower.rfind(SET_PAYMENT_INITIATION_CONTENT_TYPE, 0) == 0) {
        content_type_ = SET_PAYMENT_INITIATION_CONTENT_TYPE;
        if (!encoding_given_) bCheckCTE(MIME_7BIT_ENCODING);
    } else if (lower.rfind(SET_PAYMENT_CONTENT_TYPE, 0) == 0) {
        content_type_ = SET_PAYMENT_CONTENT_TYPE;
        if (!encoding_given_) bCheckCTE(MIME_7BIT_ENCODING);
    } else {
        vSetErrorText("Unknown Content Type [" + CutAt(text, "\r\n", 100) + "]");
        return false;
    }
    std::string value;
    const bool tagged = GetString(text, MSGTAG_FIELD, value);
    if (tagged) bSetMsgTag(value.c_str());
    if (GetString(text, DELAY_FIELD, value)) delay_ = value;
    if (GetString(text, CLASS_FIELD, value)) class_ = value;
    if (SameText(control_, CONTROL_STATUS_TYPE) && (!tagged || msg_tag_.empty())) {
        vSetErrorText("The Msg-Tag field must be in the Content Type if the Control = status");
        content_type_.clear();
        return false;
    }
    return true;
}

void CMimeFramerObj::vInterpretHeaderLine(std::string line) {
    if (line.empty()) return;
    const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(line[0])));
    if (first != 'c' && first != 'm') return;
    line = Lower(line);
    auto after = [&](const char* name) { return SkipBlanks(line, std::strlen(name)); };
    if (line.rfind("content-length:", 0) == 0) {
        vSetContentLength(after("content-length:").c_str());
    } else if (line.rfind("content-transfer-encoding:", 0) == 0) {
        // A peer may put this line before the content type, whose default must not replace it.
        encoding_given_ = true;
        bSetContentTransferEncoding(after("content-transfer-encoding:").c_str());
    } else if (line.rfind("content-type:", 0) == 0) {
        const std::string value = after("content-type:");
        std::string charset;
        if (GetString(value, "charset=", charset)) {
            charset = CutAt(charset, " \t\"", kField);
            const char* const names[] = {"us-ascii", "iso-8859-1", "x-iso-ir-60", "x-ibm-cp-437",
                                         "x-ibm-cp-850"};
            charset_ = kUnknown;
            for (int i = 0; i < 5; ++i)
                if (charset == names[i]) charset_ = i;
        }
        const auto slash = value.find('/');
        if (slash != std::string::npos) bGetContentTypeFieldsFromString(value.substr(slash + 1));
    }
}

bool CMimeFramerObj::bMimeDecode() {
    vResetDataMembers();
    encoding_given_ = false;
    // The text as a C string: nothing past a NUL is part of the header.
    const std::string text = raw_;
    std::size_t at = 0;
    bool found_end = false;
    bool length_given = false;
    while (at < text.size()) {
        auto end = text.find('\n', at);
        const std::size_t stop = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(at, stop - at);
        at = stop;
        if (line == "\n" || line == "\r\n") {
            found_end = true;
            break;
        }
        if (line.find('\0') != std::string::npos) break;
        for (std::size_t piece = 0; piece < line.size(); piece += 127) {
            const std::string part = line.substr(piece, 127);
            if (Lower(part).rfind("content-length:", 0) == 0) length_given = true;
            vInterpretHeaderLine(part);
        }
    }
    if (content_type_.empty()) return false;
    const std::string rest = found_end ? text.substr(at) : std::string();
    std::string body;
    if (encoding_ == kBinary) {
        body = rest.substr(0, std::min<std::size_t>(rest.size(), content_length_));
    } else {
        if (encoding_ == kQuotedPrintable)
            body = QuotedPrintableDecode(rest);
        else if (encoding_ == kBase64)
            body = Base64Decode(rest);
        else
            body = rest;
        if (length_given && encoding_ != kBase64 &&
            body.size() > static_cast<std::size_t>(content_length_))
            body.resize(static_cast<std::size_t>(content_length_));
        for (char& c : body) c = ToAscii(static_cast<unsigned char>(c), charset_);
    }
    body_ = std::move(body);
    return true;
}

int CMimeFramerObj::nReadMimeMsgFromSocket(JwTalkingSocket& socket, int timeout_seconds,
                                           std::string* carry) {
    raw_.clear();
    std::string received;
    if (carry) received.swap(*carry);
    auto receive = [&]() {
        std::vector<unsigned char> buffer(30000);
        unsigned long got = 0;
        const int result = socket.nReadNBytes(buffer.data(), buffer.size(), &got, timeout_seconds, 0);
        if (result == JwTalkingSocket::kReadDone)
            received.append(reinterpret_cast<const char*>(buffer.data()), got);
        return result;
    };
    // The first empty line, in either line end: what follows may be another message's.
    auto header_end = [](const std::string& text) -> std::size_t {
        const auto lf = text.find("\n\n");
        const auto crlf = text.find("\r\n\r\n");
        if (crlf != std::string::npos && (lf == std::string::npos || crlf + 2 < lf + 2))
            return crlf + 4;
        return lf == std::string::npos ? std::string::npos : lf + 2;
    };
    if (received.empty() || (header_end(received) == std::string::npos && received.size() < 30000)) {
        if (const int result = receive(); result != JwTalkingSocket::kReadDone) return result;
    }
    const std::string head = Lower(received.substr(0, 500)) + received.substr(std::min<std::size_t>(500, received.size()));
    if (head.find("mime-version") == std::string::npos) return JwTalkingSocket::kReadError;
    const auto length_at = head.find("content-length");
    if (length_at == std::string::npos) {
        raw_ = received;
        return JwTalkingSocket::kReadDone;
    }
    const auto digit = head.find_first_of("0123456789", length_at);
    if (digit == std::string::npos) return JwTalkingSocket::kReadError;
    std::size_t digits_end = digit;
    while (digits_end < head.size() && digits_end - digit < 9 &&
           std::isdigit(static_cast<unsigned char>(head[digits_end])))
        ++digits_end;
    const unsigned long length = std::strtoul(head.substr(digit, digits_end - digit).c_str(), nullptr, 10);
    const std::size_t header_length = header_end(head);
    if (header_length == std::string::npos) return JwTalkingSocket::kReadError;
    if (header_length + length > kMaxMessage) return JwTalkingSocket::kReadError;
    const std::size_t total = header_length + length;
    if (received.size() >= total) {
        raw_ = received.substr(0, total);
        // What came after it is the next message's start, for a caller that keeps it.
        if (carry) *carry = received.substr(total);
        return JwTalkingSocket::kReadDone;
    }
    std::vector<unsigned char> rest(total - received.size());
    unsigned long more = 0;
    const int result = socket.nReadNBytes(rest.data(), rest.size(), &more, timeout_seconds, 1);
    if (result != JwTalkingSocket::kReadDone) return result;
    raw_ = received + std::string(reinterpret_cast<const char*>(rest.data()), more);
    return JwTalkingSocket::kReadDone;
}

bool CMimeFramerObj::bWriteMimeMsgToSocket(JwTalkingSocket& socket) {
    return socket.bWrite(raw_.data(), static_cast<unsigned long>(raw_.size()));
}
