#ifndef ZOV_IIS2JLT_SITE_H
#define ZOV_IIS2JLT_SITE_H
/* The hooks a site library offers the request-forwarding extension, each found by the name its
   registry value gives. Every hook gets the request's block first and runs on the request's
   thread. Nonzero is TRUE. */
#include "web/extension.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Converts the data in place or hands back a buffer of its own (released by the release hook);
   direction 0 the posted request, 1 the answer. FALSE stops the request. */
typedef int (*Iis2JltConvert)(WebExtensionBlock* block, unsigned char** data, unsigned long* length,
                              int direction);
/* The payment's identifier for the posted data; 0 for none. */
typedef unsigned long (*Iis2JltPaymentId)(WebExtensionBlock* block, const unsigned char* data,
                                          unsigned long length);
/* Told the identifier; the value it gives back is not used. */
typedef int (*Iis2JltOrderInfo)(WebExtensionBlock* block, unsigned long id, unsigned long* value);
typedef int (*Iis2JltTransactionInfo)(WebExtensionBlock* block, unsigned long id,
                                      unsigned long* value);
/* Told the answer that went to the client. */
typedef int (*Iis2JltComplete)(WebExtensionBlock* block, const unsigned char* answer,
                               unsigned long length);
/* Releases what convert handed back. */
typedef int (*Iis2JltFinish)(WebExtensionBlock* block, unsigned char** data, unsigned long* length);

#ifdef __cplusplus
}
#endif

#endif
