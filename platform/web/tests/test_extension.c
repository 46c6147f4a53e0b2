/* A web extension for the host's tests, in C as a site's would be. The query picks what it
   does: "silent" answers nothing; "write" writes the query alone; "badheader" sends a header line
   without a colon; anything else answers 201 with its own Content-Length (which the host drops),
   a header naming the content type, and a body of the posted bytes read whole. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "web/extension.h"

int GetExtensionVersion(WebExtensionVersion* version) {
    version->version = 1;
    strcpy(version->description, "Test Extension");
    return 1;
}

int HttpExtensionProc(WebExtensionBlock* block) {
    unsigned long n;
    if (strcmp(block->query, "silent") == 0) return WEB_EXTENSION_ERROR;
    if (strcmp(block->query, "write") == 0) {
        n = (unsigned long)strlen(block->query);
        block->WriteClient(block, block->query, &n);
        return WEB_EXTENSION_DONE;
    }
    if (strcmp(block->query, "badheader") == 0) {
        static const char bad[] = "no colon here\r\n\r\n";
        block->SendHeaders(block, "200 OK", bad, (unsigned long)strlen(bad));
        return WEB_EXTENSION_DONE;
    }
    unsigned char* body = malloc(block->total_bytes + 1);
    if (!body) return WEB_EXTENSION_ERROR;
    memcpy(body, block->data, block->available);
    unsigned long have = block->available;
    while (have < block->total_bytes) {
        n = block->total_bytes - have;
        if (!block->ReadClient(block, body + have, &n) || n == 0) break;
        have += n;
    }
    char head[512];
    snprintf(head, sizeof head,
             "X-Type: %s\r\nX-Path: %s\r\nX-Ahead: %lu\r\nContent-Length: 1\r\n\r\n[",
             block->content_type, block->path_info, block->available);
    block->SendHeaders(block, "201 Made", head, (unsigned long)strlen(head));
    block->WriteClient(block, body, &have);
    n = 1;
    block->WriteClient(block, "]", &n);
    free(body);
    return WEB_EXTENSION_DONE;
}
