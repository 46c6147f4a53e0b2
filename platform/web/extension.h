#ifndef ZOV_WEB_EXTENSION_H
#define ZOV_WEB_EXTENSION_H
/* The block a web extension library is handed for one request, and the entries it exports.
   Plain C: site libraries that an extension hands the block on to may be written in anything.

   An extension library exports
     int GetExtensionVersion(WebExtensionVersion* version);  nonzero when it can serve
     int HttpExtensionProc(WebExtensionBlock* block);        WEB_EXTENSION_DONE or _ERROR
   and may be called on several threads at once, one request per thread. */

#ifdef __cplusplus
extern "C" {
#endif

typedef struct WebExtensionBlock WebExtensionBlock;

/* Each returns nonzero on success. */
/* Appends *length bytes to the response. */
typedef int (*WebWriteClient)(WebExtensionBlock* block, const void* bytes, unsigned long* length);
/* Reads up to *length more bytes of the posted body past what data holds; *length becomes the
   count read, 0 at its end. */
typedef int (*WebReadClient)(WebExtensionBlock* block, void* buffer, unsigned long* length);
/* Starts the response: status ("200 OK"; null for 200) and the header block, header lines
   ending in an empty line. Bytes after the empty line are the start of the body. The host
   frames the body itself: a Content-Length or Content-Transfer-Encoding line is left out. */
typedef int (*WebSendHeaders)(WebExtensionBlock* block, const char* status, const char* headers,
                              unsigned long length);

struct WebExtensionBlock {
    unsigned long size; /* sizeof(WebExtensionBlock) */
    void* host;         /* the host's own, for the three calls below */
    const char* method;
    const char* query;         /* the text after "?", "" when none */
    const char* path_info;     /* the URL past the extension's path */
    const char* content_type;  /* "" when the request has none */
    unsigned long total_bytes; /* the posted body's length */
    unsigned long available;   /* how much of it data holds */
    const unsigned char* data;
    WebWriteClient WriteClient;
    WebReadClient ReadClient;
    WebSendHeaders SendHeaders;
};

enum { WEB_EXTENSION_DONE = 1, WEB_EXTENSION_ERROR = 4 };

typedef struct WebExtensionVersion {
    unsigned long version;
    char description[256];
} WebExtensionVersion;

typedef int (*WebGetExtensionVersion)(WebExtensionVersion* version);
typedef int (*WebHttpExtensionProc)(WebExtensionBlock* block);

#ifdef __cplusplus
}
#endif

#endif
