#pragma once
// The base classes of the class library: persistent objects, components with
// owner/owned lifetime, pointer lists and string lists.

#include <functional>
#include <string_view>
#include <vector>

#include "platform/rtl/ClassModel.h"
#include "platform/rtl/Interfaces.h"
#include "platform/rtl/Sets.h"

namespace kestrane {

class TStream;
class TFiler;
class TReader;
class TWriter;
class TComponent;

using TNotifyEvent = std::function<void(TObject* Sender)>;

// ---------------------------------------------------------------------------
// TPersistent: objects that can be assigned to one another.

class TPersistent : public TObject {
  KESTRANE_CLASS(TPersistent, TObject)

 public:
  // Copies ASource into this object: ASource's AssignTo decides; with no
  // taker, EConvertError "Cannot assign a <source class> to a <class>".
  virtual void Assign(TPersistent* ASource);
  virtual UnicodeString GetNamePath() const;

 protected:
  friend class TReader;
  friend class TWriter;
  virtual void AssignTo(TPersistent* ADest);
  virtual TPersistent* GetOwner() const { return nullptr; }
  // Properties a description stores beyond the published ones
  // (TFiler::DefineProperty, DefineBinaryProperty; Streaming.h).
  virtual void DefineProperties(TFiler* Filer) { (void)Filer; }
  [[noreturn]] void AssignError(TPersistent* ASource);
};

// ---------------------------------------------------------------------------
// TComponent

enum TOperation { opInsert, opRemove };

using TGetChildProc = std::function<void(TComponent* Child)>;

enum TComponentStateItem {
  csLoading,
  csReading,
  csWriting,
  csDestroying,
  csDesigning,
  csAncestor,
  csUpdating,
  csFixups,
  csFreeNotification,
  csInline,
  csDesignInstance
};
using TComponentState = TSet<TComponentStateItem>;

// A component is owned by its owner, which deletes it (newest first) when it
// goes itself. Components that watch one another across owners use free
// notification: each is told (Notification with opRemove) when the other
// dies. As an interface the component is not counted: releasing it never
// deletes it.
class TComponent : public TPersistent, public virtual IInterface {
  KESTRANE_CLASS(TComponent, TPersistent)
  KESTRANE_INTERFACES(IInterface)

 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  // Deletes the component (after marking it and its owned ones destroying).
  void Free();

  TComponent* Owner() const { return FOwner; }
  Integer ComponentCount() const { return static_cast<Integer>(FComponents.size()); }
  // EListError "List index out of bounds (%d)" outside 0..ComponentCount-1.
  TComponent* Components(Integer AIndex) const;
  // The position in the owner's list, -1 without owner.
  Integer ComponentIndex() const;
  void SetComponentIndex(Integer AValue);

  const UnicodeString& Name() const { return FName; }
  // Empty or an identifier ("'%s' is not a valid component name"), unique
  // among the owner's components ignoring case ("A component named %s
  // already exists"), both EComponentError.
  virtual void SetName(const UnicodeString& ANewName);

  NativeInt Tag() const { return FTag; }
  void SetTag(NativeInt AValue) { FTag = AValue; }

  TComponentState ComponentState() const { return FComponentState; }
  // For readers of form descriptions and designers.
  void SetComponentState(TComponentState AState) { FComponentState = AState; }
  void SetDesigning(bool AValue, bool ASetChildren = true);

  // Owned component by name, ignoring case; nullptr when there is none.
  TComponent* FindComponent(std::u16string_view AName) const;
  // Changes whenever any component gains, loses or reorders its owned
  // components or is renamed: an index of components by name is good while
  // it stays the same.
  static uint64_t NamesStamp() { return FNamesStamp; }

  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  // Deletes every owned component, newest first.
  void DestroyComponents();
  // Marks this component and its owned ones csDestroying.
  void Destroying();

  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // After a form description was read: clears csLoading.
  virtual void Loaded();

  // --- Descriptions (Streaming.h)
  // Reads this component's properties and children (the base: Reader->ReadData).
  virtual void ReadState(TReader* Reader);
  virtual void WriteState(TWriter* Writer);
  // Each component a description keeps inside this one, in writing order
  // (the base: none; a root: every owned component without a parent).
  virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root);
  // Where the children read inside this component go.
  virtual TComponent* GetChildParent() { return this; }
  // A component with a parent is written inside it, not inside its owner.
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* AParent) { (void)AParent; }

  UnicodeString GetNamePath() const override;

  // IInterface without counting.
  HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;
  Integer _AddRef() override { return -1; }
  Integer _Release() override { return -1; }

 protected:
  // AComponent was inserted into or is being removed from this owner, or a
  // component this one watches dies. The base forgets a dying component's
  // free notification and passes the news on to every owned component.
  virtual void Notification(TComponent* AComponent, TOperation AOperation);
  virtual void ValidateRename(TComponent* AComponent, const UnicodeString& ACurName, const UnicodeString& ANewName);
  virtual void ChangeName(const UnicodeString& ANewName) { FName = ANewName; }
  // Points the owner's published field of this name at the component (or clears it).
  void SetReference(bool AEnable);
  TPersistent* GetOwner() const override { return FOwner; }

  TComponentState FComponentState;

 private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void RemoveNotification(TComponent* AComponent);

  TComponent* FOwner = nullptr;
  UnicodeString FName;
  NativeInt FTag = 0;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  static inline uint64_t FNamesStamp = 0;
};

// Identifier: a letter or "_" and then letters, digits or "_".
bool IsValidIdent(std::u16string_view AIdent);

// ---------------------------------------------------------------------------
// TList: a list of untyped pointers. Indexes outside the list raise
// EListError "List index out of bounds (%d)".

using TListSortCompare = std::function<int(void* Item1, void* Item2)>;

class TList : public TObject {
  KESTRANE_CLASS(TList, TObject)

 public:
  TList() = default;

  Integer Count() const { return static_cast<Integer>(FList.size()); }
  // Grows with nil items or shrinks; EListError "List count out of bounds
  // (%d)" for a negative count.
  void SetCount(Integer ACount);
  void* Items(Integer AIndex) const;
  void SetItems(Integer AIndex, void* AItem);
  void* operator[](Integer AIndex) const { return Items(AIndex); }

  Integer Add(void* AItem);
  void Insert(Integer AIndex, void* AItem);  // AIndex may equal Count
  void Delete(Integer AIndex);
  // Removes the first occurrence; its former index, or -1.
  Integer Remove(void* AItem);
  // Removes the first occurrence and returns it, or nullptr.
  void* Extract(void* AItem);
  Integer IndexOf(void* AItem) const;
  void Clear() { FList.clear(); }
  void Exchange(Integer AIndex1, Integer AIndex2);
  void Move(Integer ACurIndex, Integer ANewIndex);
  // Stable: equal items keep their order.
  void Sort(const TListSortCompare& ACompare);
  void* First() const { return Items(0); }
  void* Last() const { return Items(Count() - 1); }
  // Removes nil items.
  void Pack();

  const std::vector<void*>& List() const { return FList; }

 private:
  std::vector<void*> FList;
};

// ---------------------------------------------------------------------------
// TStrings / TStringList

enum TDuplicates { dupIgnore, dupAccept, dupError };

// An indexed list of strings, each with an object. Descendants keep the
// storage; everything else is built on the few abstract operations.
class TStrings : public TPersistent {
  KESTRANE_CLASS(TStrings, TPersistent)

 public:
  virtual Integer Count() const = 0;
  virtual UnicodeString Strings(Integer AIndex) const = 0;
  virtual void SetStrings(Integer AIndex, const UnicodeString& AValue);
  UnicodeString operator[](Integer AIndex) const { return Strings(AIndex); }
  virtual TObject* Objects(Integer AIndex) const = 0;
  virtual void SetObjects(Integer AIndex, TObject* AObject) = 0;

  Integer Add(const UnicodeString& AValue) { return AddObject(AValue, nullptr); }
  virtual Integer AddObject(const UnicodeString& AValue, TObject* AObject);
  void AddStrings(const TStrings* AStrings);
  virtual void Insert(Integer AIndex, const UnicodeString& AValue) = 0;
  void InsertObject(Integer AIndex, const UnicodeString& AValue, TObject* AObject);
  virtual void Delete(Integer AIndex) = 0;
  virtual void Clear() = 0;
  virtual void Exchange(Integer AIndex1, Integer AIndex2);
  virtual void Move(Integer ACurIndex, Integer ANewIndex);

  virtual Integer IndexOf(const UnicodeString& AValue) const;
  Integer IndexOfObject(TObject* AObject) const;
  Integer IndexOfName(const UnicodeString& AName) const;

  // "Name=Value" entries.
  UnicodeString Names(Integer AIndex) const;
  UnicodeString ValueFromIndex(Integer AIndex) const;
  UnicodeString Values(const UnicodeString& AName) const;
  // An empty value deletes the entry; an unknown name adds one.
  void SetValues(const UnicodeString& AName, const UnicodeString& AValue);
  WideChar NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(WideChar AValue) { FNameValueSeparator = AValue; }

  // Every string followed by CR LF.
  UnicodeString Text() const;
  // Splits at CR, LF or CR LF; a final line break adds no empty line.
  void SetText(std::u16string_view AText);

  // Items joined by the delimiter; items with blanks, control characters,
  // the delimiter or the quote are quoted with doubled inner quotes.
  UnicodeString DelimitedText() const;
  // Splits at the delimiter; unless StrictDelimiter, blanks also separate
  // items and are skipped around them; the quote groups.
  void SetDelimitedText(std::u16string_view AText);
  UnicodeString CommaText() const;
  void SetCommaText(std::u16string_view AText);
  WideChar Delimiter() const { return FDelimiter; }
  void SetDelimiter(WideChar AValue) { FDelimiter = AValue; }
  WideChar QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(WideChar AValue) { FQuoteChar = AValue; }
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool AValue) { FStrictDelimiter = AValue; }

  void BeginUpdate();
  void EndUpdate();
  Integer UpdateCount() const { return FUpdateCount; }

  // Reads the rest of the stream as text: a UTF-8 or UTF-16 byte-order mark
  // picks that encoding, otherwise the bytes are "ANSI". Writes "ANSI" when
  // every character has a byte there, else UTF-8 with its mark (nothing lost).
  void LoadFromStream(TStream* AStream);
  void SaveToStream(TStream* AStream) const;

  void Assign(TPersistent* ASource) override;
  // Same strings in the same order (objects are not compared).
  bool Equals(const TStrings* AStrings) const;

 protected:
  virtual void SetUpdateState(bool) {}
  virtual int CompareStrings(const UnicodeString& S1, const UnicodeString& S2) const;
  [[noreturn]] void Error(const char16_t* AFormat, Integer AIndex) const;

 private:
  UnicodeString JoinDelimited(WideChar ADelimiter, WideChar AQuote, bool AStrict) const;

  Integer FUpdateCount = 0;
  WideChar FDelimiter = u',';
  WideChar FQuoteChar = u'"';
  WideChar FNameValueSeparator = u'=';
  bool FStrictDelimiter = false;
};

class TStringList;
using TStringListSortCompare = std::function<int(TStringList* List, Integer Index1, Integer Index2)>;

class TStringList : public TStrings {
  KESTRANE_CLASS(TStringList, TStrings)

 public:
  TStringList() = default;
  explicit TStringList(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}
  ~TStringList() override;

  Integer Count() const override { return static_cast<Integer>(FList.size()); }
  UnicodeString Strings(Integer AIndex) const override;
  void SetStrings(Integer AIndex, const UnicodeString& AValue) override;
  TObject* Objects(Integer AIndex) const override;
  void SetObjects(Integer AIndex, TObject* AObject) override;

  // Sorted: at its place, with Duplicates deciding about an equal string
  // (dupIgnore returns the existing index, dupError raises EStringListError
  // "String list does not allow duplicates").
  Integer AddObject(const UnicodeString& AValue, TObject* AObject) override;
  // EStringListError "Operation not allowed on sorted list" when sorted.
  void Insert(Integer AIndex, const UnicodeString& AValue) override;
  void Delete(Integer AIndex) override;
  void Clear() override;
  void Exchange(Integer AIndex1, Integer AIndex2) override;
  Integer IndexOf(const UnicodeString& AValue) const override;

  // Binary search of a sorted list: true and the index when found (with
  // dupAccept the first of equal ones), else false and the insert position.
  bool Find(const UnicodeString& AValue, Integer& AIndex) const;
  void Sort();
  void CustomSort(const TStringListSortCompare& ACompare);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool AValue);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates AValue) { FDuplicates = AValue; }
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool AValue);
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool AValue) { FOwnsObjects = AValue; }

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(TNotifyEvent AValue) { FOnChange = std::move(AValue); }
  const TNotifyEvent& OnChanging() const { return FOnChanging; }
  void SetOnChanging(TNotifyEvent AValue) { FOnChanging = std::move(AValue); }

 protected:
  void SetUpdateState(bool AUpdating) override;
  int CompareStrings(const UnicodeString& S1, const UnicodeString& S2) const override;
  virtual void Changed();
  virtual void Changing();
  void InsertItem(Integer AIndex, const UnicodeString& AValue, TObject* AObject);

 private:
  struct TStringItem {
    UnicodeString FString;
    TObject* FObject = nullptr;
  };
  void CheckIndex(Integer AIndex) const;

  std::vector<TStringItem> FList;
  TDuplicates FDuplicates = dupIgnore;
  bool FSorted = false;
  bool FCaseSensitive = false;
  bool FOwnsObjects = false;
  TNotifyEvent FOnChange;
  TNotifyEvent FOnChanging;
};

}  // namespace kestrane
