#pragma once
// Resources embedded in the program by the build (kestrane_resources in
// cmake/Kestrane.cmake): named blocks of bytes of a named type, found by name
// and type ignoring ASCII case. All of them belong to the one program module,
// HInstance.

#include <string_view>

#include "platform/rtl/Streams.h"

namespace kestrane {

struct TResourceData {
  std::u16string_view Name;
  std::u16string_view Type;
  const unsigned char* Data;
  size_t Size;
};

// A static object of a generated source registers one resource for the life
// of the program.
class ResourceRegistration {
 public:
  ResourceRegistration(const char16_t* AName, const char16_t* AType, const unsigned char* AData, size_t ASize);
};

// The resource, or nullptr when there is none of that name and type.
const TResourceData* FindResource(std::u16string_view AName, std::u16string_view AType);

// The module handle calls take; every value names the program itself.
using HMODULE = uintptr_t;
using HINSTANCE = HMODULE;
using HRSRC = const TResourceData*;
using HGLOBAL = const void*;
constexpr HINSTANCE HInstance = 0x400000;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// The system calls on top: FindResourceW gives nullptr with
// ERROR_RESOURCE_NAME_NOT_FOUND when missing.
HRSRC FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType);
HGLOBAL LoadResource(HMODULE hModule, HRSRC hResInfo);
DWORD SizeofResource(HMODULE hModule, HRSRC hResInfo);
const void* LockResource(HGLOBAL hResData);

// A read-only stream over a resource; EResNotFound "Resource %s not found"
// when it is missing, EStreamError "Can't write to a read-only resource
// stream" on writing.
class TResourceStream : public TCustomMemoryStream {
  KESTRANE_CLASS(TResourceStream, TCustomMemoryStream)

 public:
  TResourceStream(HINSTANCE AInstance, const UnicodeString& AResName, const UnicodeString& AResType);
  Integer Write(const void* ABuffer, Integer ACount) override;
};

}  // namespace kestrane
