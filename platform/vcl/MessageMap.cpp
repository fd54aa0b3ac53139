/*
 * Keeps a registry from each class to the function that builds its handler table. Dispatch walks
 * from the given class up through its parents and runs the first handler it finds for the message
 * id.
 */
#include "platform/vcl/MessageMap.h"

namespace kestrane {

namespace {
std::unordered_map<TClass, const TMessageMap& (*)()>& Registry() {
  // This is a function-local static, so registrations made during static initialization find it
  // built on first use.
  static std::unordered_map<TClass, const TMessageMap& (*)()> registry;
  return registry;
}
}  // namespace

void RegisterMessageMap(TClass AClass, const TMessageMap& (*AMap)()) { Registry()[AClass] = AMap; }

bool DispatchMessageMap(TObject* AObject, TClass AClass, TMessage& AMessage) {
  const auto& registry = Registry();
  for (TClass c = AClass; c; c = c->ClassParent()) {
    auto it = registry.find(c);
    if (it == registry.end()) continue;
    const TMessageMap& map = it->second();
    auto h = map.find(AMessage.Msg);
    if (h != map.end()) {
      h->second(AObject, AMessage);
      return true;
    }
  }
  return false;
}

}  // namespace kestrane
