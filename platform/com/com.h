#pragma once
// Component objects: reference-counted objects that answer for interfaces by identifier,
// late-bound calls by name with a variant, per-thread error information, streams and
// named-stream storage. Results are HRESULT numbers; nothing throws across a component.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace com {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0, S_FALSE = 1;
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu),
                         E_NOTIMPL = static_cast<HRESULT>(0x80004001u),
                         E_NOINTERFACE = static_cast<HRESULT>(0x80004002u),
                         E_POINTER = static_cast<HRESULT>(0x80004003u),
                         E_FAIL = static_cast<HRESULT>(0x80004005u),
                         E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu),
                         E_INVALIDARG = static_cast<HRESULT>(0x80070057u),
                         DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u),
                         DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u),
                         DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u),
                         DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu),
                         STG_E_READFAULT = static_cast<HRESULT>(0x8003001Eu),
                         STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002u),
                         CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u),
                         REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u),
                         CO_E_ERRORINDLL = static_cast<HRESULT>(0x800401F9u);
constexpr bool Succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool Failed(HRESULT hr) { return hr < 0; }

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0, data3 = 0;
    std::uint8_t data4[8] = {};
    friend bool operator==(const Guid&, const Guid&) = default;
    friend auto operator<=>(const Guid&, const Guid&) = default;
};
// "{D16ABE8A-AD4B-47E5-A0B9-C5BFCD5E3109}" (braces optional, any case); false otherwise.
bool ParseGuid(std::string_view text, Guid& guid);
// Upper case, with braces.
std::string ToString(const Guid& guid);
// For constants: the text must be a valid identifier.
Guid MakeGuid(std::string_view text);

inline const Guid IID_IUnknown = MakeGuid("{00000000-0000-0000-C000-000000000046}");

// The root of every object. A new object has one reference, held by the Ptr that takes it.
class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    void AddRef() { refs_.fetch_add(1); }
    void Release() {
        if (refs_.fetch_sub(1) == 1) delete this;
    }
    // The object's interface of that identifier (valid while the object lives), or nullptr.
    virtual void* QueryInterface(const Guid& iid);
    // Objects alive in the process, for a module's unload test.
    static long Alive();

  private:
    std::atomic<long> refs_{1};
};

// A counted reference.
template <typename T>
class Ptr {
  public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    // Takes over a new object's first reference.
    static Ptr Adopt(T* p) {
        Ptr r;
        r.p_ = p;
        return r;
    }
    // Adds a reference.
    explicit Ptr(T* p) : p_(p) {
        if (p_) p_->AddRef();
    }
    Ptr(const Ptr& o) : Ptr(o.p_) {}
    Ptr(Ptr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <typename U>
    Ptr(const Ptr<U>& o) : Ptr(static_cast<T*>(o.get())) {}
    ~Ptr() { reset(); }
    Ptr& operator=(Ptr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    void reset() {
        if (p_) p_->Release();
        p_ = nullptr;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    friend bool operator==(const Ptr& a, const Ptr& b) { return a.p_ == b.p_; }

  private:
    T* p_ = nullptr;
};

template <typename T, typename... Args>
Ptr<T> MakeObject(Args&&... args) {
    return Ptr<T>::Adopt(new T(std::forward<Args>(args)...));
}

// An interface of an object, or nullptr; I names its identifier as I::kIid.
template <typename I>
I* Query(Object* object) {
    return object ? static_cast<I*>(object->QueryInterface(I::kIid)) : nullptr;
}
template <typename I, typename T>
I* Query(const Ptr<T>& object) {
    return Query<I>(static_cast<Object*>(object.get()));
}

// A point in time as the system's automation keeps it: days since 30 December 1899 at midnight,
// the time of day as the fraction (of its absolute value, before that day). No time zone.
struct Date {
    double days = 0;
    friend bool operator==(const Date&, const Date&) = default;
};
struct DateParts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
};
// The calendar fields of a date, the time rounded to the second; false outside years 100-9999.
bool DateToParts(Date date, DateParts& parts);
// False for a field out of range (a day past its month's end included).
bool DateFromParts(const DateParts& parts, Date& date);

// A fixed-point amount: the value is 10000 times the amount.
struct Currency {
    std::int64_t value = 0;
    friend bool operator==(const Currency&, const Currency&) = default;
};

// A variant: empty, 32-bit integer, double, boolean, text, object, array, date or currency.
struct Variant {
    using Array = std::vector<Variant>;
    std::variant<std::monostate, std::int32_t, double, bool, std::string, Ptr<Object>, Array, Date,
                 Currency>
        value;
    Variant() = default;
    Variant(std::int32_t v) : value(v) {}
    Variant(double v) : value(v) {}
    Variant(bool v) : value(v) {}
    Variant(std::string v) : value(std::move(v)) {}
    Variant(const char* v) : value(std::string(v)) {}
    Variant(Ptr<Object> v) : value(std::move(v)) {}
    Variant(Array v) : value(std::move(v)) {}
    Variant(Date v) : value(v) {}
    Variant(Currency v) : value(v) {}
    bool empty() const { return value.index() == 0; }
    const std::string* text() const { return std::get_if<std::string>(&value); }
    Object* object() const;
};
// Conversions as the system's variant type change does them: a number or boolean to its text;
// a text of a decimal number (or "True"/"False") to an integer, rounding a double to even.
HRESULT ToText(const Variant& v, std::string& out);
HRESULT ToInt32(const Variant& v, std::int32_t& out);
HRESULT ToDouble(const Variant& v, double& out);
// A number, or a decimal text taken exactly to four places (more are cut off); a currency as is.
HRESULT ToCurrency(const Variant& v, Currency& out);
// A date as is, or a number of days.
HRESULT ToDate(const Variant& v, Date& out);

// Late binding.
enum class DispatchKind { kMethod, kGet, kPut };
class IDispatch {
  public:
    static const Guid kIid;
    virtual ~IDispatch() = default;
    // A method call or property access by name (any case); DISP_E_MEMBERNOTFOUND for no such.
    virtual HRESULT Invoke(std::string_view name, DispatchKind kind, std::vector<Variant>& args,
                           Variant* result) = 0;
    // The same by dispatch id, for objects whose members have them.
    virtual HRESULT GetIdOfName(std::string_view name, std::int32_t& dispid) {
        (void)name;
        dispid = -1;
        return DISP_E_UNKNOWNNAME;
    }
    virtual HRESULT InvokeById(std::int32_t dispid, DispatchKind kind, std::vector<Variant>& args,
                               Variant* result) {
        (void)dispid, (void)kind, (void)args, (void)result;
        return DISP_E_MEMBERNOTFOUND;
    }
};
inline const Guid IDispatch::kIid = MakeGuid("{00020400-0000-0000-C000-000000000046}");

// A member of a module's dispatch table.
struct DispatchMember {
    std::int32_t id;
    std::string_view name;
};
// Dispatch from a member table: calls by name find the id (any case) and go by id.
class TableDispatch : public IDispatch {
  public:
    HRESULT Invoke(std::string_view name, DispatchKind kind, std::vector<Variant>& args,
                   Variant* result) override;
    HRESULT GetIdOfName(std::string_view name, std::int32_t& dispid) override;

  protected:
    virtual std::span<const DispatchMember> Members() const = 0;
};

// What keeps a module loaded: its live objects and the locks taken on its class factories. Each
// module names its own tag type, so its unload test counts only what is its own.
template <typename Module>
class ModuleUsage {
  public:
    ModuleUsage() { objects_.fetch_add(1); }
    ModuleUsage(const ModuleUsage&) : ModuleUsage() {}
    ModuleUsage& operator=(const ModuleUsage&) { return *this; }
    ~ModuleUsage() { objects_.fetch_sub(1); }
    static void Lock(bool lock) { locks_.fetch_add(lock ? 1 : -1); }
    static long Objects() { return objects_.load(); }
    static long Locks() { return locks_.load(); }
    static bool CanUnload() { return objects_.load() == 0 && locks_.load() == 0; }

  private:
    static inline std::atomic<long> objects_{0}, locks_{0};
};

// Error information of the calling thread.
class IErrorInfo {
  public:
    static const Guid kIid;
    virtual ~IErrorInfo() = default;
    virtual HRESULT GetDescription(std::string& out) = 0;
    virtual HRESULT GetSource(std::string& out) = 0;
    virtual HRESULT GetGUID(Guid& out) = 0;
    virtual HRESULT GetHelpContext(std::uint32_t& out) = 0;
};
inline const Guid IErrorInfo::kIid = MakeGuid("{1CF2B120-547D-101B-8E65-08002B2BD119}");
class ISupportErrorInfo {
  public:
    static const Guid kIid;
    virtual ~ISupportErrorInfo() = default;
    // S_OK when the interface's methods publish error information, else S_FALSE.
    virtual HRESULT InterfaceSupportsErrorInfo(const Guid& iid) = 0;
};
inline const Guid ISupportErrorInfo::kIid = MakeGuid("{DF0B3D60-548F-101B-8E65-08002B2BD119}");
// A new error information object.
Ptr<Object> CreateErrorInfo(std::string description, const Guid& iid, std::string source,
                            std::uint32_t helpContext);
// Makes `info` (may be null) the thread's current error information.
void SetErrorInfo(Ptr<Object> info);
// Takes the thread's current error information, leaving none; S_FALSE and null when none.
HRESULT GetErrorInfo(Ptr<Object>& info);

// Streams.
class IStream {
  public:
    static const Guid kIid;
    virtual ~IStream() = default;
    // S_OK when every byte was read, S_FALSE with `got` short at the end of the stream.
    virtual HRESULT Read(void* buffer, std::uint32_t count, std::uint32_t* got) = 0;
    virtual HRESULT Write(const void* buffer, std::uint32_t count, std::uint32_t* written) = 0;
};
inline const Guid IStream::kIid = MakeGuid("{0000000C-0000-0000-C000-000000000046}");
class MemoryStream : public Object, public IStream {
  public:
    MemoryStream() = default;
    explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}
    void* QueryInterface(const Guid& iid) override;
    HRESULT Read(void* buffer, std::uint32_t count, std::uint32_t* got) override;
    HRESULT Write(const void* buffer, std::uint32_t count, std::uint32_t* written) override;
    const std::string& bytes() const { return bytes_; }
    void Rewind() { position_ = 0; }

  private:
    std::string bytes_;
    std::size_t position_ = 0;
};

// Storage of named streams.
class IStorage {
  public:
    static const Guid kIid;
    virtual ~IStorage() = default;
    // A new empty stream under the name, replacing one of that name.
    virtual HRESULT CreateStream(const std::string& name, Ptr<Object>& stream) = 0;
    // The stream of that name from its start; STG_E_FILENOTFOUND when there is none.
    virtual HRESULT OpenStream(const std::string& name, Ptr<Object>& stream) = 0;
};
inline const Guid IStorage::kIid = MakeGuid("{0000000B-0000-0000-C000-000000000046}");
class MemoryStorage : public Object, public IStorage {
  public:
    void* QueryInterface(const Guid& iid) override;
    HRESULT CreateStream(const std::string& name, Ptr<Object>& stream) override;
    HRESULT OpenStream(const std::string& name, Ptr<Object>& stream) override;

  private:
    std::map<std::string, Ptr<MemoryStream>> streams_;
};

// Texts as UTF-16 code units (persisted forms) and back; bytes that are no UTF-8 pass as
// single code units.
std::u16string ToUtf16(std::string_view utf8);
std::string FromUtf16(std::u16string_view utf16);
// Texts (UTF-8) to Windows-1252 bytes and back, for wire fields: ASCII passes unchanged and a
// character the code page lacks becomes "?".
std::string ToWindows1252(std::string_view utf8);
std::string FromWindows1252(std::string_view bytes);

// The property pages an object offers, by class.
class ISpecifyPropertyPages {
  public:
    static const Guid kIid;
    virtual ~ISpecifyPropertyPages() = default;
    virtual HRESULT GetPages(std::vector<Guid>& pages) = 0;
};
inline const Guid ISpecifyPropertyPages::kIid = MakeGuid("{B196B28B-BAB4-101A-B69C-00AA00341D07}");

// A property page over the objects it edits: Activate fills its controls from their dispatch
// properties, Apply puts the controls' values back into every object.
class IPropertyPage {
  public:
    static const Guid kIid;
    virtual ~IPropertyPage() = default;
    virtual HRESULT SetObjects(std::vector<Ptr<Object>> objects) = 0;
    virtual HRESULT Activate() = 0;
    virtual HRESULT Apply() = 0;
    // S_OK when a control changed since Activate or Apply, else S_FALSE.
    virtual HRESULT IsPageDirty() = 0;
};
inline const Guid IPropertyPage::kIid = MakeGuid("{B196B28D-BAB4-101A-B69C-00AA00341D07}");

// A page's values bound to dispatch properties by name: Read fills them from the first object
// that answers, Apply puts every value into every object and stops at the first refusal.
class PropertyBinding {
  public:
    explicit PropertyBinding(std::vector<std::string> names);
    HRESULT Read(const std::vector<Ptr<Object>>& objects);
    HRESULT Apply(const std::vector<Ptr<Object>>& objects);
    // The value bound to that property, or nullptr.
    Variant* Find(std::string_view name);
    const std::vector<std::pair<std::string, Variant>>& values() const { return values_; }

  private:
    std::vector<std::pair<std::string, Variant>> values_;
};

// Persistence.
class IPersistStreamInit {
  public:
    static const Guid kIid;
    virtual ~IPersistStreamInit() = default;
    virtual HRESULT GetClassID(Guid& clsid) = 0;
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(Object* stream) = 0;
    virtual HRESULT Save(Object* stream, bool clearDirty) = 0;
    virtual HRESULT GetSizeMax(std::uint64_t* size) = 0;
    virtual HRESULT InitNew() = 0;
};
inline const Guid IPersistStreamInit::kIid = MakeGuid("{7FD52380-4E07-101B-AE2D-08002B2EC713}");
class IPersistStorage {
  public:
    static const Guid kIid;
    virtual ~IPersistStorage() = default;
    virtual HRESULT InitNew(Object* storage) = 0;
    virtual HRESULT Load(Object* storage) = 0;
    virtual HRESULT Save(Object* storage, bool sameAsLoad) = 0;
};
inline const Guid IPersistStorage::kIid = MakeGuid("{0000010A-0000-0000-C000-000000000046}");

}  // namespace com
