#pragma once
// Component descriptions: a readable text that creates a tree of components
// (a form with its controls, menus and other components), and writes one back.
//
// The text (UTF-8) holds one root object. An object is a class name, an
// optional component name and a braced body of properties and child objects
// in order; "//" starts a comment that runs to the end of the line:
//
//   TfrmMain frmMain {
//     Caption = "Kestrane"                     // string: "\"", "\\", "\n", "\r", "\t", "\uXXXX"
//     Left = 260                               // integer
//     Ratio = 0.75                             // float
//     Color = clBtnFace                        // identifier: enumeration value, named constant,
//     Menu = MainMenu1                         //   component (a dotted name reaches another form),
//     OnClose = FormClose                      //   or published method of the root
//     BorderIcons = [biSystemMenu, biMinimize] // set
//     Font = {                                 // nested object (persistent property)
//       Name = "Verdana"
//     }
//     Lines = [                                // list of strings; lists of blocks are
//       "first",                               //   the items of a collection
//       "second"
//     ]
//     Layout = <3C3F786D6C>                    // binary data (DefineBinaryProperty), hex
//     TPanel Panel1 {                          // child object: class, name, body
//     }
//   }
//
// Properties are published properties (TypInfo.h) or ones the object defines
// itself (DefineProperties). Reading creates every object in order (the
// component order is the written order), resolves component references when
// all exist, then calls Loaded once per component, root first, in that order.
// While they are read, components carry csLoading and csReading. An error
// (EReadError; EParserError for the syntax) names the line, the object and
// the property; nothing made by a failed read survives it.
//
// Writing goes through the same registry: a property is written unless its
// "stored" rule says no, or it equals its default (with an ancestor: the
// ancestor's value).

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/TypInfo.h"

namespace kestrane {

KESTRANE_EXCEPTION(EParserError, EReadError)

// Bounds on what a description may hold.
constexpr size_t MaxDescriptionSize = 16 * 1024 * 1024;
constexpr Integer MaxDescriptionDepth = 64;
constexpr size_t MaxDescriptionIdentifier = 255;
constexpr Integer MaxDescriptionObjects = 10000;

// ---------------------------------------------------------------------------
// The description as data: what the text says, before any object exists.

struct TDescProperty;

struct TDescValue {
  enum TKind { vkInteger, vkFloat, vkString, vkIdent, vkList, vkBlock, vkBinary };
  TKind Kind = vkInteger;
  Int64 Int = 0;
  double Float = 0;
  UnicodeString Str;                  // string or identifier
  std::vector<TDescValue> Items;      // list
  std::vector<TDescProperty> Props;   // block
  std::vector<unsigned char> Binary;  // binary
  Integer Line = 0;
};

struct TDescProperty {
  UnicodeString Name;
  TDescValue Value;
  Integer Line = 0;
};

struct TDescObject {
  UnicodeString ClassName;
  UnicodeString Name;
  std::vector<TDescProperty> Props;
  std::vector<TDescObject> Children;
  Integer Line = 0;
};

// The text to data; EParserError "Line %d: ..." on a syntax error or a
// bound exceeded.
TDescObject ParseDescription(std::string_view AText);
// Data to text, in the one layout the writer uses.
std::string FormatDescription(const TDescObject& AObject);

// ---------------------------------------------------------------------------
// Filers

using TReaderProc = std::function<void(TReader* Reader)>;
using TWriterProc = std::function<void(TWriter* Writer)>;
using TStreamProc = std::function<void(TStream* Stream)>;

class TFiler : public TObject {
  KESTRANE_CLASS(TFiler, TObject)

 public:
  explicit TFiler(TStream* AStream) : FStream(AStream) {}

  TStream* Stream() const { return FStream; }
  // The component whose description is read or written.
  TComponent* Root() const { return FRoot; }
  virtual void SetRoot(TComponent* AValue) { FRoot = AValue; }
  // Names of references and methods are relative to this component.
  TComponent* LookupRoot() const { return FLookupRoot; }
  // What the object being written is compared with (nil: the defaults).
  TPersistent* Ancestor() const { return FAncestor; }
  void SetAncestor(TPersistent* AValue) { FAncestor = AValue; }

  // A property of the object's own making (from DefineProperties): read with
  // AReadData when the description has it; written with AWriteData (which
  // writes one value) when AHasData.
  virtual void DefineProperty(const UnicodeString& AName, const TReaderProc& AReadData, const TWriterProc& AWriteData,
                              bool AHasData) = 0;
  // The same for a block of bytes, passed as a memory stream.
  virtual void DefineBinaryProperty(const UnicodeString& AName, const TStreamProc& AReadData,
                                    const TStreamProc& AWriteData, bool AHasData) = 0;

 protected:
  TStream* FStream;
  TComponent* FRoot = nullptr;
  TComponent* FLookupRoot = nullptr;
  TPersistent* FAncestor = nullptr;
};

using TReferenceNameEvent = std::function<void(TReader* Reader, UnicodeString& Name)>;

class TReader : public TFiler {
  KESTRANE_CLASS(TReader, TFiler)

 public:
  // The description is read from the stream's position to its end.
  explicit TReader(TStream* AStream);
  ~TReader() override;

  // Reads the whole description into ARoot (its class must be the one the
  // description names), or into a new component of the named registered
  // class when ARoot is nil. Returns the root.
  TComponent* ReadRootComponent(TComponent* ARoot);

  // The owner of the components being created (the root).
  TComponent* Owner() const { return FOwner; }
  // The component the object being read goes into (GetChildParent of the
  // enclosing object).
  TComponent* Parent() const { return FParent; }

  // Properties, then children, of the object being read (TComponent::ReadState).
  void ReadData(TComponent* AInstance);

  // Values of a defined property, in order.
  Int64 ReadInt64();
  Integer ReadInteger();
  bool ReadBoolean();
  double ReadFloat();
  UnicodeString ReadString();
  UnicodeString ReadIdent();
  void ReadListBegin();
  bool EndOfList();
  void ReadListEnd();

  // Every component name the description refers to passes through here
  // first (OnReferenceName may rename it).
  virtual void ReferenceName(UnicodeString& AName);
  const TReferenceNameEvent& OnReferenceName() const { return FOnReferenceName; }
  void SetOnReferenceName(TReferenceNameEvent AValue) { FOnReferenceName = std::move(AValue); }

  void DefineProperty(const UnicodeString& AName, const TReaderProc& AReadData, const TWriterProc& AWriteData,
                      bool AHasData) override;
  void DefineBinaryProperty(const UnicodeString& AName, const TStreamProc& AReadData, const TStreamProc& AWriteData,
                            bool AHasData) override;

 private:
  struct TFixup;
  struct TCursor;
  TComponent* ReadComponent(const TDescObject& ADesc);
  void ReadProperties(TPersistent* AInstance, const std::vector<TDescProperty>& AProps, const UnicodeString& APath);
  void ReadProperty(TPersistent* AInstance, const TDescProperty& AProp, const UnicodeString& APath);
  void ReadPublished(TPersistent* AInstance, PPropInfo AInfo, const TDescValue& AValue, const UnicodeString& APath);
  void ReadObjectValue(TPersistent* AObject, const TDescValue& AValue, const UnicodeString& APath);
  void DoFixups();
  const TDescValue& NextValue(const char16_t* AExpected);
  [[noreturn]] void Error(Integer ALine, const UnicodeString& APath, const UnicodeString& AMessage) const;

  TComponent* FOwner = nullptr;
  TComponent* FParent = nullptr;
  const TDescObject* FCurrent = nullptr;
  UnicodeString FCurrentName;  // the object being read, for messages
  Integer FDepth = 0;
  std::vector<TComponent*> FCreated;  // in creation order, freed backwards on failure
  std::vector<TComponent*> FLoaded;
  std::vector<TFixup> FFixups;
  // The defined property being looked for and its value.
  const TDescProperty* FPropDesc = nullptr;
  bool FPropHandled = false;
  std::vector<TCursor> FCursors;
  TReferenceNameEvent FOnReferenceName;
};

class TWriter : public TFiler {
  KESTRANE_CLASS(TWriter, TFiler)

 public:
  explicit TWriter(TStream* AStream) : TFiler(AStream) {}

  // Writes ARoot and everything it keeps, leaving out what equals AAncestor
  // (a component of the same class, or nil for the defaults).
  void WriteDescendent(TComponent* ARoot, TComponent* AAncestor);
  void WriteRootComponent(TComponent* ARoot) { WriteDescendent(ARoot, nullptr); }
  // One object: its properties (TComponent::WriteState -> WriteData) and children.
  void WriteComponent(TComponent* AComponent);
  void WriteData(TComponent* AInstance);

  // Values of a defined property: exactly one value, which may be a list.
  void WriteInteger(Int64 AValue);
  void WriteBoolean(bool AValue);
  void WriteFloat(double AValue);
  void WriteString(const UnicodeString& AValue);
  void WriteIdent(const UnicodeString& AValue);
  void WriteListBegin();
  void WriteListEnd();

  void DefineProperty(const UnicodeString& AName, const TReaderProc& AReadData, const TWriterProc& AWriteData,
                      bool AHasData) override;
  void DefineBinaryProperty(const UnicodeString& AName, const TStreamProc& AReadData, const TStreamProc& AWriteData,
                            bool AHasData) override;

 private:
  void WriteProperties(TPersistent* AInstance, TPersistent* AAncestor, std::vector<TDescProperty>& AOut);
  bool WritePublished(TPersistent* AInstance, TPersistent* AAncestor, PPropInfo AInfo, TDescValue& AOut);
  bool WriteObjectValue(TPersistent* AObject, TPersistent* AAncestor, TDescValue& AOut);
  UnicodeString ReferenceText(TComponent* AComponent) const;
  void AddValue(TDescValue AValue);

  TComponent* FRootAncestor = nullptr;
  TDescObject FResult;
  TDescObject* FObject = nullptr;  // the object being written
  std::vector<TDescProperty>* FProps = nullptr;
  std::vector<TDescValue*> FValueStack;  // lists open while a defined property writes
  TDescValue FDefined;                   // the one value a defined property wrote
  bool FDefinedSet = false;
};

// ---------------------------------------------------------------------------
// Whole descriptions

// Reads a description from the stream into AInstance (nil: a new component
// of the class it names). Returns the root.
TComponent* ReadComponent(TStream* AStream, TComponent* AInstance);
// Writes AInstance's description to the stream (UTF-8).
void WriteComponent(TStream* AStream, TComponent* AInstance, TComponent* AAncestor = nullptr);
// The embedded resource of type RCDATA named AResName read into AInstance;
// EResNotFound when there is no such resource.
TComponent* ReadComponentRes(const UnicodeString& AResName, TComponent* AInstance);
// The description of AInstance's class (a resource named after the class)
// read into it; false when there is none.
bool InitInheritedComponent(TComponent* AInstance);

// Looks a component up by name among the process's top-level components (the
// forms of the screen, once the control layer registers its lookup); the
// first lookup that finds one wins. Nil when none does.
using TFindGlobalComponent = TComponent* (*)(std::u16string_view AName);
void RegisterFindGlobalComponentProc(TFindGlobalComponent AProc);
void UnregisterFindGlobalComponentProc(TFindGlobalComponent AProc);
TComponent* FindGlobalComponent(std::u16string_view AName);
// A dotted path: the first name relative to ARoot (ARoot itself by its name,
// else its owned components), else a global component; each further name an
// owned component of the one before. Nil when any step fails.
TComponent* FindNestedComponent(TComponent* ARoot, std::u16string_view APath);

}  // namespace kestrane
