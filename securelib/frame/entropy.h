#pragma once
// The crypto library's entropy pool, the machine's entropy sources behind it, the quality tests
// every batch of raw samples must pass, and the process-wide entropy source that serialises the
// use of one library's pool.
#include "frame/crypto_library.h"
#include "util/mutex.h"

// The machine's sources. Each XORs n bytes of samples into the buffer's current content and
// returns n, or 0 when it cannot.
class CVKLOSEntropy {
public:
    virtual ~CVKLOSEntropy() = default;
    virtual int EntropyFromSoundCard(unsigned char* buffer, int n) = 0;
    virtual int EntropyFromTimerSkew(unsigned char* buffer, int n) = 0;
    virtual int EntropyFromPhysicalDiskIOTiming(unsigned char* buffer, int n) = 0;
    virtual int EntropyFromRandFunction(unsigned char* buffer, int n) = 0;
};

// The real sources. They measure jitter, so they read the real clock, never the platform's
// settable one: sound-card capture (SHA-1 of each 1,024 recorded bytes), the parity of a busy
// counter sampled by a 1 ms timer thread, the time of unbuffered one-sector writes to a file
// "RND..." in the current folder (made exclusively and unlinked while open), and the kernel's
// generator as the last resort.
class CVKLMachineEntropy : public CVKLOSEntropy {
public:
    static CVKLMachineEntropy& Instance();
    int EntropyFromSoundCard(unsigned char* buffer, int n) override;
    int EntropyFromTimerSkew(unsigned char* buffer, int n) override;
    int EntropyFromPhysicalDiskIOTiming(unsigned char* buffer, int n) override;
    int EntropyFromRandFunction(unsigned char* buffer, int n) override;
};

// Statistical tests of raw samples: 1 pass, 0 fail.
int VKLCheckEntropyForHighQuality(const unsigned char* data, int n);
// The four tests of FIPS 140-1 over the first 20,000 bits; fails below 2,500 bytes.
int VKLCheckEntropyForFIPS1401(const unsigned char* data, int n);

class CVKLEntropyPool : public CVKLBase {
public:
    enum { ePoolBytes = 3072, eMinPoolSize = 256, eMaxPoolSize = ePoolBytes - 20,
           eFIPSPoolSize = 2500, eMaxReuse = 1024 };

    CVKLEntropyPool();
    ~CVKLEntropyPool() override;
    CVKLEntropyPool(const CVKLEntropyPool&) = delete;
    CVKLEntropyPool& operator=(const CVKLEntropyPool&) = delete;

    // The sources the pool draws from; the machine's unless set. Not owned.
    void SetOSEntropy(CVKLOSEntropy* sources) { m_pSources = sources; }

    // Fills poolSize bytes from the machine; the library's SHA-1 stretches the pool later.
    EVKLErrorCode Initialize(CVKLCryptoLibrary* library, CVKLTrace* trace, int poolSize,
                             int fipsTest);
    EVKLErrorCode GetEntropy(unsigned char* out, int length, CVKLTrace* trace);
    // Appends as many bytes as fit; returns how many. The bytes are not tested.
    int AddEntropy(const unsigned char* bytes, int length);

private:
    EVKLErrorCode GenerateOSEntropy(unsigned char* buffer, int length, CVKLTrace* trace);
    EVKLErrorCode ReuseOSEntropy();
    void Clear();

    unsigned char m_pucPool[ePoolBytes];
    int m_nPoolsize = 0;
    int m_nAvailable = 0;
    int m_nReadOffset = 0;
    int m_nReuseCount = 0;
    CVKLCryptoLibrary* m_pCryptoLibrary = nullptr;
    CVKLOSEntropy* m_pSources = nullptr;
};

// The process-wide entropy source: every caller of one library's pool goes through its mutex.
// The first Instance call must come before threads share it.
class CVKLEntropyFactory : public CVKLEntropySource {
public:
    static CVKLEntropyFactory* Instance();
    EVKLErrorCode Init(CVKLCryptoLibrary* library);
    EVKLErrorCode GetEntropy(unsigned char* buffer, unsigned length, CVKLTrace* trace) override;
    EVKLErrorCode Destroy();

    VKL_CLASS_ALLOCATION

private:
    CVKLEntropyFactory() = default;

    static CVKLEntropyFactory* m_pInstance;
    CVKLCryptoLibrary* m_pCryptoLibrary = nullptr;
    CVKLMUTEX m_Mutex;
};
