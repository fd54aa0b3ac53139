// The registry of style hooks.

#include <algorithm>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Themes.h"

namespace kestrane {

// A function-local static, built on first call; every caller shares its one hook list.
TStyleEngine* TStyleManager::Engine() {
  static TStyleEngine engine;
  return &engine;
}

void TStyleEngine::RegisterStyleHook(TClass AControlClass, TClass AHookClass) {
  if (!AControlClass || !AHookClass || !AHookClass->InheritsFrom(TStyleHook::StaticClass()))
    throw EInvalidOperation(u"Invalid style hook class");
  std::pair<TClass, TClass> entry{AControlClass, AHookClass};
  // Only the same control/hook pair is a duplicate; one control class may hold several hooks.
  if (std::find(FHooks.begin(), FHooks.end(), entry) != FHooks.end())
    throw EInvalidOperation(Format(u"Style hook already registered for %s", {AControlClass->ClassName()}));
  FHooks.push_back(entry);
}

// A pair never registered leaves the list unchanged.
void TStyleEngine::UnRegisterStyleHook(TClass AControlClass, TClass AHookClass) {
  FHooks.erase(std::remove(FHooks.begin(), FHooks.end(), std::pair<TClass, TClass>{AControlClass, AHookClass}),
               FHooks.end());
}

std::vector<TClass> TStyleEngine::HookClasses(TClass AControlClass) const {
  std::vector<TClass> result;
  // Climbs from the class through its parents, stopping at the first level with any hook; that
  // level's hooks all return, in registration order.
  for (TClass c = AControlClass; c && result.empty(); c = c->ClassParent())
    for (auto& [control, hook] : FHooks)
      if (control == c) result.push_back(hook);
  return result;
}

}  // namespace kestrane
