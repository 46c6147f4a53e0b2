// The extension's entries.
#include "iisnudge.h"

extern "C" {

__attribute__((visibility("default"))) int GetExtensionVersion(WebExtensionVersion* version) {
    return iisnudge::GetExtensionVersion(version);
}

__attribute__((visibility("default"))) int HttpExtensionProc(WebExtensionBlock* block) {
    return iisnudge::HttpExtensionProc(block);
}

}  // extern "C"
