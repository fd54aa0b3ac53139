/*
 * Exercises the runtime class model. Each class declared with KESTRANE_CLASS gets a class
 * reference with a name, a parent, an inheritance test and, only for concrete classes, a factory.
 * KESTRANE_CLASS_META attaches a custom metaclass whose virtual class-level operations pass on to
 * subclasses. A registry maps names to class references, looked up ignoring case.
 */
#include <gtest/gtest.h>

#include "platform/rtl/ClassModel.h"

namespace kestrane {
namespace {

class TShape : public TObject {
  KESTRANE_CLASS(TShape, TObject)
 public:
  // The pure virtual makes TShape abstract, which the factory test relies on.
  virtual int Corners() const = 0;
};

class TSquare : public TShape {
  KESTRANE_CLASS(TSquare, TShape)
 public:
  int Corners() const override { return 4; }
};

class TTile : public TSquare {
  KESTRANE_CLASS(TTile, TSquare)
};

TEST(ClassModel, NamesParentsAndInheritance) {
  TTile tile;
  TObject* obj = &tile;
  EXPECT_EQ(obj->ClassType(), TTile::StaticClass());
  EXPECT_EQ(obj->ClassName(), u"TTile");
  // ClassNameIs compares ignoring case, unlike ClassName's exact string.
  EXPECT_TRUE(obj->ClassNameIs(u"ttile"));
  EXPECT_EQ(TTile::StaticClass()->ClassParent(), TSquare::StaticClass());
  EXPECT_EQ(TShape::StaticClass()->ClassParent(), TObject::StaticClass());
  // TObject is the root, so its parent is null.
  EXPECT_EQ(TObject::StaticClass()->ClassParent(), nullptr);
  EXPECT_TRUE(obj->InheritsFrom(TShape::StaticClass()));
  EXPECT_TRUE(obj->InheritsFrom(TObject::StaticClass()));
  // Every class counts as inheriting from itself.
  EXPECT_TRUE(obj->InheritsFrom(TTile::StaticClass()));
  EXPECT_FALSE(TSquare::StaticClass()->InheritsFrom(TTile::StaticClass()));
}

TEST(ClassModel, FactoriesOnlyForConstructibleClasses) {
  EXPECT_FALSE(TShape::StaticClass()->HasFactory());
  // Without a factory, CreateInstance throws rather than returning null.
  EXPECT_THROW(TShape::StaticClass()->CreateInstance(), EInvalidOperation);
  TClass cls = TTile::StaticClass();
  // TTile declares no Corners of its own but inherits TSquare's, so it is constructible and the
  // instance answers 4.
  std::unique_ptr<TObject> made(cls->CreateInstance());
  EXPECT_EQ(made->ClassType(), cls);
  EXPECT_EQ(static_cast<TShape*>(made.get())->Corners(), 4);
}

// Class-level virtual operations, called on the class without an instance.
class TTraits;
class TTraitsMeta : public TMetaClass {
 public:
  using TMetaClass::TMetaClass;
  virtual int Hash(int key) const { return key; }
  virtual bool Accepts(int) const { return true; }
};

class TTraits : public TObject {
  KESTRANE_CLASS_META(TTraits, TObject, TTraitsMeta)
};

class TModTraitsMeta : public TTraitsMeta {
 public:
  using TTraitsMeta::TTraitsMeta;
  int Hash(int key) const override { return key % 7; }
};

class TModTraits : public TTraits {
  KESTRANE_CLASS_META(TModTraits, TTraits, TModTraitsMeta)
};

// Declares no metaclass of its own: inherits TModTraits' operations.
class TModTraits2 : public TModTraits {
  KESTRANE_CLASS(TModTraits2, TModTraits)
};

TEST(ClassModel, MetaclassVirtualOperationsAreInherited) {
  const TTraitsMeta* traits = TModTraits::StaticClass();
  // TModTraitsMeta overrides Hash: 23 % 7 gives 2.
  EXPECT_EQ(traits->Hash(23), 2);
  EXPECT_TRUE(traits->Accepts(1));
  traits = TTraits::StaticClass();
  EXPECT_EQ(traits->Hash(23), 23);
  // TModTraits2 uses plain KESTRANE_CLASS, yet its class reference still converts to TTraitsMeta*
  // and hashes with the modulo. Its class object therefore takes the parent's metaclass type,
  // while name and parent stay its own.
  traits = TModTraits2::StaticClass();
  EXPECT_EQ(traits->Hash(23), 2);
  EXPECT_EQ(traits->ClassName(), u"TModTraits2");
  EXPECT_EQ(traits->ClassParent(), TModTraits::StaticClass());
}

TEST(ClassModel, RegistryFindsClassesIgnoringCase) {
  RegisterClass(TTile::StaticClass());
  RegisterClass(TTile::StaticClass());  // twice is harmless
  EXPECT_EQ(FindClass(u"ttILE"), TTile::StaticClass());
  // GetClass returns null for an unregistered name, while FindClass throws EClassNotFound with the
  // name in the message.
  EXPECT_EQ(GetClass(u"TSquare"), nullptr);
  try {
    FindClass(u"TSquare");
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), u"Class TSquare not found");
  }
  // One UnRegisterClass removes the class even though it was registered twice.
  UnRegisterClass(TTile::StaticClass());
  EXPECT_EQ(GetClass(u"TTile"), nullptr);
}

}  // namespace
}  // namespace kestrane
