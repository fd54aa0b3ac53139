/*
 * Keeps a program-wide list of embedded resources, filled by static registration objects and
 * searched by name and type ignoring ASCII case. A resource handle is a pointer to its list entry,
 * loading gives its byte pointer and locking returns that pointer unchanged. TResourceStream reads
 * the bytes in place.
 */
#include "platform/rtl/Resources.h"

#include <vector>

#include "platform/rtl/Text.h"

namespace kestrane {

namespace {
// A function-local static is built on first use, so registrations made by static objects in other
// files never find it unconstructed.
std::vector<TResourceData>& Registry() {
  static std::vector<TResourceData> registry;
  return registry;
}
}  // namespace

ResourceRegistration::ResourceRegistration(const char16_t* AName, const char16_t* AType, const unsigned char* AData,
                                           size_t ASize) {
  Registry().push_back(TResourceData{AName, AType, AData, ASize});
}

const TResourceData* FindResource(std::u16string_view AName, std::u16string_view AType) {
  // Linear search; when a name and type were registered twice, the first entry wins.
  for (const TResourceData& r : Registry())
    if (AsciiSameText(r.Name, AName) && AsciiSameText(r.Type, AType)) return &r;
  return nullptr;
}

HRSRC FindResourceW(HMODULE, LPCWSTR lpName, LPCWSTR lpType) {
  // A null name or type is reported like a missing resource.
  HRSRC r = lpName && lpType ? FindResource(lpName, lpType) : nullptr;
  if (!r) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return r;
}

HGLOBAL LoadResource(HMODULE, HRSRC hResInfo) { return hResInfo ? hResInfo->Data : nullptr; }

DWORD SizeofResource(HMODULE, HRSRC hResInfo) { return hResInfo ? static_cast<DWORD>(hResInfo->Size) : 0; }

const void* LockResource(HGLOBAL hResData) { return hResData; }

TResourceStream::TResourceStream(HINSTANCE, const UnicodeString& AResName, const UnicodeString& AResType) {
  const TResourceData* r = FindResource(AResName, AResType);
  if (!r) throw EResNotFound(u"Resource " + AResName + u" not found");
  SetPointer(r->Data, static_cast<Int64>(r->Size));
}

Integer TResourceStream::Write(const void*, Integer) {
  throw EStreamError(u"Can't write to a read-only resource stream");
}

}  // namespace kestrane
