/* Public interface of the counter-top engine library libzovdll32.so.
 *
 * A caller fills a ZQREQUEST and calls D32ZQProcess on its own thread; one call runs at a time
 * (a nested call is refused with 0). The engine writes the answer into lpszAnswerString, except
 * for the codes "W1", "W2" and "W3", which replace lpszAnswerString with a pointer to a constant
 * text owned by the library. */
#ifndef ZOVDLL32_H
#define ZOVDLL32_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Notify mode 0: called with each status text, valid only during the call. */
typedef void (*ZQNOTIFYPROC)(const char* status_text);

typedef struct ZQREQUEST {
    uint16_t wReserved;           /* not read by the engine */
    int16_t cbRequestStringSize;  /* only tested for being negative */
    const char* lpszRequestString;
    uint32_t cbAnswerStringSize;  /* capacity without the terminating zero; low 16 bits used */
    char* lpszAnswerString;       /* must hold cbAnswerStringSize + 1 bytes */
    uintptr_t nOwner;             /* kept when nonzero */
    uint32_t nNotifyMode;         /* 0 callback, 1 status message to a window, 2 window text */
    uintptr_t pNotifyTarget;      /* ZQNOTIFYPROC (mode 0) or window handle (modes 1, 2) */
    uint16_t wResultLow;
    uint16_t wResultHigh;
    void* pResultBlock;
} ZQREQUEST;

/* 0 done (or refused because a call is running), 1 failed. */
int D32ZQProcess(ZQREQUEST* request);
unsigned long D32Callback(void* data, unsigned long code);
unsigned long D32GetFreeSpace(void);
/* Frees a local-memory block laid out as a ZQREQUEST and the block its pResultBlock names:
 * 0 freed, -28 not a block of ours, -15 the inner block could not be freed. */
int ZQSFreeResult(void* result_block);
int SynSpawn(const char* command, unsigned int show_mode);
int SharedOpen(const char* file_name, int a, int b, int c);
/* Asks the running request to stop; safe from any thread. */
void Cancel(void);

#ifdef __cplusplus
}
#endif

#endif
