/*
 * Tests the text streaming of component trees. The fixture classes publish properties, event
 * handlers and fields through registration macros, and TVault adds custom and binary properties.
 * Read turns bytes into a stream for ReadComponent, and Text writes a component through
 * WriteComponent back to UTF-8. The tests read kBench and check its values, forward and cross-root
 * references, handler binding, Loaded order and component state. They then check what the writer
 * leaves out by default or by ancestor, and the parser and formatter on their own. Last, a table
 * of broken descriptions must each raise its own EReadError and leave nothing behind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Collections.h"
#include "platform/rtl/MethodTable.h"
#include "platform/rtl/Streaming.h"
#include "platform/rtl/Text.h"

namespace kestrane {
namespace {

// ---------------------------------------------------------------------------
// Fixture classes: a root with published handlers and fields, and parts that
// log their Loaded calls, refer to one another and keep custom data.

std::vector<std::string>* gLoadedLog = nullptr;

enum TGadgetKind { gkPlain, gkFancy, gkOdd };
// Registers the value names, so the text carries gkFancy rather than a number, and an unknown name
// such as gkHuge is refused.
KESTRANE_ENUM_INFO(TGadgetKind, gkPlain, gkFancy, gkOdd)
enum TGadgetFlag { gfRed, gfGreen, gfBlue };
KESTRANE_ENUM_INFO(TGadgetFlag, gfRed, gfGreen, gfBlue)
using TGadgetFlags = TSet<TGadgetFlag>;

// A collection item: Spans of TGadget holds these, and they are written as a list of brace blocks.
class TSpan : public TCollectionItem {
  KESTRANE_CLASS(TSpan, TCollectionItem)
 public:
  Integer Width() const { return FWidth; }
  void SetWidth(Integer v) { FWidth = v; }
  const UnicodeString& Title() const { return FTitle; }
  void SetTitle(const UnicodeString& v) { FTitle = v; }
  // Starts at 50, the published default, so a new item writes no Width line, as the first span of
  // kBench shows.
  Integer FWidth = 50;
  UnicodeString FTitle;
};
// Default(50) lets the writer omit Width when it is 50; when reading, an absent Width keeps the
// field's starting value of 50.
KESTRANE_PUBLISH(TSpan, Prop(u"Width", &TSpan::Width, &TSpan::SetWidth).Default(50),
                 Prop(u"Title", &TSpan::Title, &TSpan::SetTitle))
KESTRANE_REGISTER_CLASS(TSpan)

// A nested persistent object.
class TMargins : public TPersistent {
  // Written inline as a "Margins = { }" block of its owner rather than as a component of its own.
  KESTRANE_CLASS(TMargins, TPersistent)
 public:
  Integer Left() const { return FLeft; }
  void SetLeft(Integer v) { FLeft = v; }
  Integer Top() const { return FTop; }
  void SetTop(Integer v) { FTop = v; }
  // Both start at 3, the published default, so a block naming only Left leaves Top at 3.
  Integer FLeft = 3, FTop = 3;
};
KESTRANE_PUBLISH(TMargins, Prop(u"Left", &TMargins::Left, &TMargins::SetLeft).Default(3),
                 Prop(u"Top", &TMargins::Top, &TMargins::SetTop).Default(3))

class TGadget : public TComponent {
  KESTRANE_CLASS(TGadget, TComponent)
 public:
  // The collection holds TSpan items and names this gadget as its owner.
  explicit TGadget(TComponent* AOwner)
      : TComponent(AOwner), FSpans(std::make_unique<TCollection>(TSpan::StaticClass(), this)) {}

  Integer Size() const { return FSize; }
  void SetSize(Integer v) { FSize = v; }
  double Ratio() const { return FRatio; }
  void SetRatio(double v) { FRatio = v; }
  const UnicodeString& Caption() const { return FCaption; }
  void SetCaption(const UnicodeString& v) { FCaption = v; }
  TGadgetKind Kind() const { return FKind; }
  void SetKind(TGadgetKind v) { FKind = v; }
  TGadgetFlags Flags() const { return FFlags; }
  void SetFlags(TGadgetFlags v) { FFlags = v; }
  bool Active() const { return FActive; }
  void SetActive(bool v) { FActive = v; }
  TGadget* Buddy() const { return FBuddy; }
  void SetBuddy(TGadget* v) { FBuddy = v; }
  TStrings* Lines() const { return FLines.get(); }
  // The object-valued setters copy into the object this gadget owns instead of storing the
  // pointer, so the unique_ptr members keep ownership.
  void SetLines(TStrings* v) { FLines->Assign(v); }
  TMargins* Margins() const { return FMargins.get(); }
  void SetMargins(TMargins* v) { FMargins->FLeft = v->FLeft, FMargins->FTop = v->FTop; }
  TCollection* Spans() const { return FSpans.get(); }
  void SetSpans(TCollection* v) { FSpans->Assign(v); }
  const TNotifyEvent& OnPing() const { return FOnPing; }
  void SetOnPing(TNotifyEvent v) { FOnPing = std::move(v); }
  TComponent* Link() const { return FLink; }
  void SetLink(TComponent* v) { FLink = v; }
  TGadget* Parent() const { return FParent; }
  const std::vector<TGadget*>& Kids() const { return FKids; }

  // Children are kept inside their parent gadget.
  bool HasParent() const override { return FParent != nullptr; }
  TComponent* GetParentComponent() const override { return FParent; }
  // Only a TGadget parent is taken; gadgets placed directly under TBench keep a null parent.
  void SetParentComponent(TComponent* AParent) override {
    if (auto* g = dynamic_cast<TGadget*>(AParent)) {
      FParent = g;
      // Recording the kid lets GetChildren hand it to the writer inside the parent's block, which
      // is how Inner sits inside First.
      g->FKids.push_back(this);
    }
  }
  void GetChildren(const TGetChildProc& Proc, TComponent*) override {
    for (TGadget* kid : FKids) Proc(kid);
  }
  // Logs the name and, if a buddy is set, "->" and the buddy's name, which shows whether
  // references were resolved before Loaded ran.
  void Loaded() override {
    TComponent::Loaded();
    ++LoadedCount;
    if (gLoadedLog)
      gLoadedLog->push_back(StringToUtf8(Name()) + (FBuddy ? "->" + StringToUtf8(FBuddy->Name()) : std::string()));
  }
  // Unlinks in both directions, so neither the parent nor the kids keep a pointer to a destroyed
  // gadget.
  ~TGadget() override {
    if (FParent) std::erase(FParent->FKids, this);
    for (TGadget* kid : FKids) kid->FParent = nullptr;
  }

  Integer LoadedCount = 0;

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override {
    TComponent::Notification(AComponent, AOperation);
    // Clears the buddy when it is removed, which is what leaves First's Buddy null after Second is
    // freed.
    if (AOperation == opRemove && AComponent == FBuddy) FBuddy = nullptr;
  }

 private:
  Integer FSize = 0;
  double FRatio = 0;
  UnicodeString FCaption;
  TGadgetKind FKind = gkPlain;
  TGadgetFlags FFlags;
  bool FActive = false;
  TGadget* FBuddy = nullptr;
  TComponent* FLink = nullptr;
  std::unique_ptr<TStringList> FLines = std::make_unique<TStringList>();
  std::unique_ptr<TMargins> FMargins = std::make_unique<TMargins>();
  std::unique_ptr<TCollection> FSpans;
  TNotifyEvent FOnPing;
  TGadget* FParent = nullptr;
  std::vector<TGadget*> FKids;
};
// The writer uses this property order, and kBench follows it. Only Size, Kind, Flags and Active
// declare defaults, yet an untouched gadget writes no lines at all, so zero, empty and null values
// are left out as well.
KESTRANE_PUBLISH(
    TGadget, Prop(u"Size", &TGadget::Size, &TGadget::SetSize).Default(0),
    Prop(u"Ratio", &TGadget::Ratio, &TGadget::SetRatio), Prop(u"Caption", &TGadget::Caption, &TGadget::SetCaption),
    Prop(u"Kind", &TGadget::Kind, &TGadget::SetKind).Default(gkPlain),
    Prop(u"Flags", &TGadget::Flags, &TGadget::SetFlags).Default(TGadgetFlags{}),
    Prop(u"Active", &TGadget::Active, &TGadget::SetActive).Default(false),
    Prop(u"Buddy", &TGadget::Buddy, &TGadget::SetBuddy), Prop(u"Lines", &TGadget::Lines, &TGadget::SetLines),
    Prop(u"Margins", &TGadget::Margins, &TGadget::SetMargins), Prop(u"Spans", &TGadget::Spans, &TGadget::SetSpans),
    Prop(u"OnPing", &TGadget::OnPing, &TGadget::SetOnPing), Prop(u"Link", &TGadget::Link, &TGadget::SetLink))
KESTRANE_REGISTER_CLASS(TGadget)

// Keeps a custom value list and a block of bytes beside its published properties.
class TVault : public TComponent {
  KESTRANE_CLASS(TVault, TComponent)
 public:
  explicit TVault(TComponent* AOwner) : TComponent(AOwner) {}
  std::vector<unsigned char> Blob;
  std::vector<Integer> Numbers;
  UnicodeString Label;

 protected:
  // Each DefineProperty call gives a name, a reader, a writer and whether to write the property at
  // all.
  void DefineProperties(TFiler* Filer) override {
    TComponent::DefineProperties(Filer);
    Filer->DefineProperty(
        u"Numbers",
        [this](TReader* R) {
          Numbers.clear();
          // A list in the text is bracketed, and EndOfList stops the loop before the closing
          // bracket.
          R->ReadListBegin();
          while (!R->EndOfList()) Numbers.push_back(R->ReadInteger());
          R->ReadListEnd();
        },
        [this](TWriter* W) {
          W->WriteListBegin();
          for (Integer n : Numbers) W->WriteInteger(n);
          W->WriteListEnd();
        },
        !Numbers.empty());
    Filer->DefineProperty(
        u"Label", [this](TReader* R) { Label = R->ReadString(); }, [this](TWriter* W) { W->WriteString(Label); },
        !Label.empty());
    // Skipped when the blob is empty or when the ancestor is a TVault holding the same bytes, so
    // beside an ancestor only a changed blob appears.
    Filer->DefineBinaryProperty(
        u"Blob",
        [this](TStream* S) {
          // The stream holds exactly the bytes from the hex block, so its size is the blob's
          // length.
          Blob.resize(static_cast<size_t>(S->Size()));
          if (!Blob.empty()) S->ReadBuffer(Blob.data(), static_cast<Integer>(Blob.size()));
        },
        [this](TStream* S) {
          if (!Blob.empty()) S->WriteBuffer(Blob.data(), static_cast<Integer>(Blob.size()));
        },
        !Blob.empty() &&
            !(dynamic_cast<TVault*>(Filer->Ancestor()) && dynamic_cast<TVault*>(Filer->Ancestor())->Blob == Blob));
  }
};
KESTRANE_REGISTER_CLASS(TVault)

// A root that publishes handlers and fields.
class TBench : public TComponent {
  // The root class: handlers named in the text are looked up among its published methods, and its
  // published fields are set to the components whose names match.
  KESTRANE_CLASS(TBench, TComponent)
 public:
  explicit TBench(TComponent* AOwner) : TComponent(AOwner) {}
  TGadget* First = nullptr;
  TGadget* Second = nullptr;
  std::vector<std::string> Pings;
  void FirstPing(TObject* Sender) {
    // Assumes Sender is a component, as it is wherever OnPing is fired here.
    Pings.push_back("first:" + StringToUtf8(static_cast<TComponent*>(Sender)->Name()));
  }
  void OtherPing(TObject*) { Pings.push_back("other"); }
  // Takes an extra Integer, so it does not fit TNotifyEvent, and naming it for OnPing is refused.
  void WrongShape(TObject*, Integer) {}
  void Loaded() override {
    TComponent::Loaded();
    if (gLoadedLog) gLoadedLog->push_back(StringToUtf8(Name()));
  }
};
KESTRANE_REGISTER_CLASS(TBench)
KESTRANE_PUBLISH_METHODS(TBench, Method(u"FirstPing", &TBench::FirstPing), Method(u"OtherPing", &TBench::OtherPing),
                         Method(u"WrongShape", &TBench::WrongShape))
KESTRANE_PUBLISH_FIELDS(TBench, Field(u"First", &TBench::First), Field(u"Second", &TBench::Second))

std::string Text(TComponent* AInstance, TComponent* AAncestor = nullptr) {
  // A non-null ancestor makes the writer leave out whatever matches it.
  TStringStream s;
  WriteComponent(&s, AInstance, AAncestor);
  return StringToUtf8(s.DataString());
}

// The bytes as they stand (malformed UTF-8 included).
TComponent* Read(const std::string& AText, TComponent* AInstance = nullptr) {
  TMemoryStream s;
  // An empty text leaves the stream empty, which the Empty case needs in order to report "Object
  // expected".
  if (!AText.empty()) s.WriteBuffer(AText.data(), static_cast<Integer>(AText.size()));
  // Writing moved the position to the end, and reading must start at 0.
  s.SetPosition(0);
  // With no instance, a new root of the class named in the text is created and the caller owns it;
  // with one, the text is read into that instance.
  return ReadComponent(&s, AInstance);
}

// Serves as input and as expected output at once. The round-trip test compares the writer's text
// with it byte for byte, so indentation, property order and left-out defaults must match the
// writer exactly. For example, Second has no Size because 0 is the default, and the first span has
// no Width.
const char* const kBench = R"(TBench Bench1 {
  TGadget First {
    Size = 7
    Ratio = 0.786610878661088
    Caption = "Tab\t\"quoted\" \\ café \u0001"
    Kind = gkFancy
    Flags = [gfRed, gfBlue]
    Active = True
    Buddy = Second
    Lines = ["one", "two"]
    Margins = {
      Left = 10
    }
    Spans = [
      {
        Title = "a"
      },
      {
        Width = 80
        Title = "b"
      }
    ]
    OnPing = FirstPing
    TGadget Inner {
      Size = -3
      Buddy = First
      OnPing = OtherPing
    }
  }
  TGadget Second {
    Buddy = Inner
  }
  TVault Vault1 {
    Numbers = [1, -2, 3]
    Label = "kept"
    Blob = <00FF10>
  }
}
)";

TEST(Streaming, RoundTripIsByteIdentical) {
  std::unique_ptr<TComponent> root(Read(kBench));
  EXPECT_EQ(Text(root.get()), kBench);
}

TEST(Streaming, ReadsValuesReferencesAndHandlers) {
  std::unique_ptr<TComponent> root(Read(kBench));
  auto* bench = dynamic_cast<TBench*>(root.get());
  ASSERT_NE(bench, nullptr);
  EXPECT_EQ(bench->Name(), u"Bench1");
  // Fields follow the components of their names.
  ASSERT_NE(bench->First, nullptr);
  ASSERT_NE(bench->Second, nullptr);
  TGadget* first = bench->First;
  // Inner is nested in First's block yet owned by the root, so the root's FindComponent finds it.
  auto* inner = dynamic_cast<TGadget*>(bench->FindComponent(u"Inner"));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(first->Size(), 7);
  EXPECT_DOUBLE_EQ(first->Ratio(), 0.786610878661088);
  EXPECT_EQ(first->Caption(), U("Tab\t\"quoted\" \\ café \x01"));
  EXPECT_EQ(first->Kind(), gkFancy);
  EXPECT_EQ(first->Flags(), (TGadgetFlags{gfRed, gfBlue}));
  EXPECT_TRUE(first->Active());
  EXPECT_EQ(first->Buddy(), bench->Second);
  EXPECT_EQ(bench->Second->Buddy(), inner);  // a reference forward in the text
  EXPECT_EQ(inner->Buddy(), first);
  // The lines are joined with CRLF after each one, the last included.
  EXPECT_EQ(first->Lines()->Text(), u"one\r\ntwo\r\n");
  EXPECT_EQ(first->Margins()->Left(), 10);
  EXPECT_EQ(first->Margins()->Top(), 3);
  ASSERT_EQ(first->Spans()->Count(), 2);
  // Item 1 is the second span, the one that set Width; item 0 kept 50.
  EXPECT_EQ(static_cast<TSpan*>(first->Spans()->Items(1))->Width(), 80);
  EXPECT_EQ(inner->Parent(), first);
  // Handlers run on the root.
  first->OnPing()(first);
  inner->OnPing()(inner);
  EXPECT_EQ(bench->Pings, (std::vector<std::string>{"first:First", "other"}));
  auto* vault = dynamic_cast<TVault*>(bench->FindComponent(u"Vault1"));
  ASSERT_NE(vault, nullptr);
  EXPECT_EQ(vault->Numbers, (std::vector<Integer>{1, -2, 3}));
  EXPECT_EQ(vault->Label, u"kept");
  EXPECT_EQ(vault->Blob, (std::vector<unsigned char>{0x00, 0xFF, 0x10}));
  // Loading is over for everyone.
  for (Integer i = 0; i < bench->ComponentCount(); ++i) {
    EXPECT_FALSE(bench->Components(i)->ComponentState().Contains(csLoading));
    EXPECT_FALSE(bench->Components(i)->ComponentState().Contains(csReading));
  }
}

TEST(Streaming, ComponentOrderIsTheWrittenOrder) {
  std::unique_ptr<TComponent> root(Read(kBench));
  std::vector<std::u16string> names;
  for (Integer i = 0; i < root->ComponentCount(); ++i) names.push_back(root->Components(i)->Name());
  // Ownership follows the text depth first: Inner comes right after First, which encloses it, and
  // before Second.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"First", u"Inner", u"Second", u"Vault1"}));
}

TEST(Streaming, LoadedOnceEachInReadingOrderAfterReferencesResolve) {
  std::vector<std::string> log;
  // Points the Loaded hooks at a local log; it is reset right after, so later tests do not write
  // into a dead vector.
  gLoadedLog = &log;
  std::unique_ptr<TComponent> root(Read(kBench));
  gLoadedLog = nullptr;
  // Root first, then in the order written; every reference already set,
  // including those that pointed forward.
  EXPECT_EQ(log, (std::vector<std::string>{"Bench1", "First->Second", "Inner->First", "Second->Inner"}));
  // Each gadget counts its own Loaded calls, so one each rules out a second pass.
  for (const char16_t* name : {u"First", u"Inner", u"Second"})
    EXPECT_EQ(static_cast<TGadget*>(root->FindComponent(name))->LoadedCount, 1);
}

// Remembers the state its property setter saw.
class TProbe : public TComponent {
  KESTRANE_CLASS(TProbe, TComponent)
 public:
  explicit TProbe(TComponent* AOwner) : TComponent(AOwner) {}
  // Always reads 0, the default, so Seen is never written; the property exists only for its
  // setter.
  Integer Seen() const { return 0; }
  // The setter runs during reading, so it captures the state at that moment.
  void SetSeen(Integer) { State = ComponentState(); }
  TComponentState State;
};
KESTRANE_PUBLISH(TProbe, Prop(u"Seen", &TProbe::Seen, &TProbe::SetSeen).Default(0))
KESTRANE_REGISTER_CLASS(TProbe)

TEST(Streaming, ComponentStateWhileReading) {
  // Seen = 1 makes the reader call SetSeen while the probe is being read.
  std::unique_ptr<TComponent> root(Read("TBench {\n  TProbe P {\n    Seen = 1\n  }\n}\n"));
  auto* probe = static_cast<TProbe*>(root->FindComponent(u"P"));
  EXPECT_TRUE(probe->State.Contains(csLoading));
  EXPECT_TRUE(probe->State.Contains(csReading));
  // Once reading returns, csLoading is gone from the live state, while the saved copy still has
  // it.
  EXPECT_FALSE(probe->ComponentState().Contains(csLoading));
}

TEST(Streaming, ReadsIntoAGivenRoot) {
  TBench bench(nullptr);
  // The given root is filled in place and lives on the stack, so the returned pointer is not put
  // into a unique_ptr.
  Read(kBench, &bench);
  EXPECT_EQ(bench.Name(), u"Bench1");
  EXPECT_NE(bench.First, nullptr);
  // A description of another class is refused.
  TVault vault(nullptr);
  EXPECT_THROW(Read(kBench, &vault), EReadError);
  // A refused class leaves the given root without components.
  EXPECT_EQ(vault.ComponentCount(), 0);
}

TEST(Streaming, FieldsAreClearedWhenTheirComponentGoes) {
  std::unique_ptr<TComponent> root(Read(kBench));
  auto* bench = static_cast<TBench*>(root.get());
  // Freeing Second must null both the published field and First's Buddy, which Notification
  // clears.
  bench->Second->Free();
  EXPECT_EQ(bench->Second, nullptr);
  EXPECT_EQ(bench->First->Buddy(), nullptr);
}

TEST(Streaming, DefaultsAreNotWritten) {
  TBench bench(nullptr);
  bench.SetName(u"B");
  auto* g = new TGadget(&bench);
  g->SetName(u"G");
  // Every property is at its default, zero or empty here, so the gadget writes only its braces.
  EXPECT_EQ(Text(&bench), "TBench B {\n  TGadget G {\n  }\n}\n");
  g->SetSize(1);
  g->Margins()->SetTop(4);
  // Margins appears as a nested block holding only Top, since Left is still at its default of 3.
  EXPECT_EQ(Text(&bench), "TBench B {\n  TGadget G {\n    Size = 1\n    Margins = {\n      Top = 4\n    }\n  }\n}\n");
}

TEST(Streaming, AncestorDecidesWhatIsWritten) {
  std::unique_ptr<TComponent> ancestor(Read(kBench));
  std::unique_ptr<TComponent> root(Read(kBench));
  auto* first = static_cast<TBench*>(root.get())->First;
  first->SetSize(9);
  auto* vault = static_cast<TVault*>(root->FindComponent(u"Vault1"));
  vault->Blob = {1, 2};
  vault->Numbers.clear();
  vault->Label.clear();
  // Against an equal ancestor only the differences appear: Size 9, the new Blob, and empty blocks
  // for the unchanged gadgets. Numbers and Label were cleared, so their custom writers are skipped
  // entirely.
  EXPECT_EQ(Text(root.get(), ancestor.get()),
            "TBench Bench1 {\n  TGadget First {\n    Size = 9\n    TGadget Inner {\n    }\n  }\n"
            "  TGadget Second {\n  }\n  TVault Vault1 {\n    Blob = <0102>\n  }\n}\n");
}

TEST(Streaming, BinaryPropertyRoundTrip) {
  TBench bench(nullptr);
  bench.SetName(u"B");
  auto* vault = new TVault(&bench);
  vault->SetName(u"V");
  // i * 7 is cut to a byte: the first four are 0, 7, 14 and 21, which is 00070E15 in hex.
  for (Integer i = 0; i < 300; ++i) vault->Blob.push_back(static_cast<unsigned char>(i * 7));
  std::string text = Text(&bench);
  // Long data is cut into lines of 32 bytes.
  EXPECT_NE(text.find("    Blob = <\n      00070E15"), std::string::npos);
  std::unique_ptr<TComponent> copy(Read(text));
  auto* back = static_cast<TVault*>(copy->FindComponent(u"V"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Blob, vault->Blob);
  // Reading and writing again gives the same text, line breaks in the blob included.
  EXPECT_EQ(Text(copy.get()), text);
}

TEST(Streaming, ReferenceNameHookRenames) {
  TStringStream s(Utf8ToString("TBench {\n  TGadget A {\n    Buddy = Old\n  }\n  TGadget B {\n  }\n}\n"));
  TReader reader(&s);
  std::vector<std::u16string> seen;
  // The hook sees each reference name before the lookup and may rewrite it in place; here Old is
  // sent to B.
  reader.SetOnReferenceName([&](TReader*, UnicodeString& AName) {
    seen.push_back(AName);
    if (AName == u"Old") AName = u"B";
  });
  std::unique_ptr<TComponent> root(reader.ReadRootComponent(nullptr));
  // Only Buddy refers to anything, so the hook runs once.
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"Old"}));
  EXPECT_EQ(static_cast<TGadget*>(root->FindComponent(u"A"))->Buddy(), root->FindComponent(u"B"));
}

// The root that FindTestGlobal offers; it is null outside the global-reference test.
TComponent* gGlobal = nullptr;
// Matches the name ignoring case, so "other" and "OTHER" both find the root named Other.
TComponent* FindTestGlobal(std::u16string_view AName) {
  return gGlobal && AsciiSameText(gGlobal->Name(), AName) ? gGlobal : nullptr;
}

TEST(Streaming, ReferencesIntoAnotherRootGoThroughTheGlobalLookup) {
  TBench other(nullptr);
  other.SetName(u"Other");
  auto* target = new TGadget(&other);
  target->SetName(u"Target");
  gGlobal = &other;
  // The registered lookup resolves the first part of a dotted reference to a root; the second part
  // is then matched in that root ignoring case, so TARGET finds Target.
  RegisterFindGlobalComponentProc(&FindTestGlobal);
  std::string text = "TBench Mine {\n  TGadget A {\n    Buddy = other.TARGET\n  }\n}\n";
  std::unique_ptr<TComponent> root(Read(text));
  auto* a = static_cast<TGadget*>(root->FindComponent(u"A"));
  EXPECT_EQ(a->Buddy(), target);
  EXPECT_EQ(FindGlobalComponent(u"OTHER"), &other);
  // Written back with the owner's name.
  EXPECT_EQ(Text(root.get()), "TBench Mine {\n  TGadget A {\n    Buddy = Other.Target\n  }\n}\n");
  // Another root itself goes by its own name.
  a->SetLink(&other);
  std::string linked = Text(root.get());
  EXPECT_NE(linked.find("    Link = Other\n"), std::string::npos);
  std::unique_ptr<TComponent> copy(Read(linked));
  EXPECT_EQ(static_cast<TGadget*>(copy->FindComponent(u"A"))->Link(), &other);
  static_cast<TGadget*>(copy->FindComponent(u"A"))->SetBuddy(nullptr);
  a->SetBuddy(nullptr);
  UnregisterFindGlobalComponentProc(&FindTestGlobal);
  gGlobal = nullptr;
  EXPECT_EQ(FindGlobalComponent(u"Other"), nullptr);
}

TEST(Streaming, ParserAndFormatterAgree) {
  const char* text =
      "// a comment\nTBench R { A = [] B = {} C = <> D = 1e300 E = -0.5 F = [x, y.z] G = \"\\uD800\" "
      "TGadget { } }";
  // Parses into a tree of generic objects without creating classes, so names such as A and B need
  // not be real properties.
  TDescObject obj = ParseDescription(text);
  std::string formatted = FormatDescription(obj);
  // The formatter drops the comment, puts one entry per line with two-space indents and writes
  // 1e300 as 1e+300; the lone surrogate escape stays an escape.
  EXPECT_EQ(formatted,
            "TBench R {\n  A = []\n  B = {}\n  C = <>\n  D = 1e+300\n  E = -0.5\n  F = [x, y.z]\n  G = \"\\uD800\"\n"
            "  TGadget {\n  }\n}\n");
  // Formatting is a fixed point: a second parse and format changes nothing.
  EXPECT_EQ(FormatDescription(ParseDescription(formatted)), formatted);
}

// ---------------------------------------------------------------------------
// Broken descriptions: each gives its own error, and nothing survives (the
// suite runs under the leak checker).

struct TBrokenCase {
  // Used as the test's name and when printing the case.
  const char* Name;
  std::string Text;
  // The exact EReadError text, line number first.
  const char* Message;
};
// Lets gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const TBrokenCase& ACase, std::ostream* AOut) { *AOut << ACase.Name; }

// Nests ALevels gadgets inside a TBench root, one opening per line, so the innermost gadget opens
// on line ALevels + 1.
std::string Deep(int ALevels) {
  std::string s;
  for (int i = 0; i < ALevels; ++i) s += "TGadget {\n";
  for (int i = 0; i < ALevels; ++i) s += "}\n";
  return "TBench {\n" + s + "}\n";
}

class StreamingBroken : public ::testing::TestWithParam<TBrokenCase> {};

// With no given root, the error must arrive as EReadError and its full message must match; the
// unique_ptr would free anything that was returned.
TEST_P(StreamingBroken, RaisesNamingTheSpot) {
  const TBrokenCase& c = GetParam();
  try {
    std::unique_ptr<TComponent> root(Read(c.Text));
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_EQ(StringToUtf8(e.Message()), c.Message);
  }
}

TEST_P(StreamingBroken, LeavesAGivenRootEmpty) {
  const TBrokenCase& c = GetParam();
  TBench bench(nullptr);
  // With a given root, a failure must undo everything the read added.
  EXPECT_THROW(Read(c.Text, &bench), EReadError);
  EXPECT_EQ(bench.ComponentCount(), 0);
  EXPECT_EQ(bench.First, nullptr);
  // The loading state is cleared even on failure.
  EXPECT_FALSE(bench.ComponentState().Contains(csLoading));
}

const std::string kHead = "TBench B {\n  TGadget First {\n  }\n  TGadget G {\n";
const std::string kTail = "  }\n}\n";

// Each message names the path down to the failing value, such as G.Spans[1].Wide; errors found
// while scanning the text give only the line. DuplicateName adds g after G, and the two clash
// because names are compared ignoring case.
INSTANTIATE_TEST_SUITE_P(
    Table, StreamingBroken,
    ::testing::Values(
        TBrokenCase{"UnknownClass", "TBench {\n  TNoSuch X {\n  }\n}\n",
                    "Line 2: Error reading X: Class TNoSuch not found"},
        TBrokenCase{"NotAComponent", "TBench {\n  TSpan X {\n  }\n}\n",
                    "Line 2: Error reading X: Cannot create an instance of TSpan"},
        TBrokenCase{"UnknownProperty", kHead + "    Colour = 3\n" + kTail,
                    "Line 5: Error reading G.Colour: Property Colour does not exist"},
        TBrokenCase{"UnknownNestedProperty", kHead + "    Margins = {\n      Right = 1\n    }\n" + kTail,
                    "Line 6: Error reading G.Margins.Right: Property Right does not exist"},
        TBrokenCase{"WrongValueKind", kHead + "    Size = \"big\"\n" + kTail,
                    "Line 5: Error reading G.Size: Integer expected but string found"},
        TBrokenCase{"UnknownEnumValue", kHead + "    Kind = gkHuge\n" + kTail,
                    "Line 5: Error reading G.Kind: Invalid property value gkHuge"},
        TBrokenCase{"UnknownSetElement", kHead + "    Flags = [gfRed, gfPink]\n" + kTail,
                    "Line 5: Error reading G.Flags: Invalid property element gfPink"},
        TBrokenCase{"IntegerOutOfRange", kHead + "    Size = 4294967296\n" + kTail,
                    "Line 5: Error reading G.Size: Invalid property value 4294967296"},
        TBrokenCase{"BadCollectionItem", kHead + "    Spans = [{ Width = 1 }, { Wide = 2 }]\n" + kTail,
                    "Line 5: Error reading G.Spans[1].Wide: Property Wide does not exist"},
        TBrokenCase{"DanglingReference", kHead + "    Buddy = Nobody\n" + kTail,
                    "Line 5: Error reading G.Buddy: Component Nobody not found"},
        TBrokenCase{"UnknownHandler", kHead + "    OnPing = NoSuchHandler\n" + kTail,
                    "Line 5: Error reading G.OnPing: Method NoSuchHandler not found in TBench"},
        TBrokenCase{"HandlerOfWrongShape", kHead + "    OnPing = WrongShape\n" + kTail,
                    "Line 5: Error reading G.OnPing: Method does not fit event OnPing"},
        TBrokenCase{"DuplicateName", kHead + kTail.substr(0, 4) + "  TGadget g {\n  }\n}\n",
                    "Line 6: Error reading g: A component named g already exists"},
        TBrokenCase{"FieldOfAnotherClass", "TBench {\n  TVault First {\n  }\n}\n",
                    "Line 2: Error reading First: Field First of TBench is a TGadget"},
        TBrokenCase{"BadCustomValue", "TBench {\n  TVault V {\n    Numbers = [1, \"2\"]\n  }\n}\n",
                    "Line 3: Error reading V.Numbers: Integer expected but string found"},
        TBrokenCase{"BadBinary", "TBench {\n  TVault V {\n    Blob = \"00\"\n  }\n}\n",
                    "Line 3: Error reading V.Blob: Binary data expected but string found"},
        TBrokenCase{"OddHex", "TBench {\n  TVault V {\n    Blob = <0F0>\n  }\n}\n",
                    "Line 3: Incomplete hexadecimal byte"},
        TBrokenCase{"MissingBrace", "TBench {\n  TGadget G {\n", "Line 3: \"}\" expected but end of description found"},
        TBrokenCase{"TrailingText", "TBench {\n}\nTBench {\n}\n", "Line 3: End of description expected"},
        TBrokenCase{"UnterminatedString", kHead + "    Caption = \"abc\n" + kTail, "Line 5: Unterminated string"},
        TBrokenCase{"BadEscape", kHead + "    Caption = \"a\\qb\"\n" + kTail, "Line 5: Invalid escape in string"},
        TBrokenCase{"BadUtf8", kHead + "    Caption = \"\xC3\x28\"\n" + kTail, "Line 5: Invalid UTF-8"},
        TBrokenCase{"NumberOverflow", kHead + "    Size = 99999999999999999999\n" + kTail,
                    "Line 5: Number out of range"},
        TBrokenCase{"Empty", "", "Line 1: Object expected"},
        TBrokenCase{"TooDeep", Deep(MaxDescriptionDepth), "Line 65: Description nested too deeply"},
        TBrokenCase{"TooManyObjects",
                    [] {
                      std::string s = "TBench {\n";
                      // MaxDescriptionObjects gadgets plus the root make one object more than
                      // MaxDescriptionObjects.
                      for (Integer i = 0; i < MaxDescriptionObjects; ++i) s += "TGadget {}\n";
                      return s + "}\n";
                    }(),
                    "Line 10001: Too many objects in the description"},
        TBrokenCase{"LongIdentifier", "TBench " + std::string(300, 'x') + " {\n}\n", "Line 1: Identifier too long"}),
    [](const ::testing::TestParamInfo<TBrokenCase>& AInfo) { return std::string(AInfo.param.Name); });

TEST(Streaming, OversizedDescriptionIsRefused) {
  TMemoryStream s;
  // A stream one byte past MaxDescriptionSize; the reader must refuse it rather than return a
  // root.
  s.SetSize(static_cast<Int64>(MaxDescriptionSize) + 1);
  TReader reader(&s);
  EXPECT_THROW(reader.ReadRootComponent(nullptr), EReadError);
}

}  // namespace
}  // namespace kestrane
