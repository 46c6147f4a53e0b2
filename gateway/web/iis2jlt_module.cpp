// The extension's entries.
#include "iis2jlt.h"

extern "C" {

__attribute__((visibility("default"))) int GetExtensionVersion(WebExtensionVersion* version) {
    return iis2jlt::GetExtensionVersion(version);
}

__attribute__((visibility("default"))) int HttpExtensionProc(WebExtensionBlock* block) {
    return iis2jlt::HttpExtensionProc(block);
}

}  // extern "C"
