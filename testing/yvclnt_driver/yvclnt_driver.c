/* yvclnt_driver EXPORT [VERSION] Field=value ...
 * Loads the client library with dlopen, fills the export's block (a versioned block's word is
 * VERSION, 25 when it is left out; its SessionId -1 unless given), calls the export by name and
 * prints status=<n>, message=<the full status text> and each field of the block's layout as
 * Field=value: an account number with all but its last four characters as "*", tracks and the
 * session password one "*" per character. YVGetReturnStatusMessage and GetReturnStatusMessage
 * take the status as VERSION and print its text; YVGetCurrentAPIVersion prints version=<n>.
 * The library is $YVCLNT32_LIBRARY, else the one built beside this program. */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "layouts.h"

#ifndef YVCLNT32_DEFAULT_LIBRARY
#define YVCLNT32_DEFAULT_LIBRARY "libYVCLNT32.so"
#endif

typedef int32_t (*BlockExport)(void*);
typedef void (*VoidBlockExport)(void*);
typedef char* (*TextExport)(int32_t, char*);
typedef int32_t (*VersionExport)(void);

static int Usage(const char* why) {
    if (why) fprintf(stderr, "yvclnt_driver: %s\n", why);
    fputs("usage: yvclnt_driver EXPORT [VERSION] Field=value ...\n", stderr);
    return 2;
}

static int StartsWith(const char* text, const char* prefix) {
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

/* The block kind an export takes ("ActivePurchaseInfo"), and whether it is versioned. */
static int BlockOf(const char* name, char* block, size_t size, int* versioned) {
    *versioned = StartsWith(name, "YV");
    if (*versioned) name += 2;
    if (strcmp(name, "BeginSession") == 0 || strcmp(name, "EndSession") == 0 ||
        strcmp(name, "ResetSessionInfo") == 0) {
        snprintf(block, size, "SessionInfo");
        return 1;
    }
    if (strcmp(name, "DllParameterInfoTest") == 0) {
        snprintf(block, size, "ActivePurchaseInfo");
        return 1;
    }
    if (StartsWith(name, "Reset")) {
        snprintf(block, size, "%s", name + 5);
        return 1;
    }
    snprintf(block, size, "%sInfo", name);
    return 1;
}

static const YvDriverLayout* FindLayout(const char* block, int version) {
    for (size_t i = 0; i < kYvDriverLayoutCount; ++i)
        if (strcmp(kYvDriverLayouts[i].block, block) == 0 && kYvDriverLayouts[i].version == version)
            return &kYvDriverLayouts[i];
    return NULL;
}

static const YvDriverField* FindField(const YvDriverLayout* layout, const char* name, size_t n) {
    for (size_t i = 0; i < layout->count; ++i)
        if (strlen(layout->fields[i].name) == n && strncmp(layout->fields[i].name, name, n) == 0)
            return &layout->fields[i];
    return NULL;
}

static void PrintField(const YvDriverField* f, const unsigned char* block) {
    if (f->is_word) {
        int32_t value;
        memcpy(&value, block + f->offset, sizeof value);
        printf("%s=%d\n", f->name, (int)value);
        return;
    }
    char text[512];
    const size_t n = strnlen((const char*)block + f->offset, f->size);
    memcpy(text, block + f->offset, n);
    text[n] = '\0';
    size_t keep = n;
    if (strcmp(f->name, "AccountNumber") == 0) keep = 4;
    if (strcmp(f->name, "Track1Data") == 0 || strcmp(f->name, "Track2Data") == 0 ||
        strcmp(f->name, "SessionPassword") == 0)
        keep = 0;
    for (size_t i = 0; i + keep < n; ++i) text[i] = '*';
    printf("%s=%s\n", f->name, text);
}

int main(int argc, char** argv) {
    if (argc < 2) return Usage(NULL);
    const char* name = argv[1];
    const char* path = getenv("YVCLNT32_LIBRARY");
    void* library = dlopen(path && *path ? path : YVCLNT32_DEFAULT_LIBRARY, RTLD_NOW);
    if (!library) {
        fprintf(stderr, "yvclnt_driver: %s\n", dlerror());
        return 1;
    }
    void* symbol = dlsym(library, name);
    if (!symbol) return Usage("no such export");
    TextExport status_text = (TextExport)dlsym(library, "YVGetReturnStatusMessage");
    char text[YV_STATUS_TEXT_SIZE];

    int arg = 2;
    long version = -1;
    if (arg < argc && strchr(argv[arg], '=') == NULL) {
        char* end = NULL;
        version = strtol(argv[arg], &end, 10);
        if (*end) return Usage("VERSION is a number");
        ++arg;
    }
    if (strcmp(name, "YVGetReturnStatusMessage") == 0 ||
        strcmp(name, "GetReturnStatusMessage") == 0) {
        printf("message=%s\n", ((TextExport)symbol)((int32_t)version, text));
        return 0;
    }
    if (strcmp(name, "YVGetCurrentAPIVersion") == 0) {
        printf("version=%d\n", (int)((VersionExport)symbol)());
        return 0;
    }

    char block_name[64];
    int versioned = 0;
    BlockOf(name, block_name, sizeof block_name, &versioned);
    if (!versioned) version = 0;
    if (versioned && version < 0) version = YV_API_VERSION;
    /* A word the library refuses still needs fields to show: those of the version 1 layout. */
    const YvDriverLayout* layout = FindLayout(block_name, (int)version);
    if (!layout) layout = FindLayout(block_name, 1);
    if (!layout) layout = FindLayout(block_name, YV_API_VERSION);
    if (!layout) return Usage("no block for that export");

    unsigned char block[1024];
    memset(block, 0, sizeof block);
    const YvDriverField* session = FindField(layout, "SessionId", 9);
    if (session) {
        const int32_t none = -1;
        memcpy(block + session->offset, &none, sizeof none);
    }
    if (versioned) {
        const int32_t word = (int32_t)version;
        memcpy(block, &word, sizeof word);
    }
    for (; arg < argc; ++arg) {
        const char* equals = strchr(argv[arg], '=');
        if (!equals) return Usage("fields are Field=value");
        const YvDriverField* f = FindField(layout, argv[arg], (size_t)(equals - argv[arg]));
        if (!f) return Usage("no such field in the block");
        if (f->is_word) {
            const int32_t value = (int32_t)strtol(equals + 1, NULL, 10);
            memcpy(block + f->offset, &value, sizeof value);
        } else {
            memset(block + f->offset, 0, f->size);
            snprintf((char*)block + f->offset, f->size, "%s", equals + 1);
        }
    }

    int32_t status = 0;
    if (strcmp(name, "YVResetSessionInfo") == 0)
        ((VoidBlockExport)symbol)(block);
    else
        status = ((BlockExport)symbol)(block);
    printf("status=%d\nmessage=%s\n", (int)status, status_text(status, text));
    for (size_t i = 0; i < layout->count; ++i) PrintField(&layout->fields[i], block);
    dlclose(library);
    return 0;
}
