/*
 * Stores typed settings in one of three places, chosen by the target: an ini file opened for each
 * call, an in-memory ini image kept between calls and saved on request, or the registry under a
 * chosen root key and path. Each public read or write first maps the section name through
 * GetSectionName, which adds a user suffix for ini targets and remembers the last section. The
 * work then runs inside WithBackend. String values can be scrambled or custom-coded on the way in
 * and out, and floats, dates, colours, fonts, points and rects travel as strings, so they are
 * coded too.
 */
#include "appservices/QZTIniCtrl.h"

#include "appservices/QZTApplication.h"
#include "appservices/QZTSysIn.h"
#include "core/QZTStrings.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"
#include "platform/vcl/Application.h"

namespace kestrane {

namespace {

// For the registry, a section named #ROOT means the key itself rather than a subkey.
const TQZTString kRootSection = u"#ROOT";
// Returned for a blank section when no section has been mapped yet.
const TQZTString kCommonSection = u"Common";

// Copied into each control's key when the control is created. Changing it later leaves existing
// controls alone.
Word gDefaultEncKey = 58203;

// The registry backend seen as an ini file: sections are subkeys of the key
// path, values are the key's own typed values.
class TRegBackend : public TCustomIniFile {
 public:
  // The path given to the base only names the backend. The registry work goes through FReg, opened
  // under ARoot.
  TRegBackend(HKEY ARoot, bool AReadOnly, const TQZTString& APath)
      : TCustomIniFile(APath), FReg(ARoot, AReadOnly, APath) {}

  UnicodeString ReadString(const UnicodeString& Section, const UnicodeString& Ident,
                           const UnicodeString& Default) override {
    return FReg.ReadString(Section, Ident, Default);
  }
  void WriteString(const UnicodeString& Section, const UnicodeString& Ident, const UnicodeString& Value) override {
    FReg.WriteString(Section, Ident, Value);
  }
  Integer ReadInteger(const UnicodeString& Section, const UnicodeString& Ident, Integer Default) override {
    return FReg.ReadInteger(Section, Ident, Default);
  }
  void WriteInteger(const UnicodeString& Section, const UnicodeString& Ident, Integer Value) override {
    FReg.WriteInteger(Section, Ident, Value);
  }
  bool ReadBool(const UnicodeString& Section, const UnicodeString& Ident, bool Default) override {
    return FReg.ReadBool(Section, Ident, Default);
  }
  void WriteBool(const UnicodeString& Section, const UnicodeString& Ident, bool Value) override {
    FReg.WriteBool(Section, Ident, Value);
  }
  void ReadSection(const UnicodeString& Section, TStrings* Strings) override { FReg.ReadSection(Section, Strings); }
  void ReadSections(TStrings* Strings) override { FReg.ReadSections(Strings); }
  void ReadSectionValues(const UnicodeString& Section, TStrings* Strings) override {
    FReg.ReadSectionValues(Section, Strings);
  }
  void EraseSection(const UnicodeString& Section) override { FReg.EraseSection(Section); }
  void DeleteKey(const UnicodeString& Section, const UnicodeString& Ident) override { FReg.DeleteKey(Section, Ident); }
  bool SectionExists(const UnicodeString& Section) override { return FReg.SectionExists(Section); }
  bool ValueExists(const UnicodeString& Section, const UnicodeString& Ident) override {
    return FReg.ValueExists(Section, Ident);
  }
  // Nothing to flush here, since each write has already been handed to FReg.
  void UpdateFile() override {}

 private:
  TQZTRegIniFile FReg;
};

}  // namespace

// Values not listed fall back to HKEY_CURRENT_USER.
HKEY QZTRegRootKeyToHKEY(TQZTRegRootKey AValue) {
  switch (AValue) {
    case rpClassesRoot:
      return HKEY_CLASSES_ROOT;
    case rpCurrentUser:
      return HKEY_CURRENT_USER;
    case rpLocalMachine:
      return HKEY_LOCAL_MACHINE;
    case rpUsers:
      return HKEY_USERS;
    case rpCurrentConfig:
      return HKEY_CURRENT_CONFIG;
    case rpDynData:
      return HKEY_DYN_DATA;
  }
  return HKEY_CURRENT_USER;
}

Word QZTDefaultIniEncKey() { return gDefaultEncKey; }
void QZTSetDefaultIniEncKey(Word AValue) { gDefaultEncKey = AValue; }

// ---------------------------------------------------------------------------
// TQZTMemIniFile

TQZTMemIniFile::~TQZTMemIniFile() { Clear(); }

// The old contents are dropped before the stream's lines are parsed, so a stream with no sections
// leaves the image empty.
void TQZTMemIniFile::LoadFromStream(TStream* Stream) {
  Clear();
  TStringList lines;
  lines.LoadFromStream(Stream);
  SetStrings(&lines);
}

// Works on the text form. Only the first line exactly equal to [OldName] is replaced, so [Main]
// becomes [Window], and a missing section leaves everything as it is.
void TQZTMemIniFile::RenameSection(const TQZTString& OldName, const TQZTString& NewName) {
  TStringList lines;
  GetStrings(&lines);
  const Integer i = lines.IndexOf(u"[" + OldName + u"]");
  if (i < 0) return;
  lines.SetStrings(i, u"[" + NewName + u"]");
  SetStrings(&lines);
}

// Cuts each line at Delimiter and trims around the equals sign. With delimiter ; and TrimValues,
// Width = 10 ; px gives Width=10; without TrimValues the value keeps its spaces, giving Width= 10
// . Lines without = are cut and trimmed whole, so a line starting with the delimiter becomes
// empty. An empty delimiter cuts nothing.
void TQZTMemIniFile::Normalize(const TQZTString& Delimiter, bool TrimValues) {
  TStringList lines;
  GetStrings(&lines);
  for (Integer i = 0; i < lines.Count(); ++i) {
    TQZTString line = lines[i];
    const size_t eq = line.find(u'=');
    if (eq == TQZTString::npos) {
      const size_t d = Delimiter.empty() ? TQZTString::npos : line.find(Delimiter);
      if (d != TQZTString::npos) line = Trim(line.substr(0, d));
    } else {
      TQZTString value = line.substr(eq + 1);
      const size_t d = Delimiter.empty() ? TQZTString::npos : value.find(Delimiter);
      if (d != TQZTString::npos) value = value.substr(0, d);
      if (TrimValues) value = Trim(value);
      line = Trim(line.substr(0, eq)) + u"=" + value;
    }
    lines.SetStrings(i, line);
  }
  SetStrings(&lines);
}

// ---------------------------------------------------------------------------
// TQZTRegIniFile

TQZTRegIniFile::TQZTRegIniFile(HKEY ARootKey, bool AReadOnly, const TQZTString& AKeyPath)
    : TRegIniFile(AKeyPath, AReadOnly ? KEY_READ : KEY_ALL_ACCESS, TNoOpen{}), FQZTFileName(AKeyPath) {
  // The root key is set before any key is opened. The base was built with TNoOpen, and the path
  // must open under ARoot rather than under the base's own root.
  SetLazyWrite(true);
  SetRootKey(ARootKey);
  // The results are not tested: a key that cannot be opened reads as empty.
  if (AReadOnly) {
    SetAccess(KEY_READ);
    // Opening read-only never creates the key. The writable branch creates it when it is missing.
    OpenKeyReadOnly(AKeyPath);
  } else {
    SetAccess(KEY_ALL_ACCESS);
    OpenKey(AKeyPath, true);
  }
}

// ---------------------------------------------------------------------------
// TQZTIniCtrl

TQZTIniCtrl::TQZTIniCtrl(TComponent* AOwner) : TQZTCustomComponent(AOwner), FKey(gDefaultEncKey) {}

TQZTIniCtrl::~TQZTIniCtrl() = default;

// Letter counters run from A to Z, so enabling them clamps MaxEntries to 26.
void TQZTIniCtrl::SetAlphaCounter(bool AValue) {
  if (AValue == FAlphaCounter) return;
  FAlphaCounter = AValue;
  if (FAlphaCounter && FMaxEntries > 26) FMaxEntries = 26;
}

void TQZTIniCtrl::SetMaxEntries(Byte AValue) {
  // With letter counters, a value over 26 is ignored and the old value kept.
  if (FAlphaCounter && AValue > 26) return;
  FMaxEntries = AValue;
}

void TQZTIniCtrl::SetNetUser(bool AValue) {
  if (AValue == FNetUser) return;
  FNetUser = AValue;
  // The login name is stored when the option is switched on. GetSectionName also reads it fresh on
  // each call while the option is set.
  if (FNetUser) FUser = GetUserName();
}

void TQZTIniCtrl::SetIniFile(const TQZTString& AValue) {
  TQZTString v = AValue;
  // A name without an extension gets .INI, so setup becomes setup.INI. An open memory image takes
  // the new name.
  if (QZTIsBlank(ExtractFileExt(v))) v = ChangeFileExt(v, u".INI");
  FIniFile = v;
  if (FTarget == itMemIniFile && FMemIniFile) FMemIniFile->Rename(FIniFile, false);
}

void TQZTIniCtrl::SetTarget(TQZTIniTarget AValue) {
  // FHTarget keeps the value as set, itAuto included. FTarget holds the backend actually used,
  // with itAuto meaning the registry.
  if (AValue == FHTarget) return;
  FHTarget = AValue;
  FTarget = AValue == itAuto ? itRegistry : AValue;
  if (FTarget == itMemIniFile) {
    // Only the memory target keeps an image between calls, and switching to another target frees
    // it.
    if (!FMemIniFile) FMemIniFile = std::make_unique<TQZTMemIniFile>(GetIniName());
  } else {
    FMemIniFile.reset();
  }
}

void TQZTIniCtrl::SetSection(const TQZTString& AValue) {
  // Only a non-blank name is taken. It is mapped as for any access and remembered as the last
  // section.
  if (!QZTIsBlank(AValue)) GetSectionName(AValue);
}

TQZTString TQZTIniCtrl::GetUserName() { return QZTGetUserName(); }

// AResult starts as the plain value, so an unlisted mode, or icmCustom without a handler, stores
// the text unchanged. icmTextKey scrambles first and then text-encodes, and DecodeString undoes
// the two steps in reverse order.
void TQZTIniCtrl::EncodeString(const TQZTString& AValue, TQZTString& AResult) {
  AResult = AValue;
  switch (FCryptMode) {
    case icmKey:
      AResult = QZTScrambleString(AValue, FKey);
      break;
    case icmTextKey:
      AResult = QZTEncodeText(QZTScrambleString(AValue, FKey));
      break;
    case icmCustom:
      // The custom handler edits AResult in place.
      if (FOnEncodeString) FOnEncodeString(this, AResult);
      break;
  }
}

void TQZTIniCtrl::DecodeString(const TQZTString& AValue, TQZTString& AResult) {
  AResult = AValue;
  switch (FCryptMode) {
    case icmKey:
      AResult = QZTUnscrambleString(AValue, FKey);
      break;
    case icmTextKey:
      AResult = QZTUnscrambleString(QZTDecodeText(AValue), FKey);
      break;
    case icmCustom:
      if (FOnDecodeString) FOnDecodeString(this, AResult);
      break;
  }
}

TQZTString TQZTIniCtrl::GetIniName() {
  // An empty name is filled in once with the program path plus .INI, and then kept.
  if (FIniFile.empty()) FIniFile = ChangeFileExt(ParamStr(0), u".INI");
  if (FIniPrefix == ppFixed) return FIniFile;
  // Any prefix other than ppFixed replaces the folder, keeping only the file name.
  return QZTGetPrefixPath(FIniPrefix, true) + ExtractFileName(FIniFile);
}

TQZTString TQZTIniCtrl::GetRegPath() {
  if (QZTIsBlank(FRegPath)) return QZTApplication()->GetDefaultRegPath();
  return QZTIncludeTrailingBackslash(FRegPath);
}

TQZTString TQZTIniCtrl::GetSectionName(const TQZTString& ASection) {
  // A blank section reuses the last mapped name, which already carries any user suffix, or Common
  // when none has been mapped.
  if (QZTIsBlank(ASection)) return QZTIsBlank(FLastSection) ? kCommonSection : FLastSection;
  TQZTString result;
  // Ini targets keep per-user sections unless Common is set, so Window with user u1 becomes
  // Window.u1. With NetUser, the login name is read on every call; otherwise the stored User is
  // used.
  if (FTarget == itRegistry)
    result = ASection == kRootSection ? TQZTString() : ASection;
  else if (FCommon)
    result = ASection;
  else
    result = ASection + u"." + (FNetUser ? GetUserName() : FUser);
  // Every mapped name becomes the last section, including the empty name that #ROOT gives for the
  // registry.
  FLastSection = result;
  return result;
}

// Every access goes through here, so the target at call time decides the store. Changing the
// target between a write and a read makes the read use a different store.
void TQZTIniCtrl::WithBackend(bool AReadOnly, const std::function<void(TCustomIniFile&)>& AWork) {
  switch (FTarget) {
    case itIniFile: {
      // The ini file is opened for this one call and closed when the work returns.
      TIniFile ini(GetIniName());
      AWork(ini);
      break;
    }
    case itMemIniFile:
      // The memory image is made on demand and kept for later calls until the target changes.
      if (!FMemIniFile) FMemIniFile = std::make_unique<TQZTMemIniFile>(GetIniName());
      AWork(*FMemIniFile);
      break;
    // itRegistry and any other target use the registry. Reads open it read-only, so a read never
    // creates keys.
    default: {
      const HKEY root = QZTRegRootKeyToHKEY(FRootKey);
      TRegBackend reg(root, AReadOnly, GetRegPath());
      AWork(reg);
      // Only reads report damage here.
      if (AReadOnly) ReportRegistryDamage(root);
      break;
    }
  }
}

void TQZTIniCtrl::ReportRegistryDamage(HKEY ARoot) {
  // A damaged hive reads as empty, so reads go on with their defaults; the
  // damage goes once to the application's exception handling, as an error
  // of a timer handler does. Writes raise it.
  const TQZTString damage = TakeRegistryDamage(ARoot);
  if (!damage.empty()) Application()->HandleException(this, std::make_exception_ptr(ERegistryException(damage)));
}

TQZTString TQZTIniCtrl::ReadEffective(TCustomIniFile& AIni, const TQZTString& ASection, const TQZTString& AIdent,
                                      const TQZTString& ADefault) {
  // With coding off, values pass straight through.
  if (!FCoded) return AIni.ReadString(ASection, AIdent, ADefault);
  TQZTString def, result;
  // The default is encoded before the lookup so that a missing value decodes back to the caller's
  // default: decoding the encoded default gives the default.
  EncodeString(ADefault, def);
  DecodeString(AIni.ReadString(ASection, AIdent, def), result);
  return result;
}

void TQZTIniCtrl::WriteEffective(TCustomIniFile& AIni, const TQZTString& ASection, const TQZTString& AIdent,
                                 const TQZTString& AValue) {
  if (!FCoded) return AIni.WriteString(ASection, AIdent, AValue);
  // The scrambler works on ANSI bytes; text they cannot carry would come
  // back with "?" in its place, so it is refused instead.
  if (FCryptMode != icmCustom && AnsiToString(StringToAnsi(AValue)) != AValue)
    throw EIniFileException(u"Value \"" + AIdent + u"\" of section \"" + ASection +
                            u"\" holds characters that cannot be scrambled");
  // Only string values are coded. Integers and booleans are written plain even when coding is on.
  TQZTString coded;
  EncodeString(AValue, coded);
  AIni.WriteString(ASection, AIdent, coded);
}

TQZTString TQZTIniCtrl::ReadString(const TQZTString& ASection, const TQZTString& AIdent, const TQZTString& ADefault) {
  const TQZTString section = GetSectionName(ASection);
  TQZTString result;
  WithBackend(true, [&](TCustomIniFile& ini) { result = ReadEffective(ini, section, AIdent, ADefault); });
  return result;
}

void TQZTIniCtrl::WriteString(const TQZTString& ASection, const TQZTString& AIdent, const TQZTString& AValue) {
  const TQZTString section = GetSectionName(ASection);
  WithBackend(false, [&](TCustomIniFile& ini) { WriteEffective(ini, section, AIdent, AValue); });
}

Integer TQZTIniCtrl::ReadInteger(const TQZTString& ASection, const TQZTString& AIdent, Integer ADefault) {
  const TQZTString section = GetSectionName(ASection);
  Integer result = ADefault;
  // Integers bypass ReadEffective, so they are never decoded.
  WithBackend(true, [&](TCustomIniFile& ini) { result = ini.ReadInteger(section, AIdent, ADefault); });
  return result;
}

void TQZTIniCtrl::WriteInteger(const TQZTString& ASection, const TQZTString& AIdent, Integer AValue) {
  const TQZTString section = GetSectionName(ASection);
  WithBackend(false, [&](TCustomIniFile& ini) { ini.WriteInteger(section, AIdent, AValue); });
}

bool TQZTIniCtrl::ReadBool(const TQZTString& ASection, const TQZTString& AIdent, bool ADefault) {
  const TQZTString section = GetSectionName(ASection);
  bool result = ADefault;
  WithBackend(true, [&](TCustomIniFile& ini) { result = ini.ReadBool(section, AIdent, ADefault); });
  return result;
}

void TQZTIniCtrl::WriteBool(const TQZTString& ASection, const TQZTString& AIdent, bool AValue) {
  const TQZTString section = GetSectionName(ASection);
  WithBackend(false, [&](TCustomIniFile& ini) { ini.WriteBool(section, AIdent, AValue); });
}

double TQZTIniCtrl::ReadFloat(const TQZTString& ASection, const TQZTString& AIdent, double ADefault) {
  // The default goes in as text, so a missing value parses back to it. Stored text is parsed with
  // the current format settings.
  return StrToFloat(ReadString(ASection, AIdent, FloatToStr(ADefault)));
}

void TQZTIniCtrl::WriteFloat(const TQZTString& ASection, const TQZTString& AIdent, double AValue) {
  WriteString(ASection, AIdent, FloatToStr(AValue));
}

TQZTString TQZTIniCtrl::RepairDate(const TQZTString& AText) {
  // Stored text that already holds the current separator is used as it is. Otherwise every dot,
  // dash and slash is replaced, so d/m/y read where the separator is a dot becomes d.m.y.
  const WideChar sep = FormatSettings.DateSeparator;
  if (AText.find(sep) != TQZTString::npos) return AText;
  TQZTString text = AText;
  for (auto& c : text)
    if (c == u'.' || c == u'-' || c == u'/') c = sep;
  return text;
}

TDateTime TQZTIniCtrl::ReadDate(const TQZTString& ASection, const TQZTString& AIdent, TDateTime ADefault) {
  // Dates and date-times pass through RepairDate, while times are parsed as read.
  return StrToDate(RepairDate(ReadString(ASection, AIdent, DateToStr(ADefault))));
}

void TQZTIniCtrl::WriteDate(const TQZTString& ASection, const TQZTString& AIdent, TDateTime AValue) {
  WriteString(ASection, AIdent, DateToStr(AValue));
}

TDateTime TQZTIniCtrl::ReadDateTime(const TQZTString& ASection, const TQZTString& AIdent, TDateTime ADefault) {
  return StrToDateTime(RepairDate(ReadString(ASection, AIdent, DateTimeToStr(ADefault))));
}

void TQZTIniCtrl::WriteDateTime(const TQZTString& ASection, const TQZTString& AIdent, TDateTime AValue) {
  WriteString(ASection, AIdent, DateTimeToStr(AValue));
}

TDateTime TQZTIniCtrl::ReadTime(const TQZTString& ASection, const TQZTString& AIdent, TDateTime ADefault) {
  return StrToTime(ReadString(ASection, AIdent, TimeToStr(ADefault)));
}

void TQZTIniCtrl::WriteTime(const TQZTString& ASection, const TQZTString& AIdent, TDateTime AValue) {
  WriteString(ASection, AIdent, TimeToStr(AValue));
}

TColor TQZTIniCtrl::ReadColor(const TQZTString& ASection, const TQZTString& AIdent, TColor ADefault) {
  return StringToColor(ReadString(ASection, AIdent, ColorToString(ADefault)));
}

void TQZTIniCtrl::WriteColor(const TQZTString& ASection, const TQZTString& AIdent, TColor AValue) {
  WriteString(ASection, AIdent, ColorToString(AValue));
}

bool TQZTIniCtrl::ReadFont(const TQZTString& ASection, const TQZTString& AIdent, TFont* AFont) {
  const TQZTString text = ReadString(ASection, AIdent, TQZTString());
  // With no stored text, the font is left untouched and the method returns false.
  if (text.empty()) return false;
  QZTStrToFont(text, AFont);
  return true;
}

void TQZTIniCtrl::WriteFont(const TQZTString& ASection, const TQZTString& AIdent, const TFont* AFont) {
  WriteString(ASection, AIdent, QZTFontToStr(AFont));
}

TPoint TQZTIniCtrl::ReadPoint(const TQZTString& ASection, const TQZTString& AIdent, const TPoint& ADefault) {
  return QZTStrToPoint(ReadString(ASection, AIdent, QZTPointToStr(ADefault)));
}

void TQZTIniCtrl::WritePoint(const TQZTString& ASection, const TQZTString& AIdent, const TPoint& AValue) {
  WriteString(ASection, AIdent, QZTPointToStr(AValue));
}

TRect TQZTIniCtrl::ReadRect(const TQZTString& ASection, const TQZTString& AIdent, const TRect& ADefault) {
  return QZTStrToRect(ReadString(ASection, AIdent, QZTRectToStr(ADefault)));
}

void TQZTIniCtrl::WriteRect(const TQZTString& ASection, const TQZTString& AIdent, const TRect& AValue) {
  WriteString(ASection, AIdent, QZTRectToStr(AValue));
}

TQZTString TQZTIniCtrl::CounterKey(const TQZTString& AIdentPrefix, Integer AIndex) const {
  // Letter counters add A plus the index, so prefix File with index 2 gives FileC. Otherwise the
  // number is appended, giving File2.
  if (FAlphaCounter) return AIdentPrefix + static_cast<WideChar>(65 + AIndex);
  return AIdentPrefix + IntToStr(AIndex);
}

void TQZTIniCtrl::ReadStrings(const TQZTString& ASection, const TQZTString& AIdentPrefix, TStrings* AStrings) {
  ReadStringsExt(ASection, AIdentPrefix, AStrings, FMaxEntries);
}

void TQZTIniCtrl::WriteStrings(const TQZTString& ASection, const TQZTString& AIdentPrefix, TStrings* AStrings) {
  WriteStringsExt(ASection, AIdentPrefix, AStrings, FMaxEntries);
}

void TQZTIniCtrl::ReadStringsExt(const TQZTString& ASection, const TQZTString& AIdentPrefix, TStrings* AStrings,
                                 Byte AMaxEntries) {
  const TQZTString section = GetSectionName(ASection);
  // The list is cleared first. Reading stops at the first missing or empty value, so an empty
  // entry in the middle ends the list when it is read back.
  AStrings->Clear();
  WithBackend(true, [&](TCustomIniFile& ini) {
    for (Integer i = 0; i < AMaxEntries; ++i) {
      const TQZTString value = ReadEffective(ini, section, CounterKey(AIdentPrefix, i), TQZTString());
      if (value.empty()) break;
      AStrings->Add(value);
    }
  });
}

void TQZTIniCtrl::WriteStringsExt(const TQZTString& ASection, const TQZTString& AIdentPrefix, TStrings* AStrings,
                                  Byte AMaxEntries) {
  const TQZTString section = GetSectionName(ASection);
  WithBackend(false, [&](TCustomIniFile& ini) {
    // The whole section is erased first, so entries left from a longer list do not survive; any
    // other values in that section go too. At most AMaxEntries entries are written.
    ini.EraseSection(section);
    const Integer n = std::min<Integer>(AStrings->Count(), AMaxEntries);
    for (Integer i = 0; i < n; ++i) WriteEffective(ini, section, CounterKey(AIdentPrefix, i), AStrings->Strings(i));
  });
}

namespace {

// The kinds stored as integers: integers, chars, enumerations and sets.
bool IsOrdinalKind(TTypeKind AKind) {
  return AKind == tkInteger || AKind == tkChar || AKind == tkEnumeration || AKind == tkSet;
}
bool IsStringKind(TTypeKind AKind) {
  return AKind == tkString || AKind == tkLString || AKind == tkWString || AKind == tkUString;
}

// Each writable property is read with its current value as the default, so a missing key leaves it
// unchanged. Other kinds are skipped.
void ReadProperties(TCustomIniFile& AIni, const TQZTString& ASection, TObject* AObject) {
  for (PPropInfo p : GetPropList(AObject->ClassType())) {
    if (!p->Writable) continue;
    const TTypeKind kind = p->Kind();
    if (IsOrdinalKind(kind)) {
      const Integer current = static_cast<Integer>(GetOrdProp(AObject, p));
      SetOrdProp(AObject, p, AIni.ReadInteger(ASection, p->Name, current));
    } else if (kind == tkFloat) {
      SetFloatProp(AObject, p, AIni.ReadFloat(ASection, p->Name, GetFloatProp(AObject, p)));
    } else if (IsStringKind(kind)) {
      SetStrProp(AObject, p, AIni.ReadString(ASection, p->Name, GetStrProp(AObject, p)));
    }
  }
}

void WriteProperties(TCustomIniFile& AIni, const TQZTString& ASection, TObject* AObject) {
  for (PPropInfo p : GetPropList(AObject->ClassType())) {
    // Properties not marked stored, ordinals at their declared default, floats of 0 and empty
    // strings are not written. On reading, those keys are missing, so the properties keep whatever
    // they hold.
    if (!p->Writable || !IsStoredProp(AObject, p)) continue;
    const TTypeKind kind = p->Kind();
    if (IsOrdinalKind(kind)) {
      const Int64 value = GetOrdProp(AObject, p);
      if (!(p->HasDefault && value == p->Default)) AIni.WriteInteger(ASection, p->Name, static_cast<Integer>(value));
    } else if (kind == tkFloat) {
      const double value = GetFloatProp(AObject, p);
      if (value != 0) AIni.WriteFloat(ASection, p->Name, value);
    } else if (IsStringKind(kind)) {
      const TQZTString value = GetStrProp(AObject, p);
      if (!value.empty()) AIni.WriteString(ASection, p->Name, value);
    }
  }
}

}  // namespace

void TQZTIniCtrl::ReadObject(const TQZTString& ASection, TObject* AObject) {
  const TQZTString section = GetSectionName(ASection);
  // Non-registry targets use the usual backend. The registry is handled here with its own reader.
  if (FTarget != itRegistry) {
    WithBackend(true, [&](TCustomIniFile& ini) { ReadProperties(ini, section, AObject); });
    return;
  }
  // Opened for reading: a read never creates keys (nor meets a damaged hive
  // as an error).
  TRegistryIniFile reg(GetRegPath(), KEY_READ);
  // The reader opens under the current user. Any other root is set and the path opened again,
  // read-only, under it.
  if (FRootKey != rpCurrentUser) {
    reg.RegIniFile()->SetRootKey(QZTRegRootKeyToHKEY(FRootKey));
    reg.RegIniFile()->SetAccess(KEY_READ);
    reg.RegIniFile()->OpenKeyReadOnly(GetRegPath());
  }
  ReadProperties(reg, section, AObject);
  // Damage is reported after the read, as for other registry reads.
  ReportRegistryDamage(QZTRegRootKeyToHKEY(FRootKey));
}

void TQZTIniCtrl::WriteObject(const TQZTString& ASection, TObject* AObject) {
  const TQZTString section = GetSectionName(ASection);
  if (FTarget != itRegistry) {
    WithBackend(false, [&](TCustomIniFile& ini) { WriteProperties(ini, section, AObject); });
    return;
  }
  TRegistryIniFile reg(GetRegPath());
  // Other roots are opened again with full access, creating the path when it is missing.
  if (FRootKey != rpCurrentUser) {
    reg.RegIniFile()->SetRootKey(QZTRegRootKeyToHKEY(FRootKey));
    reg.RegIniFile()->SetAccess(KEY_ALL_ACCESS);
    reg.RegIniFile()->OpenKey(GetRegPath(), true);
  }
  WriteProperties(reg, section, AObject);
}

void TQZTIniCtrl::ReadColorList(const TQZTString& ASection, TStrings* AList) {
  // The section name is used as given, without the mapping of GetSectionName. The list is cleared
  // first.
  AList->Clear();
  WithBackend(true, [&](TCustomIniFile& ini) { ini.ReadSectionValues(ASection, AList); });
}

void TQZTIniCtrl::WriteColorList(const TQZTString& ASection, TStrings* AList) {
  WithBackend(false, [&](TCustomIniFile& ini) {
    for (Integer i = 0; i < AList->Count(); ++i) {
      const TQZTString line = AList->Strings(i);
      const size_t eq = line.find(u'=');
      // Lines without = are skipped. Each name is written with the value the list returns for that
      // name.
      if (eq == TQZTString::npos) continue;
      const TQZTString name = line.substr(0, eq);
      ini.WriteString(ASection, name, AList->Values(name));
    }
  });
}

void TQZTIniCtrl::ReadSection(const TQZTString& ASection, TStrings* AStrings) {
  const TQZTString section = GetSectionName(ASection);
  WithBackend(true, [&](TCustomIniFile& ini) { ini.ReadSection(section, AStrings); });
}

void TQZTIniCtrl::ReadSections(TStrings* AStrings) {
  WithBackend(true, [&](TCustomIniFile& ini) { ini.ReadSections(AStrings); });
}

void TQZTIniCtrl::ReadSectionValues(const TQZTString& ASection, TStrings* AStrings) {
  const TQZTString section = GetSectionName(ASection);
  WithBackend(true, [&](TCustomIniFile& ini) { ini.ReadSectionValues(section, AStrings); });
}

bool TQZTIniCtrl::SectionExists(const TQZTString& ASection) {
  // Without an image, the memory target reports false rather than creating one. The section name
  // is checked as given.
  if (FTarget == itMemIniFile && !FMemIniFile) return false;
  bool result = false;
  WithBackend(false, [&](TCustomIniFile& ini) { result = ini.SectionExists(ASection); });
  return result;
}

bool TQZTIniCtrl::ValueExists(const TQZTString& ASection, const TQZTString& AIdent) {
  const TQZTString section = GetSectionName(ASection);
  if (FTarget == itMemIniFile && !FMemIniFile) return false;
  bool result = false;
  WithBackend(false, [&](TCustomIniFile& ini) { result = ini.ValueExists(section, AIdent); });
  return result;
}

void TQZTIniCtrl::DeleteKey(const TQZTString& ASection, const TQZTString& AIdent) {
  const TQZTString section = GetSectionName(ASection);
  WithBackend(false, [&](TCustomIniFile& ini) { ini.DeleteKey(section, AIdent); });
}

void TQZTIniCtrl::EraseSection(const TQZTString& ASection) {
  const TQZTString section = GetSectionName(ASection);
  WithBackend(false, [&](TCustomIniFile& ini) { ini.EraseSection(section); });
}

void TQZTIniCtrl::Load() {
  // Only the memory target has an image to reload.
  if (FTarget != itMemIniFile) return;
  // Read the new image first, so a failed load leaves the old one.
  auto image = std::make_unique<TQZTMemIniFile>(GetIniName());
  FMemIniFile = std::move(image);
}

void TQZTIniCtrl::Save() {
  // Writes the memory image back to its file. The other targets write on each call.
  if (FTarget == itMemIniFile && FMemIniFile) FMemIniFile->UpdateFile();
}

void TQZTIniCtrl::Clear() {
  // Empties only the memory image; files and the registry are untouched.
  if (FMemIniFile) FMemIniFile->Clear();
}

// Publishes the control's properties under these names. A Default marks the value a property
// counts as having when not set.
KESTRANE_PUBLISH(TQZTIniCtrl,
                 Prop(u"AlphaCounter", &TQZTIniCtrl::AlphaCounter, &TQZTIniCtrl::SetAlphaCounter).Default(false),
                 Prop(u"Common", &TQZTIniCtrl::Common, &TQZTIniCtrl::SetCommon).Default(true),
                 Prop(u"IniFile", &TQZTIniCtrl::IniFile, &TQZTIniCtrl::SetIniFile),
                 Prop(u"IniPrefix", &TQZTIniCtrl::IniPrefix, &TQZTIniCtrl::SetIniPrefix).Default(ppWindows),
                 Prop(u"MaxEntries", &TQZTIniCtrl::MaxEntries, &TQZTIniCtrl::SetMaxEntries).Default(16),
                 Prop(u"NetUser", &TQZTIniCtrl::NetUser, &TQZTIniCtrl::SetNetUser).Default(false),
                 Prop(u"User", &TQZTIniCtrl::User, &TQZTIniCtrl::SetUser),
                 Prop(u"RegPath", &TQZTIniCtrl::RegPath, &TQZTIniCtrl::SetRegPath),
                 Prop(u"RegRoot", &TQZTIniCtrl::RegRoot, &TQZTIniCtrl::SetRegRoot).Default(rpCurrentUser),
                 Prop(u"Target", &TQZTIniCtrl::Target, &TQZTIniCtrl::SetTarget).Default(itAuto),
                 Prop(u"EncKey", &TQZTIniCtrl::EncKey, &TQZTIniCtrl::SetEncKey).Default(58203),
                 Prop(u"Encoded", &TQZTIniCtrl::Encoded, &TQZTIniCtrl::SetEncoded).Default(false),
                 Prop(u"CryptMode", &TQZTIniCtrl::CryptMode, &TQZTIniCtrl::SetCryptMode).Default(icmKey),
                 Prop(u"OnEncodeString", &TQZTIniCtrl::OnEncodeString, &TQZTIniCtrl::SetOnEncodeString),
                 Prop(u"OnDecodeString", &TQZTIniCtrl::OnDecodeString, &TQZTIniCtrl::SetOnDecodeString))

}  // namespace kestrane
