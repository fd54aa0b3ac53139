#pragma once
// Settings in sections of named values, in an ini file, under a registry key
// or in an ini image held in memory, with per-user sections, typed accessors
// and optional scrambling of string values.
//
// The scrambling is obfuscation, not protection: it keeps values from being
// read at a glance, but the key is small and the method simple, so anyone
// with the file can recover them. Keep secrets out of settings.

#include <functional>
#include <memory>

#include "core/QZTCustomComponent.h"
#include "core/QZTProcs.h"
#include "platform/gfx/Graphics.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/TypInfo.h"

namespace kestrane {

enum TQZTIniTarget : Byte { itIniFile, itRegistry, itAuto, itMemIniFile };
enum TQZTRegRootKey : Byte { rpClassesRoot, rpCurrentUser, rpLocalMachine, rpUsers, rpCurrentConfig, rpDynData };
enum TQZTIniCryptMode : Byte { icmKey, icmTextKey, icmCustom };
KESTRANE_ENUM_INFO(TQZTIniTarget, itIniFile, itRegistry, itAuto, itMemIniFile)
KESTRANE_ENUM_INFO(TQZTRegRootKey, rpClassesRoot, rpCurrentUser, rpLocalMachine, rpUsers, rpCurrentConfig, rpDynData)
KESTRANE_ENUM_INFO(TQZTIniCryptMode, icmKey, icmTextKey, icmCustom)
KESTRANE_ENUM_INFO(TQZTPathPrefix, ppWindows, ppSystem, ppProgram, ppFixed)

using TQZTIniCryptEvent = std::function<void(TObject* Sender, TQZTString& AData)>;

// The registry root of a root choice.
HKEY QZTRegRootKeyToHKEY(TQZTRegRootKey AValue);

// The scrambling key new settings components start with. It is a setting of
// the program (default 58203), not a secret: a program that scrambles its
// settings chooses its own here or per component (EncKey).
Word QZTDefaultIniEncKey();
void QZTSetDefaultIniEncKey(Word AValue);

class TQZTMemIniFile : public TMemIniFile {
  KESTRANE_CLASS(TQZTMemIniFile, TMemIniFile)

 public:
  explicit TQZTMemIniFile(const UnicodeString& AFileName) : TMemIniFile(AFileName) {}
  ~TQZTMemIniFile() override;

  // The stream's text lines become the new image.
  void LoadFromStream(TStream* Stream);
  // Renames the line "[OldName]" (found without regard to case); nothing when absent.
  void RenameSection(const TQZTString& OldName, const TQZTString& NewName);
  // Lines without "=" that hold Delimiter are cut before it and trimmed;
  // "name=value" lines get a trimmed name and the value up to the first
  // Delimiter, trimmed with TrimValues.
  void Normalize(const TQZTString& Delimiter, bool TrimValues);
};

class TQZTRegIniFile : public TRegIniFile {
  KESTRANE_CLASS(TQZTRegIniFile, TRegIniFile)

 public:
  // Read-only: KEY_READ and the key path opened as it is; otherwise all
  // access and the key path created when missing.
  TQZTRegIniFile(HKEY ARootKey, bool AReadOnly, const TQZTString& AKeyPath);

 private:
  TQZTString FQZTFileName;
};

class TQZTIniCtrl : public TQZTCustomComponent {
  KESTRANE_CLASS(TQZTIniCtrl, TQZTCustomComponent)

 public:
  explicit TQZTIniCtrl(TComponent* AOwner);
  ~TQZTIniCtrl() override;

  bool AlphaCounter() const { return FAlphaCounter; }
  void SetAlphaCounter(bool AValue);
  bool Common() const { return FCommon; }
  void SetCommon(bool AValue) { FCommon = AValue; }
  const TQZTString& IniFile() const { return FIniFile; }
  void SetIniFile(const TQZTString& AValue);
  TQZTPathPrefix IniPrefix() const { return FIniPrefix; }
  void SetIniPrefix(TQZTPathPrefix AValue) { FIniPrefix = AValue; }
  Byte MaxEntries() const { return FMaxEntries; }
  void SetMaxEntries(Byte AValue);
  bool NetUser() const { return FNetUser; }
  void SetNetUser(bool AValue);
  const TQZTString& User() const { return FUser; }
  void SetUser(const TQZTString& AValue) { FUser = AValue; }
  const TQZTString& RegPath() const { return FRegPath; }
  void SetRegPath(const TQZTString& AValue) { FRegPath = AValue; }
  TQZTRegRootKey RegRoot() const { return FRootKey; }
  void SetRegRoot(TQZTRegRootKey AValue) { FRootKey = AValue; }
  TQZTIniTarget Target() const { return FHTarget; }
  void SetTarget(TQZTIniTarget AValue);
  // The target in use (never itAuto).
  TQZTIniTarget EffectiveTarget() const { return FTarget; }
  Word EncKey() const { return FKey; }
  void SetEncKey(Word AValue) { FKey = AValue; }
  bool Encoded() const { return FCoded; }
  void SetEncoded(bool AValue) { FCoded = AValue; }
  TQZTIniCryptMode CryptMode() const { return FCryptMode; }
  void SetCryptMode(TQZTIniCryptMode AValue) { FCryptMode = AValue; }
  const TQZTIniCryptEvent& OnEncodeString() const { return FOnEncodeString; }
  void SetOnEncodeString(TQZTIniCryptEvent AValue) { FOnEncodeString = std::move(AValue); }
  const TQZTIniCryptEvent& OnDecodeString() const { return FOnDecodeString; }
  void SetOnDecodeString(TQZTIniCryptEvent AValue) { FOnDecodeString = std::move(AValue); }

  TQZTMemIniFile* MemIniFile() const { return FMemIniFile.get(); }
  const TQZTString& Section() const { return FLastSection; }
  void SetSection(const TQZTString& AValue);

  virtual TQZTString GetUserName();
  virtual void EncodeString(const TQZTString& AValue, TQZTString& AResult);
  virtual void DecodeString(const TQZTString& AValue, TQZTString& AResult);

  // Naming rules.
  TQZTString GetIniName();
  TQZTString GetRegPath();
  TQZTString GetSectionName(const TQZTString& ASection);

  TQZTString ReadString(const TQZTString& ASection, const TQZTString& AIdent, const TQZTString& ADefault);
  void WriteString(const TQZTString& ASection, const TQZTString& AIdent, const TQZTString& AValue);
  Integer ReadInteger(const TQZTString& ASection, const TQZTString& AIdent, Integer ADefault);
  void WriteInteger(const TQZTString& ASection, const TQZTString& AIdent, Integer AValue);
  bool ReadBool(const TQZTString& ASection, const TQZTString& AIdent, bool ADefault);
  void WriteBool(const TQZTString& ASection, const TQZTString& AIdent, bool AValue);
  double ReadFloat(const TQZTString& ASection, const TQZTString& AIdent, double ADefault);
  void WriteFloat(const TQZTString& ASection, const TQZTString& AIdent, double AValue);
  TDateTime ReadDate(const TQZTString& ASection, const TQZTString& AIdent, TDateTime ADefault);
  void WriteDate(const TQZTString& ASection, const TQZTString& AIdent, TDateTime AValue);
  TDateTime ReadDateTime(const TQZTString& ASection, const TQZTString& AIdent, TDateTime ADefault);
  void WriteDateTime(const TQZTString& ASection, const TQZTString& AIdent, TDateTime AValue);
  TDateTime ReadTime(const TQZTString& ASection, const TQZTString& AIdent, TDateTime ADefault);
  void WriteTime(const TQZTString& ASection, const TQZTString& AIdent, TDateTime AValue);
  TColor ReadColor(const TQZTString& ASection, const TQZTString& AIdent, TColor ADefault);
  void WriteColor(const TQZTString& ASection, const TQZTString& AIdent, TColor AValue);
  bool ReadFont(const TQZTString& ASection, const TQZTString& AIdent, TFont* AFont);
  void WriteFont(const TQZTString& ASection, const TQZTString& AIdent, const TFont* AFont);
  TPoint ReadPoint(const TQZTString& ASection, const TQZTString& AIdent, const TPoint& ADefault);
  void WritePoint(const TQZTString& ASection, const TQZTString& AIdent, const TPoint& AValue);
  TRect ReadRect(const TQZTString& ASection, const TQZTString& AIdent, const TRect& ADefault);
  void WriteRect(const TQZTString& ASection, const TQZTString& AIdent, const TRect& AValue);
  void ReadStrings(const TQZTString& ASection, const TQZTString& AIdentPrefix, TStrings* AStrings);
  void WriteStrings(const TQZTString& ASection, const TQZTString& AIdentPrefix, TStrings* AStrings);
  void ReadStringsExt(const TQZTString& ASection, const TQZTString& AIdentPrefix, TStrings* AStrings, Byte AMaxEntries);
  void WriteStringsExt(const TQZTString& ASection, const TQZTString& AIdentPrefix, TStrings* AStrings,
                       Byte AMaxEntries);
  void ReadObject(const TQZTString& ASection, TObject* AObject);
  void WriteObject(const TQZTString& ASection, TObject* AObject);
  void ReadColorList(const TQZTString& ASection, TStrings* AList);
  void WriteColorList(const TQZTString& ASection, TStrings* AList);
  void ReadSection(const TQZTString& ASection, TStrings* AStrings);
  void ReadSections(TStrings* AStrings);
  void ReadSectionValues(const TQZTString& ASection, TStrings* AStrings);
  bool SectionExists(const TQZTString& ASection);
  bool ValueExists(const TQZTString& ASection, const TQZTString& AIdent);
  void DeleteKey(const TQZTString& ASection, const TQZTString& AIdent);
  void EraseSection(const TQZTString& ASection);
  void Load();
  void Save();
  void Clear();

 private:
  // Runs AWork on the backend of the effective target: a fresh ini file or
  // registry key (read-only when AReadOnly), or the memory image.
  void WithBackend(bool AReadOnly, const std::function<void(TCustomIniFile&)>& AWork);
  TQZTString ReadEffective(TCustomIniFile& AIni, const TQZTString& ASection, const TQZTString& AIdent,
                           const TQZTString& ADefault);
  void WriteEffective(TCustomIniFile& AIni, const TQZTString& ASection, const TQZTString& AIdent,
                      const TQZTString& AValue);
  TQZTString CounterKey(const TQZTString& AIdentPrefix, Integer AIndex) const;
  // Hands a damaged hive of the root, once, to the application's exception
  // handling.
  void ReportRegistryDamage(HKEY ARoot);
  static TQZTString RepairDate(const TQZTString& AText);

  bool FCommon = true;
  bool FNetUser = false;
  TQZTString FIniFile;
  TQZTString FLastSection;
  TQZTString FUser;
  TQZTPathPrefix FIniPrefix = ppWindows;
  std::unique_ptr<TQZTMemIniFile> FMemIniFile;
  TQZTRegRootKey FRootKey = rpCurrentUser;
  TQZTString FRegPath;
  bool FAlphaCounter = false;
  Byte FMaxEntries = 16;
  TQZTIniTarget FTarget = itRegistry;
  TQZTIniTarget FHTarget = itAuto;
  Word FKey;
  bool FCoded = false;
  TQZTIniCryptMode FCryptMode = icmKey;
  TQZTIniCryptEvent FOnEncodeString;
  TQZTIniCryptEvent FOnDecodeString;
};

}  // namespace kestrane
