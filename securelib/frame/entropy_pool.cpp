#include <algorithm>
#include <cstring>

#include "frame/entropy.h"

CVKLEntropyPool::CVKLEntropyPool() { Clear(); }

CVKLEntropyPool::~CVKLEntropyPool() { Clear(); }

void CVKLEntropyPool::Clear() {
    // Through a volatile pointer, so that the wipe on destruction is not left out.
    volatile unsigned char* pool = m_pucPool;
    for (std::size_t i = 0; i < sizeof m_pucPool; ++i) pool[i] = 0;
    m_nPoolsize = m_nAvailable = m_nReadOffset = m_nReuseCount = 0;
}

EVKLErrorCode CVKLEntropyPool::Initialize(CVKLCryptoLibrary* library, CVKLTrace* trace,
                                          int poolSize, int fipsTest) {
    if (poolSize > eMaxPoolSize) {
        VKLTraceError(trace, "CVKLEntropyPool::Initialize - Error:nPoolSize > sizeof (m_pucPool)-20");
        return eVKL_InvalidArgument;
    }
    if (poolSize < eMinPoolSize) {
        VKLTraceError(trace, "CVKLEntropyPool::Initialize - Error:nPoolSize < 256");
        return eVKL_InvalidArgument;
    }
    if (fipsTest != 0 && poolSize < eFIPSPoolSize) {
        VKLTraceError(trace,
                      "CVKLEntropyPool::Initialize - Error:(FIPS1401TestEnabled) && (nPoolSize<2500)");
        return eVKL_InvalidArgument;
    }
    m_pCryptoLibrary = library;
    if (GenerateOSEntropy(m_pucPool, poolSize, trace) != eVKL_OK) {
        VKLTraceError(trace, "CVKLEntropyPool::Initialize - Entropy Generation failed");
        return eVKL_NoEntropy;
    }
    m_nReadOffset = 0;
    m_nAvailable = poolSize;
    if (fipsTest != 0 && VKLCheckEntropyForFIPS1401(m_pucPool, poolSize) == 0) {
        VKLTraceError(trace, "CVKLEntropyPool::Initialize - Entropy FIPS1401QualityTest Failed");
        return eVKL_EntropyFIPS;
    }
    m_nPoolsize = poolSize;
    return eVKL_OK;
}

EVKLErrorCode CVKLEntropyPool::GetEntropy(unsigned char* out, int length, CVKLTrace* trace) {
    if (m_nPoolsize == 0) {
        VKLTraceError(trace, "CVKLEntropyPool::GetEntropy - Poolsize == 0");
        return eVKL_NotInitialized;
    }
    if (out == nullptr) {
        VKLTraceError(trace, "CVKLEntropyPool::GetEntropy - pucEntropy == NULL");
        return eVKL_InvalidArgument;
    }
    if (length > m_nPoolsize || length < 0) {
        VKLTraceError(trace, "CVKLEntropyPool::GetEntropy - nEntropyLen > m_nPoolsize");
        return eVKL_InvalidArgument;
    }
    if (m_nAvailable < length) {
        if (m_nReuseCount >= eMaxReuse) {
            if (GenerateOSEntropy(m_pucPool, m_nPoolsize, trace) != eVKL_OK) {
                VKLTraceError(trace, "CVKLEntropyPool::Initialize - Entropy Generation failed");
                return eVKL_NoEntropy;
            }
            m_nAvailable = m_nPoolsize;
            m_nReadOffset = 0;
            m_nReuseCount = 0;
        } else if (ReuseOSEntropy() != eVKL_OK) {
            VKLTraceError(trace, "CVKLEntropyPool::GetEntropy - ReuseOSEntropy failed");
            return eVKL_ReuseFailed;
        }
    }
    std::memcpy(out, m_pucPool + m_nReadOffset, static_cast<std::size_t>(length));
    m_nReadOffset += length;
    m_nAvailable -= length;
    return eVKL_OK;
}

int CVKLEntropyPool::AddEntropy(const unsigned char* bytes, int length) {
    if (bytes == nullptr || length <= 0) return 0;
    std::memmove(m_pucPool, m_pucPool + m_nReadOffset, static_cast<std::size_t>(m_nAvailable));
    const int appended = std::min(length, ePoolBytes - m_nAvailable);
    std::memcpy(m_pucPool + m_nAvailable, bytes, static_cast<std::size_t>(appended));
    m_nReadOffset = 0;
    m_nAvailable += appended;
    return appended;
}

EVKLErrorCode CVKLEntropyPool::ReuseOSEntropy() {
    if (m_pCryptoLibrary == nullptr) return eVKL_InvalidArgument;
    CVKLHeap heap(4000);
    // The work buffer is the item the digests are taken of, changed in place between them;
    // what a last block would XOR past the pool size is never read, so it is left out.
    CVKLItem work(m_pucPool, static_cast<unsigned>(m_nPoolsize));
    if (work.GetBuffer() == nullptr) return eVKL_InvalidArgument;
    ++m_nReuseCount;
    const auto mask = static_cast<unsigned char>(m_nReuseCount & 0xFF);
    CVKLItem digest;
    unsigned char* bytes = work.GetBuffer();
    for (int k = 0; k * 20 < m_nPoolsize; ++k) {
        const EVKLErrorCode result = m_pCryptoLibrary->Hash(eHashAlg_SHA1, nullptr, nullptr,
                                                            nullptr, &digest, &work, nullptr, &heap);
        if (result != eVKL_OK) return result;
        if (digest.GetLength() != 20) return eVKL_HashFailed;
        const int block = std::min(20, m_nPoolsize - 20 * k);
        for (int i = 0; i < block; ++i) bytes[20 * k + i] ^= digest.GetBuffer()[i] ^ mask;
    }
    const bool good = VKLCheckEntropyForHighQuality(bytes, m_nPoolsize) != 0;
    if (good) {
        std::memcpy(m_pucPool, bytes, static_cast<std::size_t>(m_nPoolsize));
        m_nAvailable = m_nPoolsize;
        m_nReadOffset = 0;
    }
    volatile unsigned char* wipe = bytes;
    for (int i = 0; i < m_nPoolsize; ++i) wipe[i] = 0;
    return good ? eVKL_OK : eVKL_ReusedEntropyQuality;
}

EVKLErrorCode CVKLEntropyPool::GenerateOSEntropy(unsigned char* buffer, int length,
                                                 CVKLTrace* trace) {
    CVKLOSEntropy& sources =
        m_pSources != nullptr ? *m_pSources : CVKLMachineEntropy::Instance();
    struct Source {
        int (CVKLOSEntropy::*draw)(unsigned char*, int);
        int attempts;
        const char* generating;
        const char* succeeded;
        const char* qualityFailed;
        const char* failed;
    };
    static const Source kSources[] = {
        {&CVKLOSEntropy::EntropyFromSoundCard, 3,
         "CVKLEntropyPool::GenerateOSEntropy - Generating Entropy From Sound Card",
         "CVKLEntropyPool::GenerateOSEntropy - Entropy Generation From Sound Card Succeeded",
         "CVKLEntropyPool::GenerateOSEntropy - Entropy Quality test failed at EntropyFromSoundCard",
         "CVKLEntropyPool::GenerateOSEntropy - Entropy generation failed at EntropyFromSoundCard"},
        {&CVKLOSEntropy::EntropyFromTimerSkew, 3,
         "CVKLEntropyPool::GenerateOSEntropy - Generating Entropy By Timer Skew",
         "CVKLEntropyPool::GenerateOSEntropy - Entropy Generation By Timer Skew Succeeded",
         "CVKLEntropyPool::GenerateOSEntropy - Entropy Quality test failed at EntropyFromTimerSkew",
         "CVKLEntropyPool::GenerateOSEntropy - Entropy generation failed at EntropyFromTimerSkew"},
        {&CVKLOSEntropy::EntropyFromPhysicalDiskIOTiming, 1,
         "CVKLEntropyPool::GenerateOSEntropy - Generating Entropy From Disk Seek",
         "CVKLEntropyPool::GenerateOSEntropy - Entropy Generation By Disk Seek Succeeded",
         "CVKLEntropyPool::GenerateOSEntropy - Entropy Quality test failed at "
         "EntropyFromPhysicalDiskIOTiming",
         "CVKLEntropyPool::GenerateOSEntropy - Entropy generation failed at "
         "EntropyFromPhysicalDiskIOTiming"},
        {&CVKLOSEntropy::EntropyFromRandFunction, 1, "Using low quality RNG", nullptr,
         "CVKLEntropyPool::GenerateOSEntropy - Entropy quality test failed at "
         "EntropyFromRandFunction",
         "CVKLEntropyPool::GenerateOSEntropy - Entropy generation failed at "
         "EntropyFromRandFunction"},
    };
    for (const Source& source : kSources) {
        // The last resort announces itself once, not per attempt.
        if (source.succeeded == nullptr) VKLTraceError(trace, source.generating);
        for (int attempt = 0; attempt < source.attempts; ++attempt) {
            if (source.succeeded != nullptr) VKLTraceError(trace, source.generating);
            if ((sources.*source.draw)(buffer, length) != length) {
                VKLTraceError(trace, source.failed);
            } else if (VKLCheckEntropyForHighQuality(buffer, length) == 0) {
                VKLTraceError(trace, source.qualityFailed);
            } else {
                if (source.succeeded != nullptr) VKLTraceError(trace, source.succeeded);
                return eVKL_OK;
            }
        }
    }
    return eVKL_NoEntropy;
}

CVKLEntropyFactory* CVKLEntropyFactory::m_pInstance = nullptr;

CVKLEntropyFactory* CVKLEntropyFactory::Instance() {
    if (m_pInstance == nullptr) m_pInstance = new CVKLEntropyFactory;
    return m_pInstance;
}

EVKLErrorCode CVKLEntropyFactory::Init(CVKLCryptoLibrary* library) {
    m_Mutex.Init(nullptr);
    m_pCryptoLibrary = library;
    return eVKL_OK;
}

EVKLErrorCode CVKLEntropyFactory::GetEntropy(unsigned char* buffer, unsigned length,
                                             CVKLTrace* trace) {
    if (m_pCryptoLibrary == nullptr) return eVKL_NotInitialized;
    m_Mutex.Lock();
    const EVKLErrorCode result = m_pCryptoLibrary->GetEntropy(buffer, length, trace);
    m_Mutex.UnLock();
    return result;
}

EVKLErrorCode CVKLEntropyFactory::Destroy() {
    m_pInstance = nullptr;
    delete this;
    return eVKL_OK;
}
