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

/* Notify mode 0: called with each status text, valid only during the call; its result is not
 * read. */
typedef int32_t (*ZQNOTIFYPROC)(const char* status_text);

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

/* Serial ports for the setup program. Every function acts on the active port (0 to 16), which the
 * engine shares; whole numbers are passed by pointer. The settings text is the engine's
 * port-settings form: IRQ, R value and parity digit as characters 1 to 3, then the I/O address in
 * decimal, which names the device (760 COM2, 1000 COM3, 744 COM4, else COM1). */
/* Selects the port; returns its index, or -1 (nothing changed) for one outside 0 to 16. */
int32_t ComSetActivePort(int32_t* port);
/* Opens the device of the settings text (or the port named by a "W2" request while that holds)
 * with "baud=... parity=... data=7|8 stop=1"; *status: 0 done, -1 device not opened, 1 line
 * settings refused. The port argument is not read. Returns 1. */
int ComOpen(int32_t* port, int32_t* baud, const char* parity, int32_t* status,
            const char* settings);
/* Reads what has arrived, up to count bytes, without waiting; a byte that ComEOFInt read ahead
 * comes alone first. Nonzero on success. */
int ComReadFile(void* buffer, uint32_t count, uint32_t* count_read);
/* Writes every byte; nonzero on success. */
int ComWriteFile(const void* buffer, uint32_t count, uint32_t* count_written);
/* Drops DTR and RTS and closes the port; returns 1. */
int ComClose(void);
/* Discards the input that has arrived; returns 1. */
int ComFlushBuffer(void);
/* 1 when no byte is waiting, else 0 (ComLOCInt the opposite); a waiting byte is read ahead. */
int ComEOFInt(void);
int ComLOCInt(void);
/* 1 while the carrier is present, else 0. */
int ComCarrierInt(void);
/* Raises (nonzero) or drops (0) DTR and RTS; returns 1. */
int ComDataTerminalReady(int32_t* on);

#ifdef __cplusplus
}
#endif

#endif
