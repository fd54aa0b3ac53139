/*
 * Tests reference-counted interfaces. IIDs are parsed at compile time, and one object reached
 * through several interface chains shares a single count. Supports is queried by pointer and by
 * IID, and the object is destroyed when the last IPtr releases it. TElement implements IElement,
 * whose parent is INode, and INamed; IUnused is implemented by nothing, so queries for it fail.
 */
#include <gtest/gtest.h>

#include "platform/rtl/Interfaces.h"

namespace kestrane {
namespace {

class INode : public virtual IInterface {
  KESTRANE_INTERFACE(INode, IInterface, "{1D3A7C10-0000-4000-8000-000000000001}")
 public:
  virtual int Kind() = 0;
};

class IElement : public INode {
  KESTRANE_INTERFACE(IElement, INode, "{1D3A7C10-0000-4000-8000-000000000002}")
 public:
  virtual UnicodeString Tag() = 0;
};

class INamed : public virtual IInterface {
  KESTRANE_INTERFACE(INamed, IInterface, "{1D3A7C10-0000-4000-8000-000000000003}")
 public:
  virtual UnicodeString Name() = 0;
};

class IUnused : public virtual IInterface {
  KESTRANE_INTERFACE(IUnused, IInterface, "{1D3A7C10-0000-4000-8000-000000000004}")
};

class TElement : public TInterfacedObject, public IElement, public INamed {
  KESTRANE_CLASS(TElement, TInterfacedObject)
  KESTRANE_INTERFACES(IElement, INamed)
 public:
  // When given a flag, the destructor sets it to true, so a test can see the exact moment of
  // deletion.
  explicit TElement(bool* destroyed = nullptr) : FDestroyed(destroyed) {}
  ~TElement() override {
    if (FDestroyed) *FDestroyed = true;
  }
  int Kind() override { return 1; }
  UnicodeString Tag() override { return u"item"; }
  UnicodeString Name() override { return u"named"; }

 private:
  bool* FDestroyed;
};

TEST(Interfaces, GuidsParseAndCompare) {
  // Hex digits parse in either case, and D4 holds the eight bytes of the last two groups.
  constexpr TGUID g = TGUID::Parse("{01234567-89AB-cdef-0123-456789ABCDEF}");
  static_assert(g.D1 == 0x01234567u && g.D2 == 0x89AB && g.D3 == 0xCDEF);
  static_assert(g.D4[0] == 0x01 && g.D4[7] == 0xEF);
  static_assert(!(INode::IID == IElement::IID));
  static_assert(IElement::IID == TGUID::Parse("{1d3a7c10-0000-4000-8000-000000000002}"));
}

TEST(Interfaces, OneCountAcrossSeveralChains) {
  bool destroyed = false;
  {
    // The IPtr takes the new object, giving it a count of 1.
    IPtr<IElement> element(new TElement(&destroyed));
    auto* object = dynamic_cast<TElement*>(element.get());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->RefCount(), 1);

    IPtr<INamed> named;
    ASSERT_TRUE(Supports(element, named));
    EXPECT_EQ(named->Name(), u"named");
    IPtr<INode> node;
    ASSERT_TRUE(Supports(named, node));  // a parent of a listed interface
    EXPECT_EQ(node->Kind(), 1);
    IPtr<INode> upcast = element;  // implicit conversion to a parent
    EXPECT_EQ(upcast, node);
    // element, named, node and upcast each hold one reference, which makes 4.
    EXPECT_EQ(object->RefCount(), 4);

    IPtr<IUnused> unused;
    EXPECT_FALSE(Supports(node, unused));
    EXPECT_TRUE(unused == nullptr);
    // Every object supports IInterface, while IUnused is not implemented.
    EXPECT_TRUE(Supports(object, IInterface::IID));
    EXPECT_FALSE(Supports(object, IUnused::IID));

    IPtr<INode> moved = std::move(node);
    EXPECT_FALSE(node);
    // A move hands over the reference and empties node, so the count stays 4.
    EXPECT_EQ(object->RefCount(), 4);
    element = nullptr;
    named.reset();
    upcast = moved;  // self-assignment of the same object
    // Releasing element and named leaves moved and upcast, so the count is 2. Upcast already
    // pointed at the same object, so assigning moved to it changes nothing.
    EXPECT_EQ(object->RefCount(), 2);
    EXPECT_FALSE(destroyed);
  }
  EXPECT_TRUE(destroyed);
}

TEST(Interfaces, SupportsOnAFreshObjectDeletesItWhenNothingHoldsIt) {
  bool destroyed = false;
  IPtr<INamed> named;
  // The raw object starts at count 0. The query gives named the only reference, so releasing named
  // deletes the object.
  EXPECT_TRUE(Supports(static_cast<TObject*>(new TElement(&destroyed)), named));
  EXPECT_FALSE(destroyed);
  named = nullptr;
  EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace kestrane
