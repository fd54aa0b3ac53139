#pragma once
// Base of the library's non-visual components: an update counter and an
// OnChange event fired when the outermost update ends.

#include "core/QZTTypes.h"
#include "core/intfQZTBase.h"
#include "platform/rtl/Classes.h"

namespace kestrane {

class TQZTCustomComponent : public TComponent, public virtual IQZTComponent {
  KESTRANE_CLASS(TQZTCustomComponent, TComponent)
  KESTRANE_INTERFACES(IQZTComponent)

 public:
  explicit TQZTCustomComponent(TComponent* AOwner);

  void BeginUpdate();
  // Ends one level (a count of 0 stays 0); at 0 notifies when AValue is True.
  void EndUpdate(bool AValue);
  bool IsUpdating() const { return FUpdateCount > 0; }
  Word UpdateCount() const { return FUpdateCount; }

  // The package this component belongs to; the interface's operation.
  TQZTPackage getQZTPackage() override;

  const TQZTAboutVar& About() const { return FAbout; }
  void SetAbout(const TQZTAboutVar& AValue) { FAbout = AValue; }
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent AValue) { FOnChange = std::move(AValue); }

 protected:
  // Fires OnChange unless an update is running.
  virtual void DoChange();
  virtual void Changed();

 private:
  TQZTAboutVar FAbout;
  TNotifyEvent FOnChange;
  Word FUpdateCount = 0;
};

}  // namespace kestrane
