#pragma once
// A decoded ASN.1 time, brought to UTC so that times compare field by field.
#include <ctime>

#include "asn1/der_types.h"
#include "frame/base.h"

class CVKLGeneralizedTime : public CVKLBase {
public:
    CVKLGeneralizedTime() = default;
    explicit CVKLGeneralizedTime(void* time) { Init(time); }
    CVKLGeneralizedTime(const CVKLGeneralizedTime& other) : CVKLBase(other) {
        Init(other.m_pTime);
    }
    CVKLGeneralizedTime& operator=(const CVKLGeneralizedTime& other);
    ~CVKLGeneralizedTime() = default;

    EVKLErrorCode Init(void* time) { return CopyFromStructure(time); }
    // Keeps a copy, normalised to UTC when it is not; 105 for null.
    EVKLErrorCode CopyFromStructure(void* time);
    EVKLErrorCode CopyToStructure(void* time) const;
    void* GetStructure() const { return m_pTime; }
    void Clear() { m_pTime = nullptr; }
    // 103 without a time.
    EVKLErrorCode NormalizeToUTC();
    // 1 normal, 0 not, 103 without a time.
    int IsNormalToUTC() const;
    EVKLErrorCode ToStructTM(std::tm* out) const;

    int operator==(const CVKLGeneralizedTime& other) const;
    int operator!=(const CVKLGeneralizedTime& other) const { return operator==(other) ? 0 : 1; }
    int operator<(const CVKLGeneralizedTime& other) const;
    int operator>(const CVKLGeneralizedTime& other) const { return other < *this; }

    // The platform clock's present moment in UTC.
    static EVKLErrorCode SetToCurrentTime(void* time);
    static EVKLErrorCode StructTMToGeneralizedTimeStructure(void* time, std::tm* t);
    static EVKLErrorCode GeneralizedTimeStructureToStructTM(std::tm* t, void* time);
    static EVKLErrorCode TimeTToGeneralizedTimeStructure(void* time, long seconds);
    // Read as UTC whatever the machine's time zone.
    static EVKLErrorCode GeneralizedTimeStructureToTimeT(long* seconds, void* time);

    static void Normalize(TVKLTime& t);
    static int IsNormal(const TVKLTime& t);

    VKL_CLASS_ALLOCATION

private:
    CVKLHeap m_Heap{256};
    TVKLTime* m_pTime = nullptr;
};
