/* A site library for the request-forwarding extension's tests. Each hook appends its name to the
   file named by ZOV_TEST_SITE_LOG; convert wraps the request in <> and the answer in {} in
   buffers of its own, which finish frees, and refuses data that starts with "refuse". */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "iis2jlt_site.h"

static void note(const char* text) {
    const char* path = getenv("ZOV_TEST_SITE_LOG");
    FILE* f = path ? fopen(path, "a") : NULL;
    if (!f) return;
    fprintf(f, "%s\n", text);
    fclose(f);
}

int SiteConvert(WebExtensionBlock* block, unsigned char** data, unsigned long* length,
                int direction) {
    (void)block;
    note(direction ? "convert 1" : "convert 0");
    if (*length >= 6 && memcmp(*data, "refuse", 6) == 0) return 0;
    unsigned char* out = malloc(*length + 2);
    if (!out) return 0;
    out[0] = direction ? '{' : '<';
    memcpy(out + 1, *data, *length);
    out[*length + 1] = direction ? '}' : '>';
    *data = out;
    *length += 2;
    return 1;
}

unsigned long SitePaymentId(WebExtensionBlock* block, const unsigned char* data,
                            unsigned long length) {
    (void)block;
    note("payment id");
    return length > 1 && data[1] == '0' ? 0 : 7;
}

int SiteOrderInfo(WebExtensionBlock* block, unsigned long id, unsigned long* value) {
    (void)block;
    note(id == 7 ? "order info 7" : "order info ?");
    *value = 1;
    return 1;
}

int SiteTransactionInfo(WebExtensionBlock* block, unsigned long id, unsigned long* value) {
    (void)block;
    note(id == 7 ? "transaction info 7" : "transaction info ?");
    *value = 1;
    return 1;
}

int SiteComplete(WebExtensionBlock* block, const unsigned char* answer, unsigned long length) {
    char text[64];
    (void)block;
    snprintf(text, sizeof text, "complete %.*s", (int)(length < 40 ? length : 40),
             (const char*)answer);
    note(text);
    return 1;
}

int SiteFinish(WebExtensionBlock* block, unsigned char** data, unsigned long* length) {
    char text[64];
    (void)block;
    snprintf(text, sizeof text, "finish %c", *length ? (char)(*data)[0] : '-');
    note(text);
    if (*length && ((*data)[0] == '<' || (*data)[0] == '{')) free(*data);
    *data = NULL;
    *length = 0;
    return 1;
}
