#pragma once
// The component interface every component of the library implements.

#include "core/QZTTypes.h"
#include "platform/rtl/Interfaces.h"

namespace kestrane {

// The library's packages; a component names the one it belongs to.
enum TQZTPackage : Byte { pkgCore, pkgXml, pkgDockStyles, pkgDocking, pkgAppServices };

class IQZTComponent : public virtual IInterface {
  KESTRANE_INTERFACE(IQZTComponent, IInterface, "{8E3C51D2-6F0A-4B7E-9C21-3D5A7B14E0C9}")

 public:
  virtual TQZTPackage getQZTPackage() = 0;

 protected:
  ~IQZTComponent() = default;
};

}  // namespace kestrane
