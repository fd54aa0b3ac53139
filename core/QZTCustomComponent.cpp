/*
 * Implements a nested update counter. BeginUpdate raises it; EndUpdate lowers it, never below
 * zero, and once it reaches zero with AValue true calls DoChange, which fires OnChange only when
 * no update is running and a handler is set.
 */
#include "core/QZTCustomComponent.h"

#include "platform/rtl/TypInfo.h"

namespace kestrane {

TQZTCustomComponent::TQZTCustomComponent(TComponent* AOwner) : TComponent(AOwner) { FUpdateCount = 0; }

void TQZTCustomComponent::BeginUpdate() { ++FUpdateCount; }  // 16 bits, wraps like the field

void TQZTCustomComponent::EndUpdate(bool AValue) {
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount == 0 && AValue) DoChange();
}

TQZTPackage TQZTCustomComponent::getQZTPackage() { return pkgCore; }

void TQZTCustomComponent::DoChange() {
  if (!IsUpdating() && FOnChange) FOnChange(this);
}

// Goes through the virtual DoChange, so a subclass's override runs here too.
void TQZTCustomComponent::Changed() { DoChange(); }

KESTRANE_PUBLISH(TQZTCustomComponent, Prop(u"About", &TQZTCustomComponent::About, &TQZTCustomComponent::SetAbout),
                 Prop(u"OnChange", &TQZTCustomComponent::OnChange, &TQZTCustomComponent::SetOnChange))

}  // namespace kestrane
