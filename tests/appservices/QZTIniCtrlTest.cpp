/*
 * Tests the settings component over its stores (ini file, registry and an in-memory ini image),
 * plain and with each scrambling mode. Covered are round trips of every value kind and of an
 * object's published properties, listing and deleting sections and keys, naming rules for the file
 * and registry path, per-user sections, numbered string lists, date parsing, scrambling, the
 * default key, the memory image's load and save cycle, colour lists and memory-ini line handling.
 * The IniCtrl fixture points a fresh component at settings.ini in the test's folder and at a test
 * registry path. Round-trip tests write everything, reopen through a second component with the
 * same settings, and read back.
 */
#include <cmath>
#include <tuple>

#include "AppTestKit.h"
#include "appservices/QZTApplication.h"
#include "appservices/QZTIniCtrl.h"
#include "core/QZTStrings.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SysUtils.h"

namespace kestrane {

// Published properties of every kind the settings store reads and writes.
enum TSampleKind : Byte { skOne, skTwo, skThree };
// Registers the enum's names with the property system that the published Kind and Kinds properties
// go through.
KESTRANE_ENUM_INFO(TSampleKind, skOne, skTwo, skThree)
using TSampleKinds = TSet<TSampleKind>;

// One published property of each kind the store handles. The defaults given in KESTRANE_PUBLISH
// match the field initialisers: Width 10, Kind skOne and Visible true.
class TSampleSettings : public TObject {
  KESTRANE_CLASS(TSampleSettings, TObject)

 public:
  Integer Width() const { return FWidth; }
  void SetWidth(Integer v) { FWidth = v; }
  TSampleKind Kind() const { return FKind; }
  void SetKind(TSampleKind v) { FKind = v; }
  TSampleKinds Kinds() const { return FKinds; }
  void SetKinds(TSampleKinds v) { FKinds = v; }
  double Ratio() const { return FRatio; }
  void SetRatio(double v) { FRatio = v; }
  UnicodeString Caption() const { return FCaption; }
  void SetCaption(const UnicodeString& v) { FCaption = v; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool v) { FVisible = v; }
  Int64 Big() const { return FBig; }  // 64-bit integers are skipped
  void SetBig(Int64 v) { FBig = v; }
  Integer Hidden() const { return FHidden; }  // never stored
  void SetHidden(Integer v) { FHidden = v; }
  Integer ReadOnly() const { return 5; }

  Integer FWidth = 10;
  TSampleKind FKind = skOne;
  TSampleKinds FKinds;
  double FRatio = 0;
  UnicodeString FCaption;
  bool FVisible = true;
  Int64 FBig = 0;
  Integer FHidden = 0;
};

// Big is a 64-bit integer, Hidden is marked Stored(false) and ReadOnly has no setter.
// EveryValueKind shows the first two coming back as 0.
KESTRANE_PUBLISH(TSampleSettings, Prop(u"Width", &TSampleSettings::Width, &TSampleSettings::SetWidth).Default(10),
                 Prop(u"Kind", &TSampleSettings::Kind, &TSampleSettings::SetKind).Default(skOne),
                 Prop(u"Kinds", &TSampleSettings::Kinds, &TSampleSettings::SetKinds),
                 Prop(u"Ratio", &TSampleSettings::Ratio, &TSampleSettings::SetRatio),
                 Prop(u"Caption", &TSampleSettings::Caption, &TSampleSettings::SetCaption),
                 Prop(u"Visible", &TSampleSettings::Visible, &TSampleSettings::SetVisible).Default(true),
                 Prop(u"Big", &TSampleSettings::Big, &TSampleSettings::SetBig),
                 Prop(u"Hidden", &TSampleSettings::Hidden, &TSampleSettings::SetHidden).Stored(false),
                 Prop(u"ReadOnly", &TSampleSettings::ReadOnly))

namespace {

class IniCtrl : public AppTest {
 protected:
  // ppFixed makes the file name be used as given, and every test shares the registry path
  // Software\KestraneTest.
  void SetUp() override {
    AppTest::SetUp();
    FIni = std::make_unique<TQZTIniCtrl>(nullptr);
    FIni->SetIniPrefix(ppFixed);
    FIni->SetIniFile(Path("settings.ini"));
    FIni->SetRegPath(u"Software\\KestraneTest");
  }
  void TearDown() override {
    FIni.reset();
    // DatesWithAnotherSeparatorReadBack changes the global date separator, so the format settings
    // are reset here.
    FormatSettings = TFormatSettings();
    AppTest::TearDown();
  }
  void UseStore(TQZTIniTarget ATarget) { FIni->SetTarget(ATarget); }
  std::unique_ptr<TQZTIniCtrl> FIni;
};

// --- Round trips in every store, scrambled and plain ---------------------------------

enum TScramble { scNone, scKey, scTextKey, scCustom };

// Runs each round trip for each store crossed with each scrambling mode.
class IniCtrlRoundTrip : public IniCtrl, public ::testing::WithParamInterface<std::tuple<TQZTIniTarget, TScramble>> {
 protected:
  void SetUp() override {
    IniCtrl::SetUp();
    UseStore(std::get<0>(GetParam()));
    switch (std::get<1>(GetParam())) {
      case scNone:
        break;
      case scKey:
        FIni->SetEncoded(true);
        break;
      case scTextKey:
        FIni->SetEncoded(true);
        FIni->SetCryptMode(icmTextKey);
        break;
      case scCustom:
        FIni->SetEncoded(true);
        FIni->SetCryptMode(icmCustom);
        // The custom scrambler wraps a value in angle brackets. Its decoder strips the first and
        // last character only when there are at least two, leaving shorter values as they are.
        FIni->SetOnEncodeString([](TObject*, TQZTString& s) { s = u"<" + s + u">"; });
        FIni->SetOnDecodeString([](TObject*, TQZTString& s) {
          if (s.size() >= 2) s = s.substr(1, s.size() - 2);
        });
        break;
    }
  }
  // A second component over the same store, as another run of the program.
  void Reopen() {
    // The memory image reaches the file only on Save (MemoryImageFollowsTheTarget), so it is saved
    // before a second component reads the file.
    if (FIni->EffectiveTarget() == itMemIniFile) FIni->Save();
    auto next = std::make_unique<TQZTIniCtrl>(nullptr);
    next->SetIniPrefix(ppFixed);
    next->SetIniFile(FIni->IniFile());
    next->SetRegPath(FIni->RegPath());
    next->SetTarget(FIni->Target());
    next->SetEncoded(FIni->Encoded());
    next->SetCryptMode(FIni->CryptMode());
    // The handlers are copied too, so the new component can undo the custom scrambling of the old
    // one.
    next->SetOnEncodeString(FIni->OnEncodeString());
    next->SetOnDecodeString(FIni->OnDecodeString());
    FIni = std::move(next);
  }
};

TEST_P(IniCtrlRoundTrip, EveryValueKind) {
  const TDateTime date = EncodeDate(2026, 12, 13);
  const TDateTime stamp = EncodeDateTime(2026, 12, 13, 1, 2, 3, 0);
  const TDateTime time = EncodeTime(23, 4, 5, 0);
  TFont font;
  font.SetName(u"DejaVu Sans");
  font.SetSize(11);
  font.SetColor(clRed);
  font.SetStyle(TFontStyles{fsBold, fsUnderline});
  TStringList list;
  // Scrambling works on the bytes of the "ANSI" code page, so the texts stay
  // within it.
  list.SetCommaText(u"one,two,\"three four\",Привет");
  TSampleSettings object;
  object.SetWidth(42);
  object.SetKind(skThree);
  object.SetKinds(TSampleKinds{skOne, skThree});
  object.SetRatio(1.25);
  object.SetCaption(u"Hello");
  object.SetVisible(false);
  object.SetBig(77);
  object.SetHidden(9);

  // Commas, an equals sign, quotes and Cyrillic test that the value survives each store's quoting
  // and scrambling.
  FIni->WriteString(u"Values", u"Text", u"A value, with = and \"quotes\" and Жё");
  FIni->WriteString(u"Values", u"Empty", u"");
  FIni->WriteInteger(u"Values", u"Int", -123456);
  FIni->WriteBool(u"Values", u"Bool", true);
  FIni->WriteFloat(u"Values", u"Float", 2.5e-3);
  FIni->WriteDate(u"Values", u"Date", date);
  FIni->WriteDateTime(u"Values", u"Stamp", stamp);
  FIni->WriteTime(u"Values", u"Time", time);
  FIni->WriteColor(u"Values", u"Color", clNavy);
  FIni->WriteColor(u"Values", u"RGB", static_cast<TColor>(0x123456));
  FIni->WriteFont(u"Values", u"Font", &font);
  FIni->WritePoint(u"Values", u"Point", TPoint(-3, 4));
  FIni->WriteRect(u"Values", u"Rect", TRect(1, 2, 3, 4));
  FIni->WriteStrings(u"List", u"Item", &list);
  FIni->WriteObject(u"Object", &object);
  Reopen();

  EXPECT_EQ(FIni->ReadString(u"Values", u"Text", u""), u"A value, with = and \"quotes\" and Жё");
  // A stored empty string wins over the default, whereas a missing key (next line) gives the
  // default.
  EXPECT_EQ(FIni->ReadString(u"Values", u"Empty", u"x"), u"");
  EXPECT_EQ(FIni->ReadString(u"Values", u"Missing", u"default"), u"default");
  EXPECT_EQ(FIni->ReadInteger(u"Values", u"Int", 0), -123456);
  EXPECT_TRUE(FIni->ReadBool(u"Values", u"Bool", false));
  EXPECT_EQ(FIni->ReadFloat(u"Values", u"Float", 0), 2.5e-3);
  EXPECT_EQ(FIni->ReadFloat(u"Values", u"NoFloat", 7.5), 7.5);
  EXPECT_EQ(FIni->ReadDate(u"Values", u"Date", 0), date);
  EXPECT_EQ(FIni->ReadDateTime(u"Values", u"Stamp", 0), stamp);
  EXPECT_EQ(FIni->ReadTime(u"Values", u"Time", 0), time);
  EXPECT_EQ(FIni->ReadColor(u"Values", u"Color", clBlack), clNavy);
  EXPECT_EQ(FIni->ReadColor(u"Values", u"RGB", clBlack), static_cast<TColor>(0x123456));
  TFont back;
  EXPECT_TRUE(FIni->ReadFont(u"Values", u"Font", &back));
  EXPECT_EQ(back.Name(), u"DejaVu Sans");
  EXPECT_EQ(back.Size(), 11);
  EXPECT_EQ(back.Color(), clRed);
  EXPECT_EQ(back.Style(), (TFontStyles{fsBold, fsUnderline}));
  // A missing font reports false.
  EXPECT_FALSE(FIni->ReadFont(u"Values", u"NoFont", &back));
  EXPECT_EQ(FIni->ReadPoint(u"Values", u"Point", TPoint()), TPoint(-3, 4));
  EXPECT_EQ(FIni->ReadRect(u"Values", u"Rect", TRect()), TRect(1, 2, 3, 4));
  EXPECT_EQ(FIni->ReadRect(u"Values", u"NoRect", TRect(5, 6, 7, 8)), TRect(5, 6, 7, 8));
  TStringList listBack;
  FIni->ReadStrings(u"List", u"Item", &listBack);
  EXPECT_TRUE(listBack.Equals(&list));
  TSampleSettings objectBack;
  FIni->ReadObject(u"Object", &objectBack);
  EXPECT_EQ(objectBack.Width(), 42);
  EXPECT_EQ(objectBack.Kind(), skThree);
  EXPECT_EQ(objectBack.Kinds(), (TSampleKinds{skOne, skThree}));
  EXPECT_EQ(objectBack.Ratio(), 1.25);
  EXPECT_EQ(objectBack.Caption(), u"Hello");
  EXPECT_FALSE(objectBack.Visible());
  // Stands in for the other component's unstored property: Hidden was set to 9 but comes back at
  // its initial 0.
  EXPECT_EQ(objectBack.Big(), 0) << "64-bit integers are skipped";
  EXPECT_EQ(objectBack.Hidden(), 0) << "not stored";
}

TEST_P(IniCtrlRoundTrip, SectionsListedTestedAndErased) {
  FIni->WriteString(u"One", u"a", u"1");
  FIni->WriteString(u"One", u"b", u"2");
  FIni->WriteInteger(u"Two", u"c", 3);
  Reopen();
  TStringList names;
  // Key names come back in the order they were written.
  FIni->ReadSection(u"One", &names);
  EXPECT_EQ(names.CommaText(), u"a,b");
  TStringList sections;
  FIni->ReadSections(&sections);
  // Checked by position rather than exact text because the store may list other sections as well.
  EXPECT_GE(sections.IndexOf(u"One"), 0);
  EXPECT_GE(sections.IndexOf(u"Two"), 0);
  EXPECT_TRUE(FIni->SectionExists(u"Two"));
  EXPECT_TRUE(FIni->ValueExists(u"One", u"b"));
  FIni->DeleteKey(u"One", u"b");
  EXPECT_FALSE(FIni->ValueExists(u"One", u"b"));
  FIni->EraseSection(u"Two");
  EXPECT_FALSE(FIni->SectionExists(u"Two"));
  // After EraseSection its keys read as the default.
  EXPECT_EQ(FIni->ReadInteger(u"Two", u"c", -1), -1);
}

// The arrays are indexed by the enum values, so their order must follow the declarations of
// TQZTIniTarget and TScramble.
std::string StoreName(const ::testing::TestParamInfo<std::tuple<TQZTIniTarget, TScramble>>& AInfo) {
  static const char* const stores[] = {"IniFile", "Registry", "Auto", "Memory"};
  static const char* const modes[] = {"Plain", "Key", "TextKey", "Custom"};
  return std::string(stores[std::get<0>(AInfo.param)]) + modes[std::get<1>(AInfo.param)];
}

// Three stores times four modes gives twelve runs of each round-trip test.
INSTANTIATE_TEST_SUITE_P(Stores, IniCtrlRoundTrip,
                         ::testing::Combine(::testing::Values(itIniFile, itRegistry, itMemIniFile),
                                            ::testing::Values(scNone, scKey, scTextKey, scCustom)),
                         StoreName);

// --- Naming rules ----------------------------------------------------------------------

TEST_F(IniCtrl, IniNamesFollowThePrefix) {
  // A fresh component without a file name uses the program's name with .INI under the ppWindows
  // prefix. That prefix lies under the data folder that AppTest points XDG_DATA_HOME to.
  TQZTIniCtrl ini(nullptr);
  const UnicodeString program = ExtractFileName(ChangeFileExt(ParamStr(0), u".INI"));
  EXPECT_EQ(ini.GetIniName(), QZTGetPrefixPath(ppWindows, true) + program);
  EXPECT_NE(ini.GetIniName().find(Utf8ToString((FDir / "data").string())), UnicodeString::npos)
      << "the default place is the user's own folder";
  // A name without an extension gets .INI, while one with its own extension keeps it. Changing the
  // prefix moves GetIniName but leaves IniFile unchanged.
  ini.SetIniFile(u"C:\\Data\\my");
  EXPECT_EQ(ini.IniFile(), u"C:\\Data\\my.INI");
  ini.SetIniPrefix(ppProgram);
  EXPECT_EQ(ini.GetIniName(), QZTGetPrefixPath(ppProgram, true) + u"my.INI");
  ini.SetIniFile(u"other.cfg");
  EXPECT_EQ(ini.IniFile(), u"other.cfg");
}

TEST_F(IniCtrl, RegistryPathDefaultsToTheApplication) {
  TQZTIniCtrl ini(nullptr);
  // Without its own path the component takes the application's default registry path. A path that
  // is set gets a trailing backslash.
  EXPECT_EQ(ini.GetRegPath(), QZTApplication()->GetDefaultRegPath());
  ini.SetRegPath(u"Software\\Mine");
  EXPECT_EQ(ini.GetRegPath(), u"Software\\Mine\\");
  EXPECT_EQ(ini.Target(), itAuto);
  // The default target itAuto resolves to the registry.
  EXPECT_EQ(ini.EffectiveTarget(), itRegistry);
  EXPECT_EQ(ini.RegRoot(), rpCurrentUser);
}

TEST_F(IniCtrl, PerUserSectionsInIniFiles) {
  UseStore(itIniFile);
  // Before any section has been used, an empty name yields "Common".
  EXPECT_EQ(FIni->GetSectionName(u""), u"Common") << "nothing used before";
  FIni->SetCommon(false);
  // With Common off and a user set, section names get ".user" appended, so Opt is stored as
  // Opt.bob. Section() keeps the last name used, and an empty name reuses it.
  FIni->SetUser(u"bob");
  FIni->WriteString(u"Opt", u"x", u"1");
  EXPECT_EQ(FIni->Section(), u"Opt.bob");
  EXPECT_EQ(FIni->ReadString(u"", u"x", u""), u"1") << "a blank section reuses the last one";
  TMemIniFile file(Path("settings.ini"));
  EXPECT_EQ(file.ReadString(u"Opt.bob", u"x", u""), u"1");
  // SectionExists takes the name literally and adds no user suffix.
  EXPECT_FALSE(FIni->SectionExists(u"Opt.bob.bob"));
  EXPECT_FALSE(FIni->SectionExists(u"Opt")) << "SectionExists takes the section as it is";
  EXPECT_TRUE(FIni->SectionExists(u"Opt.bob"));
  TOSProfile p;
  p.UserName = u"carol";
  SetOSProfile(p);
  // With NetUser on, the user name comes from the operating-system profile.
  FIni->SetNetUser(true);
  EXPECT_EQ(FIni->User(), u"carol");
  EXPECT_EQ(FIni->GetSectionName(u"Opt"), u"Opt.carol");
}

// "#ROOT" writes into the registry path's own key, with no user suffix and no subkey, even with
// Common off.
TEST_F(IniCtrl, RootSectionOfTheRegistryIsTheKeyItself) {
  UseStore(itRegistry);
  FIni->SetCommon(false);
  FIni->WriteString(u"#ROOT", u"X", u"direct");
  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKey(u"Software\\KestraneTest", false));
  EXPECT_EQ(reg.ReadString(u"X"), u"direct");
  EXPECT_FALSE(reg.HasSubKeys()) << "no user suffix and no subkey";
}

// rpUsers places the values under HKEY_USERS, one value per stored property in a subkey named
// after the section.
TEST_F(IniCtrl, ObjectsUnderAnotherRoot) {
  UseStore(itRegistry);
  FIni->SetRegRoot(rpUsers);
  TSampleSettings object;
  object.SetWidth(3);
  object.SetRatio(0.5);
  FIni->WriteObject(u"Obj", &object);
  TRegistry users(KEY_READ);
  users.SetRootKey(HKEY_USERS);
  ASSERT_TRUE(users.OpenKey(u"Software\\KestraneTest\\Obj", false));
  EXPECT_EQ(users.ReadInteger(u"Width"), 3);
  EXPECT_EQ(users.ReadFloat(u"Ratio"), 0.5);
  TSampleSettings back;
  FIni->ReadObject(u"Obj", &back);
  EXPECT_EQ(back.Width(), 3);
  EXPECT_EQ(back.Ratio(), 0.5);
  // Under rpLocalMachine nothing is found, so reads leave the object's defaults (Width 10) and
  // writes throw ERegistryException.
  FIni->SetRegRoot(rpLocalMachine);
  TSampleSettings untouched;
  FIni->ReadObject(u"Obj", &untouched);
  EXPECT_EQ(untouched.Width(), 10) << "nothing under the read-only root";
  EXPECT_THROW(FIni->WriteString(u"S", u"x", u"y"), ERegistryException);
}

TEST_F(IniCtrl, NumberedStringLists) {
  UseStore(itMemIniFile);
  TStringList many;
  for (int i = 0; i < 30; ++i) many.Add(IntToStr(i));
  // With letters as the counter, keys are named K plus A to Z. WriteStringsExt writes only 26 of
  // the 30 strings.
  FIni->SetAlphaCounter(true);
  FIni->WriteStringsExt(u"L", u"K", &many, 26);
  TStringList names;
  FIni->ReadSection(u"L", &names);
  EXPECT_EQ(names.Count(), 26);
  EXPECT_EQ(names[0], u"KA");
  EXPECT_EQ(names[25], u"KZ");
  // WriteStrings uses MaxEntries, 16 by default. Afterwards the section holds KA to KP only, so
  // the earlier KQ to KZ are gone.
  FIni->WriteStrings(u"L", u"K", &many);
  FIni->ReadSection(u"L", &names);
  EXPECT_EQ(names.Count(), 16) << "default MaxEntries: A to P";
  EXPECT_EQ(names[15], u"KP");
  // With letters on, a MaxEntries above 26 is ignored. Set with digits, 40 is kept until letters
  // are switched on, which cuts it to 26.
  FIni->SetMaxEntries(40);
  EXPECT_EQ(FIni->MaxEntries(), 16) << "above 26 ignored with letters";
  FIni->SetAlphaCounter(false);
  FIni->SetMaxEntries(40);
  FIni->SetAlphaCounter(true);
  EXPECT_EQ(FIni->MaxEntries(), 26) << "switching letters on cuts to 26";

  FIni->SetAlphaCounter(false);
  // N2 is missing, so reading stops there: N3 is never reached and the list holds only a and b.
  FIni->WriteString(u"Gap", u"N0", u"a");
  FIni->WriteString(u"Gap", u"N1", u"b");
  FIni->WriteString(u"Gap", u"N3", u"d");
  TStringList read;
  FIni->ReadStrings(u"Gap", u"N", &read);
  EXPECT_EQ(read.CommaText(), u"a,b");
  // A limit of 0 reads nothing and leaves the list empty.
  FIni->ReadStringsExt(u"Gap", u"N", &read, 0);
  EXPECT_EQ(read.Count(), 0);
}

TEST_F(IniCtrl, DatesWithAnotherSeparatorReadBack) {
  UseStore(itIniFile);
  // A date stored with '/' still reads back after the separator changes to '.'.
  FIni->WriteString(u"D", u"When", u"13/12/2026");
  FormatSettings.DateSeparator = u'.';
  EXPECT_EQ(FIni->ReadDate(u"D", u"When", 0), EncodeDate(2026, 12, 13));
  FIni->WriteString(u"D", u"Bad", u"no date");
  // Text that cannot be parsed throws EConvertError instead of giving the default.
  EXPECT_THROW(FIni->ReadDate(u"D", u"Bad", 0), EConvertError);
  FIni->WriteString(u"D", u"BadFloat", u"x1");
  EXPECT_THROW(FIni->ReadFloat(u"D", u"BadFloat", 0), EConvertError);
}

TEST_F(IniCtrl, ScrambledValuesAreNotStoredInTheClear) {
  UseStore(itIniFile);
  FIni->SetEncoded(true);
  FIni->SetCryptMode(icmTextKey);
  FIni->WriteString(u"S", u"Secret", u"plain words");
  // The scrambled value does not appear in the file, yet reads back with the same key.
  EXPECT_EQ(Slurp("settings.ini").find("plain words"), std::string::npos);
  EXPECT_EQ(FIni->ReadString(u"S", u"Secret", u""), u"plain words");
  FIni->SetEncKey(1234);
  // Reading with another key gives text other than the original.
  EXPECT_NE(FIni->ReadString(u"S", u"Secret", u""), u"plain words") << "another key reads something else";
}

TEST_F(IniCtrl, ScramblingRefusesTextItsBytesCannotCarry) {
  UseStore(itIniFile);
  FIni->SetEncoded(true);
  // Both key modes work on ANSI bytes. Cyrillic fits, while "José 中" cannot be carried, so the
  // write throws an EIniFileException naming the key and leaves the file unchanged.
  for (TQZTIniCryptMode mode : {icmKey, icmTextKey}) {
    FIni->SetCryptMode(mode);
    FIni->WriteString(u"S", u"Fits", U("Привет"));
    EXPECT_EQ(FIni->ReadString(u"S", u"Fits", u""), U("Привет"));
    const std::string before = Slurp("settings.ini");
    try {
      FIni->WriteString(u"S", u"Lost", U("José 中"));
      ADD_FAILURE() << "no exception";
    } catch (const EIniFileException& e) {
      EXPECT_NE(e.Message().find(u"Lost"), UnicodeString::npos) << StringToUtf8(e.Message());
    }
    EXPECT_EQ(Slurp("settings.ini"), before);
  }
  // The custom mode hands the full text to the handlers, so any character passes.
  FIni->SetCryptMode(icmCustom);
  FIni->WriteString(u"S", u"Custom", U("中"));
  EXPECT_EQ(FIni->ReadString(u"S", u"Custom", u""), U("中")) << "a custom scrambler decides for itself";
}

TEST_F(IniCtrl, TheDefaultScramblingKeyIsASetting) {
  // The default key is a global setting that each new component copies. The published default
  // stays at the built-in value, which is restored after the change.
  EXPECT_EQ(QZTDefaultIniEncKey(), 58203);
  EXPECT_EQ(FIni->EncKey(), 58203);
  QZTSetDefaultIniEncKey(777);
  TQZTIniCtrl other(nullptr);
  EXPECT_EQ(other.EncKey(), 777);
  QZTSetDefaultIniEncKey(58203);
  EXPECT_EQ(GetPropInfo(TQZTIniCtrl::StaticClass(), u"EncKey")->Default, 58203);
}

TEST_F(IniCtrl, MemoryImageFollowsTheTarget) {
  Put("settings.ini", "[S]\r\nk=disk\r\n");
  // The default target resolves to the registry, so the file's section is not seen.
  EXPECT_FALSE(FIni->SectionExists(u"S")) << "the registry is the default store";
  UseStore(itMemIniFile);
  ASSERT_NE(FIni->MemIniFile(), nullptr);
  EXPECT_EQ(FIni->ReadString(u"S", u"k", u""), u"disk");
  // Writes go to the memory image only; the file changes on Save. Load reads the file again and
  // drops unsaved changes.
  FIni->WriteString(u"S", u"k", u"memory");
  EXPECT_EQ(Slurp("settings.ini"), "[S]\r\nk=disk\r\n") << "nothing written before Save";
  FIni->Load();
  EXPECT_EQ(FIni->ReadString(u"S", u"k", u""), u"disk") << "Load reads the file again";
  FIni->WriteString(u"S", u"k", u"saved");
  FIni->Save();
  // Save writes the image's own lines, so the file matches byte for byte.
  EXPECT_EQ(Slurp("settings.ini"), "[S]\r\nk=saved\r\n") << "the file's own lines";
  // Clear empties the image. Renaming the file renames the image with .INI added, and leaving the
  // memory target drops the image.
  FIni->Clear();
  EXPECT_FALSE(FIni->SectionExists(u"S"));
  FIni->SetIniFile(Path("renamed"));
  EXPECT_EQ(FIni->MemIniFile()->FileName(), Path("renamed.INI"));
  UseStore(itIniFile);
  EXPECT_EQ(FIni->MemIniFile(), nullptr);
}

TEST_F(IniCtrl, ColorListsUseTheSectionAsItIs) {
  UseStore(itMemIniFile);
  FIni->SetCommon(false);
  FIni->SetUser(u"bob");
  TStringList colors;
  // Lines without '=' are dropped, and of the two Back entries only the first is kept.
  colors.SetText(u"Back=clRed\nno separator\nFore=$00FF00\nBack=clBlue\n");
  FIni->WriteColorList(u"Colors", &colors);
  TStringList back;
  FIni->ReadColorList(u"Colors", &back);
  EXPECT_EQ(back.Text(), u"Back=clRed\r\nFore=$00FF00\r\n");
  // The colour list uses "Colors" as given, without the user suffix.
  EXPECT_FALSE(FIni->SectionExists(u"Colors.bob"));
}

TEST_F(IniCtrl, MemoryIniFileLines) {
  TQZTMemIniFile ini(UnicodeString{});
  TStringStream stream(UnicodeString(u"[Old]\r\n a = b ;note\r\nvalue;x\r\n[Other]\r\nk=v\r\n"));
  ini.LoadFromStream(&stream);
  // Section names match regardless of case, so "OLD" finds Old. Renaming a missing section changes
  // nothing.
  ini.RenameSection(u"OLD", u"New");
  ini.RenameSection(u"Absent", u"X");
  EXPECT_TRUE(ini.SectionExists(u"New"));
  EXPECT_FALSE(ini.SectionExists(u"Old"));
  // Normalize trims the spaces around '=' and cuts text from ';' on, both in "a = b ;note" and in
  // the keyless line "value;x".
  ini.Normalize(u";", true);
  TStringList lines;
  ini.GetStrings(&lines);
  EXPECT_EQ(lines.Text(), u"[New]\r\na=b\r\nvalue\r\n[Other]\r\nk=v\r\n");
}

}  // namespace
}  // namespace kestrane
