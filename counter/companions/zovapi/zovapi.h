/* Public interface of the serial PIN pad and card reader library libzovapi.so.
 *
 * Device sessions: a session opens a serial port, starts the device and is polled every 500 ms
 * by a timer of the caller's event loop (win32/timers.h), which hands card data to the session's
 * callback. Session handles are positive. Every call runs on the caller's user-interface thread.
 *
 * The library also carries serial-port routines of the same names and shapes as the engine's
 * (zovdll32.h), on five ports of its own; each library binds its calls to its own routines, so a
 * program that loads both reaches these only through dlsym. */
#ifndef ZOVAPI_H
#define ZOVAPI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Device types and results. */
enum {
    ZOV_SERDEV_PINPAD = 1, /* PIN pad with card reader */
    ZOV_SERDEV_READER = 2  /* card reader */
};
enum {
    ZOV_SERDEV_OK = 1,
    ZOV_SERDEV_FAILED = -1,
    ZOV_SERDEV_NO_SESSION = -2,
    ZOV_SERDEV_BAD_ARGUMENT = -4,
    ZOV_SERDEV_CANCELLED = -5,
    ZOV_SERDEV_NO_PIN = -6,
    ZOV_SERDEV_PORT_BUSY = -7,
    ZOV_SERDEV_NO_ACK = -8,
    ZOV_SERDEV_BAD_TYPE = -9,
    ZOV_SERDEV_NO_CALLBACK = -10,
    ZOV_SERDEV_BAD_KIND = -11,
    ZOV_SERDEV_NOT_ON_READER = -12,
    ZOV_SERDEV_NO_MASTER_KEY = -13
};

/* Card data of a session, valid during the call. */
typedef void (*ZOVSERDEVCALLBACK)(int32_t session, const char* card_data);

int32_t zovSerDevBeginSession(const char* port_name, int32_t device_type, int32_t kind);
int32_t zovSerDevActivateCardSwipe(int32_t session);
int32_t zovSerDevDeactivateCardSwipe(int32_t session);
int32_t zovSerDevCallbackIs(int32_t session, ZOVSERDEVCALLBACK callback);
int32_t zovSerDevSelectMasterKey(int32_t session, int32_t key);
/* pin_block receives up to 16 characters and a terminating zero. */
int32_t zovSerDevGetPin(int32_t session, const char* account, const char* amount,
                        const char* working_key, int32_t reserved, char* pin_block);
int32_t zovSerDevEndSession(int32_t session);

/* Serial ports 0 to 4; arguments by pointer as the engine's. */
int ComOpen(int32_t* reserved, int32_t* baud, const char* parity, int32_t* status,
            const char* port_text);
int ComClose(void);
int ComReadFile(void* buffer, uint32_t count, uint32_t* count_read);
int ComWriteFile(const void* buffer, uint32_t count, uint32_t* count_written);
int32_t ComSetActivePort(int32_t* port);
int ComFlushBuffer(void);
int ComEOFInt(void);
int ComLOCInt(void);
int ComCarrierInt(void);
int ComDataTerminalReady(int32_t* on);
unsigned long D32Callback(void* data, unsigned long length);

#ifdef __cplusplus
}
#endif

#endif
