#pragma once
// What every unit of the XML library shares: the base class of its counted
// objects, its errors, the nesting rule and a prefetch helper. Library code
// works on the classes; other subsystems see only the interfaces of QZTXML.h.

#include <algorithm>
#include <string_view>
#include <utility>

#include "xml/QZTXML.h"

namespace kestrane {

// Raises the library's message `id` as a plain Exception.
[[noreturn]] void QZTXmlError(Integer id);
[[noreturn]] void QZTXmlError(Integer id, std::u16string_view arg);
[[noreturn]] void QZTXmlDepthError();

// Walks count levels from the document (0); a walk from any other node counts
// that node as level 1. The parser opens at most QZTXmlMaxDepth elements, so
// no node below level QZTXmlMaxDepth has children: every walk (writer, clone,
// text, binary form) refuses the children of a node deeper than that and
// nothing less, so a tree the parser accepts passes all of them.
inline void QZTXmlCheckLevel(Integer aLevel) {
  if (aLevel > QZTXmlMaxDepth) QZTXmlDepthError();
}

// A new counted object of the library, holding its first reference.
template <class T, class... TArgs>
IPtr<T> QZTXmlNew(TArgs&&... anArgs) {
  return IPtr<T>(new T(std::forward<TArgs>(anArgs)...));
}

class TQZTXmlBase : public TInterfacedObject, public virtual IQZTXmlBase {
  KESTRANE_CLASS(TQZTXmlBase, TInterfacedObject)

 public:
  TObject* GetObject() override { return this; }
};

// Starts fetching the cache lines of the bytes at p (at most 512 bytes):
// walks over a big tree ask for what comes next ahead of time.
inline void QZTXmlPrefetch(const void* p, size_t aBytes) {
  const auto* at = static_cast<const char*>(p);
  const size_t n = std::min<size_t>(aBytes, 512);
  for (size_t k = 0; k < n; k += 64) __builtin_prefetch(at + k);
  if (n) __builtin_prefetch(at + n - 1);
}

}  // namespace kestrane
