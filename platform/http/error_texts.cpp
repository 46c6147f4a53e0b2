// The descriptions of the Internet client's error numbers, one table for every client line.
#include <map>

#include "http/http.h"

namespace http {

namespace {
const std::map<std::uint32_t, const char*>& Texts() {
    static const std::map<std::uint32_t, const char*> texts = {
        {12001, "No more handles could be generated at this time."},
        {12002, "The request has timed out."},
        {12003, "An extended error was returned from the server."},
        {12004, "An internal error has occurred."},
        {12005, "The URL is invalid."},
        {12006, "The URL scheme could not be recognized, or is not supported."},
        {12007, "The server name could not be resolved."},
        {12008, "The requested protocol could not be located."},
        {12009, "The request specified an invalid option value."},
        {12010,
         "The length of an option in the request is incorrect for the type of option "
         "specified."},
        {12011, "The request option cannot be set, only queried."},
        {12012, "The Win32 Internet function support is being shut down or unloaded."},
        {12013,
         "The request to connect and log on to a server could not be completed because the "
         "supplied user name is incorrect."},
        {12014,
         "The request to connect and log on to a server could not be completed because the "
         "supplied password is incorrect."},
        {12015, "The request to connect and log on to a server failed."},
        {12016, "The requested operation is invalid."},
        {12018, "The type of handle supplied is incorrect for this operation."},
        {12019,
         "The requested operation cannot be carried out because the handle supplied is not "
         "in the correct state."},
        {12020, "The request cannot be made via a proxy."},
        {12021, "A required registry value could not be located."},
        {12022,
         "A required registry value was located but is an incorrect type or has an invalid "
         "value."},
        {12023, "Direct network access cannot be made at this time."},
        {12024,
         "An asynchronous request could not be made because a zero context value was "
         "supplied."},
        {12025,
         "An asynchronous request could not be made because a callback function has not "
         "been set."},
        {12026,
         "The required operation could not be completed because one or more requests are "
         "pending."},
        {12027, "The format of the request is invalid."},
        {12028, "The requested item could not be located."},
        {12029, "The attempt to connect to the server failed."},
        {12031, "The connection with the server has been reset."},
        {12032, "The Win32 Internet function needs to redo the request."},
        {12033, "ERROR_INTERNET_INVALID_PROXY_REQUEST"},
        {12034, "ERROR_INTERNET_NEED_UI"},
        {12036, "The request failed because the handle already exists."},
        {12037, "ERROR_INTERNET_SEC_CERT_DATE_INVALID"},
        {12038,
         "The certificate returned by an SSL/PCT server is invalid because of a mismatched "
         "server name. The server name that was given by the caller does not match the "
         "common name inside the certificate."},
        {12039, "ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR"},
        {12040, "ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR"},
        {12041,
         "The content is not entirely secure. Some of the content being viewed may have "
         "come from unsecured servers."},
        {12042, "ERROR_INTERNET_CHG_POST_IS_NON_SECURE"},
        {12043, "ERROR_INTERNET_POST_IS_NON_SECURE"},
        {12044, "ERROR_INTERNET_CLIENT_AUTH_CERT_NEEDED"},
        {12045, "ERROR_INTERNET_INVALID_CA"},
        {12046, "Client authorization is not set up on this computer."},
        {12047, "ERROR_INTERNET_ASYNC_THREAD_FAILED"},
        {12048, "ERROR_INTERNET_REDIRECT_SCHEME_CHANGE"},
        {12150, "The requested header could not be located."},
        {12151, "The server did not return any headers."},
        {12152, "The server response could not be parsed."},
        {12153, "The supplied header is invalid."},
        {12154, "ERROR_HTTP_INVALID_QUERY_REQUEST"},
        {12155, "The header could not be added because it already exists."},
        {12156, "ERROR_HTTP_REDIRECT_FAILED"},
        {12157, "Unable to establish a secure channel session."},
        {12158, "ERROR_INTERNET_UNABLE_TO_CACHE_FILE"},
        {12159, "ERROR_INTERNET_TCPIP_NOT_INSTALLED"},
        {12160, "ERROR_HTTP_NOT_REDIRECTED"},
    };
    return texts;
}
}  // namespace

std::string ErrorText(std::uint32_t error) {
    const auto it = Texts().find(error);
    return it == Texts().end() ? std::string() : std::string(it->second);
}

}  // namespace http
