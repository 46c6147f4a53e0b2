#pragma once
// The CGI programs' request and response: one object reads a CGI/1.1 request (variables, query,
// form body, cookies, SET bodies) and writes the whole response when it is destroyed. Texts are
// byte strings; names compare without regard to case (ASCII letters).
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// A plain linked list of pairs; a value may be null (a name given without "=").
struct nvpstruct {
    char* name;
    char* value;
    nvpstruct* next;
};
// A new front node holding copies; the old list when a text is null or memory is short.
nvpstruct* AddToNVPList(nvpstruct* list, const char* name, const char* value);
// The first matching pair's value, or null (also for a pair without a value).
const char* GetValueFromNVP(const nvpstruct* list, const char* name);
void FreeNameValuePairs(nvpstruct* list);
// Form or query text ("a=1&b=x+y") decoded into a list in the text's order.
nvpstruct* ParseNVPText(const char* text, std::size_t length);

// A name-value list whose newest pair comes first.
class CNVP {
  public:
    CNVP() = default;
    CNVP(const CNVP& other) { CopyToSelf(other); }
    CNVP& operator=(const CNVP& other);
    virtual ~CNVP() { FreeNameValuePairs(); }

    // Both texts required; 1, or 0 when one is null or memory is short.
    int Add(const char* name, const char* value);
    const char* GetValue(const char* name) const;
    // Iteration from the newest pair; both outputs null past the last.
    void GetFirst(const char** name, const char** value);
    void GetNext(const char** name, const char** value);
    void FreeNameValuePairs();
    void CopyToSelf(const CNVP& other);

  private:
    struct Node {
        std::string name;
        std::string value;
        Node* next;
    };
    Node* head_ = nullptr;
    Node* cursor_ = nullptr;
};

enum EHTTPStatus { HTTP_OK = 200, HTTP_REDIRECT = 302, HTTP_AUTH_REQUIRED = 401, HTTP_ERROR = 500 };

// The CGI variables, in the order the request keeps them.
enum CgiVariable {
    kContentLength, kContentType, kServerSoftware, kGatewayInterface, kServerProtocol,
    kServerPort, kRequestMethod, kHttpAccept, kPathInfo, kPathTranslated, kScriptName,
    kQueryString, kRemoteHost, kRemoteAddr, kAuthType, kRemoteUser, kRemoteIdent, kServerName,
    kHttpUserAgent, kHttpCookie, kHttpReferer, kHttpSetPduType, kCgiVariableCount
};
extern const char* const kCgiVariableNames[kCgiVariableCount];

// The web-server interface: the request as read, the response as built.
class CWSINT {
  public:
    virtual ~CWSINT();
    // Sets the method kind, parses the cookies and the query string; 1.
    virtual int Init() = 0;
    virtual const char* LookUp(const char* name) = 0;
    const char* CLookUp(const char* name) const { return cookies_.GetValue(name); }
    virtual void WLookUp(CNVP& list, const char* prefix) = 0;
    // One of the variables but HTTP_SET_PDU_TYPE, or null when unset.
    const char* EnvLookUp(const char* name) const;
    virtual void Extract(CNVP& list) = 0;
    void Error();
    void AddHTTPCookie(const char* text);
    void AddHTTPHeader(const char* text);
    void SetCache(int flag) { noCache_ = flag; }
    void SetMIMEHeader(const char* type);
    void SetRedirect(const char* location);
    void SetAuthRequired(const char* realm);
    void SetResultCode(EHTTPStatus code) { result_ = code; }

    CWSINT& operator<<(const char* text);
    CWSINT& operator<<(char c);
    CWSINT& operator<<(int n);
    CWSINT& operator<<(unsigned n);
    CWSINT& operator<<(long n);
    CWSINT& operator<<(float f);
    void write(const void* bytes, std::size_t length);
    void BuildResponse(std::ostream& out) const;
    void ParseCookies();
    const char* QSLookUp(const char* name) const { return GetValueFromNVP(query_, name); }

    // 1 GET, 2 POST, 3 PUT, 4 HEAD, 0 other.
    int methodKind() const { return method_; }
    std::int32_t contentLength() const { return contentLength_; }
    const std::vector<std::uint8_t>& rawBody() const { return rawBody_; }

  protected:
    CWSINT() = default;
    const char* variable(CgiVariable v) const { return vars_[v] ? vars_[v]->c_str() : nullptr; }

    int method_ = 0;
    std::int32_t contentLength_ = 0;
    std::optional<std::string> vars_[kCgiVariableCount];
    std::vector<std::uint8_t> rawBody_;
    std::string mimeType_ = "text/html";
    int noCache_ = 0;
    EHTTPStatus result_ = HTTP_OK;
    std::string location_, realm_;
    std::ostringstream headers_, cookieLines_, body_;
    std::vector<std::uint8_t> binaryBody_;
    bool hasBinary_ = false;
    CNVP cookies_;
    nvpstruct* query_ = nullptr;
};

// The request of a CGI program: its environment and standard input; the response goes to
// standard output when the object is destroyed.
class CCGILINK : public CWSINT {
  public:
    // The process's own environment, standard input and output.
    CCGILINK();
    // A given environment and streams; they must outlive the object.
    CCGILINK(const std::map<std::string, std::string>& environment, std::FILE* in,
             std::FILE* out);
    ~CCGILINK() override;

    // Reads the request; 1 on success, 0 on failure.
    int Init() override;
    const char* LookUp(const char* name) override;
    void WLookUp(CNVP& list, const char* prefix) override;
    void Extract(CNVP& list) override;

    // The largest form body read: the DWORD "MaxFormBody" under the product's root key, else
    // 1 MiB.
    static std::size_t MaxFormBody();

  private:
    bool readBody(std::size_t length, std::vector<std::uint8_t>& into);

    std::FILE* in_;
    std::FILE* out_;
    nvpstruct* form_ = nullptr;
    CNVP unused_;
};

// Clears the buffer; a null path, or one longer than size minus 2, gives size 0; otherwise the
// path with a final "/" and its length in size.
void NormalizePath(const char* path, char* buffer, std::size_t* size);
// Drops every carriage return and turns every line feed into a terminator, in place.
void ReplaceCRLFWithNull(char* text);
// 0 granted; 1 no user on a server that authenticates as the process; 2 no user elsewhere;
// 3 another user, or the process account unknown.
int CheckAccess(const CWSINT& request, const char* user);
