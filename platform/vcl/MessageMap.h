#pragma once
// Message-handler tables: each class may name handlers for message ids; a
// message goes to the handler of the most derived class that has one, and a
// handler reaches its ancestors' handling through Inherited (which ends in
// the object's DefaultHandler when no ancestor handles that id).
//
//   class TFoo : public TBar {
//     KESTRANE_CLASS(TFoo, TBar)
//     KESTRANE_MESSAGE_MAP()
//    protected:
//     void WMPaint(TMessage& Message);
//   };
//   // in the .cpp
//   KESTRANE_MESSAGE_HANDLERS(TFoo, MsgHandler(WM_PAINT, &TFoo::WMPaint))

#include <functional>
#include <unordered_map>

#include "platform/rtl/ClassModel.h"
#include "platform/win/WinTypes.h"

namespace kestrane {

using TMessageHandler = std::function<void(TObject*, TMessage&)>;
using TMessageMap = std::unordered_map<UINT, TMessageHandler>;

struct TMessageMapEntry {
  UINT Msg;
  TMessageHandler Handler;
};

template <class C>
TMessageMapEntry MsgHandler(UINT AMsg, void (C::*AMethod)(TMessage&)) {
  return {AMsg, [AMethod](TObject* AObject, TMessage& AMessage) { (static_cast<C*>(AObject)->*AMethod)(AMessage); }};
}

// The table of a class is built on first use from the function registered here.
void RegisterMessageMap(TClass AClass, const TMessageMap& (*AMap)());

// Looks for a handler of AMessage.Msg in AClass and its ancestors and runs it;
// false when there is none.
bool DispatchMessageMap(TObject* AObject, TClass AClass, TMessage& AMessage);

#define KESTRANE_MESSAGE_MAP()                        \
 public:                                              \
  static const ::kestrane::TMessageMap& MessageMap(); \
                                                      \
 private:

#define KESTRANE_MESSAGE_HANDLERS(Self, ...)                                                                 \
  const ::kestrane::TMessageMap& Self::MessageMap() {                                                        \
    static const ::kestrane::TMessageMap map = [] {                                                          \
      ::kestrane::TMessageMap m;                                                                             \
      for (auto& e : std::initializer_list<::kestrane::TMessageMapEntry>{__VA_ARGS__}) m[e.Msg] = e.Handler; \
      return m;                                                                                              \
    }();                                                                                                     \
    return map;                                                                                              \
  }                                                                                                          \
  [[maybe_unused]] static const bool kestrane_message_map_##Self =                                           \
      (::kestrane::RegisterMessageMap(Self::StaticClass(), &Self::MessageMap), true);

}  // namespace kestrane
