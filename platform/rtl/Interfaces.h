#pragma once
// Reference-counted interfaces.
//
// An interface is an abstract class that inherits IInterface virtually and
// names its id and parent interface:
//
//   class IQZTXmlNode : public virtual IInterface {
//     KESTRANE_INTERFACE(IQZTXmlNode, IInterface, "{6A0B9E10-0C4E-4E55-9D3A-5C0C1E7A0001}")
//    public:
//     virtual UnicodeString NodeName() = 0;
//   };
//
// Because IInterface is a virtual base, one object that implements several
// interface chains has one QueryInterface/_AddRef/_Release (those of
// TInterfacedObject or TComponent). A class lists what it implements with
// KESTRANE_INTERFACES(I1, I2, ...) after its KESTRANE_CLASS line; the parent
// interfaces of each listed one are found through their ids too.
//
// IPtr<I> holds one reference; assigning a fresh TInterfacedObject to it
// gives the object its first reference, and the last release deletes it.

#include <cstddef>
#include <utility>

#include "platform/rtl/ClassModel.h"

namespace kestrane {

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);

struct TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  uint8_t D4[8] = {};

  // Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" at compile time.
  static constexpr TGUID Parse(const char* text) {
    TGUID g;
    int pos = 1;
    auto hex = [&](int digits) {
      uint32_t v = 0;
      for (int i = 0; i < digits; ++i, ++pos) {
        const int d = HexDigitValue(static_cast<unsigned char>(text[pos]));
        v = v * 16 + (d >= 0 ? uint32_t(d) : throw "malformed GUID");
      }
      return v;
    };
    auto dash = [&] {
      if (text[pos++] != '-') throw "malformed GUID";
    };
    if (text[0] != '{') throw "malformed GUID";
    g.D1 = hex(8);
    dash();
    g.D2 = static_cast<uint16_t>(hex(4));
    dash();
    g.D3 = static_cast<uint16_t>(hex(4));
    dash();
    g.D4[0] = static_cast<uint8_t>(hex(2));
    g.D4[1] = static_cast<uint8_t>(hex(2));
    dash();
    for (int i = 2; i < 8; ++i) g.D4[i] = static_cast<uint8_t>(hex(2));
    if (text[pos] != '}' || text[pos + 1] != 0) throw "malformed GUID";
    return g;
  }

  friend constexpr bool operator==(const TGUID& a, const TGUID& b) {
    if (a.D1 != b.D1 || a.D2 != b.D2 || a.D3 != b.D3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.D4[i] != b.D4[i]) return false;
    return true;
  }
};

// Declares the interface's id (Self::IID) and parent interface. A malformed
// id fails to compile.
#define KESTRANE_INTERFACE(Self, Parent, Guid)                             \
 public:                                                                   \
  static constexpr ::kestrane::TGUID IID = ::kestrane::TGUID::Parse(Guid); \
  using TParentInterface = Parent;                                         \
                                                                           \
 private:

class IInterface {
 public:
  static constexpr TGUID IID = TGUID::Parse("{00000000-0000-0000-C000-000000000046}");

  // On success stores the interface pointer in AObj with a reference added.
  virtual HRESULT QueryInterface(const TGUID& AIID, void** AObj) = 0;
  virtual Integer _AddRef() = 0;
  virtual Integer _Release() = 0;

 protected:
  // Objects are released, never deleted through an interface.
  ~IInterface() = default;
};

// Stores in AObj the pointer to interface I (or one of its parents) of Self
// whose id is AIID.
template <class I, class Self>
bool QueryInterfaceChain(Self* ASelf, const TGUID& AIID, void** AObj) {
  if (AIID == I::IID) {
    *AObj = static_cast<I*>(ASelf);
    return true;
  }
  if constexpr (!std::is_same_v<I, IInterface>) {
    return QueryInterfaceChain<typename I::TParentInterface>(ASelf, AIID, AObj);
  } else {
    return false;
  }
}

#define KESTRANE_INTERFACES(...)                                                                                  \
 public:                                                                                                          \
  bool GetInterface(const ::kestrane::TGUID& AIID, void** AObj) override {                                        \
    return ::kestrane::QueryInterfaceList<__VA_ARGS__>(this, AIID, AObj) || TInherited::GetInterface(AIID, AObj); \
  }                                                                                                               \
                                                                                                                  \
 private:

template <class... Is, class Self>
bool QueryInterfaceList(Self* ASelf, const TGUID& AIID, void** AObj) {
  return (QueryInterfaceChain<Is>(ASelf, AIID, AObj) || ...);
}

// A counted reference to an interface (or to a class that implements
// _AddRef/_Release).
template <class I>
class IPtr {
 public:
  IPtr() = default;
  IPtr(std::nullptr_t) {}
  IPtr(I* p) : FPtr(p) {
    if (FPtr) FPtr->_AddRef();
  }
  IPtr(const IPtr& other) : IPtr(other.FPtr) {}
  IPtr(IPtr&& other) noexcept : FPtr(std::exchange(other.FPtr, nullptr)) {}
  template <class J, class = std::enable_if_t<std::is_convertible_v<J*, I*>>>
  IPtr(const IPtr<J>& other) : IPtr(static_cast<I*>(other.get())) {}
  template <class J, class = std::enable_if_t<std::is_convertible_v<J*, I*>>>
  IPtr(IPtr<J>&& other) noexcept : FPtr(other.Detach()) {}
  ~IPtr() { reset(); }

  IPtr& operator=(IPtr other) noexcept {
    std::swap(FPtr, other.FPtr);
    return *this;
  }
  IPtr& operator=(std::nullptr_t) {
    reset();
    return *this;
  }

  // Takes over a reference that was already added (as QueryInterface gives).
  static IPtr Attach(I* p) {
    IPtr r;
    r.FPtr = p;
    return r;
  }
  // Gives up the reference without releasing it.
  I* Detach() { return std::exchange(FPtr, nullptr); }

  void reset() {
    if (I* p = std::exchange(FPtr, nullptr)) p->_Release();
  }
  I* get() const { return FPtr; }
  I* operator->() const { return FPtr; }
  I& operator*() const { return *FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }

  template <class J>
  friend bool operator==(const IPtr& a, const IPtr<J>& b) {
    return a.get() == b.get();
  }
  friend bool operator==(const IPtr& a, std::nullptr_t) { return a.FPtr == nullptr; }
  friend bool operator==(const IPtr& a, const I* b) { return a.FPtr == b; }

 private:
  I* FPtr = nullptr;
};

// Queries an interface of an interface; false (and AOut cleared) when the
// object does not implement it.
template <class I>
bool Supports(IInterface* AIntf, IPtr<I>& AOut) {
  void* raw = nullptr;
  if (AIntf && AIntf->QueryInterface(I::IID, &raw) == S_OK) {
    AOut = IPtr<I>::Attach(static_cast<I*>(raw));
    return true;
  }
  AOut = nullptr;
  return false;
}
template <class I, class J>
bool Supports(const IPtr<J>& AIntf, IPtr<I>& AOut) {
  return Supports(static_cast<IInterface*>(AIntf.get()), AOut);
}
template <class I>
bool Supports(TObject* AObject, IPtr<I>& AOut) {
  void* raw = nullptr;
  if (AObject && AObject->GetInterface(I::IID, &raw)) {
    AOut = IPtr<I>(static_cast<I*>(raw));
    return true;
  }
  AOut = nullptr;
  return false;
}
// Whether the object implements the interface (no reference is taken).
inline bool Supports(TObject* AObject, const TGUID& AIID) {
  void* raw = nullptr;
  return AObject && AObject->GetInterface(AIID, &raw);
}

// An object owned by its interface references: the count starts at 0 and the
// last _Release deletes it.
class TInterfacedObject : public TObject, public virtual IInterface {
  KESTRANE_CLASS(TInterfacedObject, TObject)
  KESTRANE_INTERFACES(IInterface)

 public:
  TInterfacedObject() = default;
  HRESULT QueryInterface(const TGUID& AIID, void** AObj) override {
    if (GetInterface(AIID, AObj)) {
      _AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  Integer _AddRef() override { return ++FRefCount; }
  Integer _Release() override {
    Integer r = --FRefCount;
    if (r == 0) delete this;
    return r;
  }
  Integer RefCount() const { return FRefCount; }

 protected:
  Integer FRefCount = 0;
};

}  // namespace kestrane
