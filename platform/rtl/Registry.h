#pragma once
// The registry stand-in: root keys, TRegistry, TRegIniFile and
// TRegistryIniFile.
//
// Each writable root (HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, HKEY_USERS,
// HKEY_CURRENT_CONFIG, HKEY_DYN_DATA) is one file of the user's own data
// folder ($XDG_DATA_HOME/kestrane/registry/<root>.hive) holding the whole tree
// of keys with typed values; key and value names are data inside that file
// and never become file paths. Every change reads the file again, changes it
// and writes it back through the safe write under the file's lock, so
// programs sharing a hive keep each other's values; a file changed by another
// process is read again at the next call.
// HKEY_LOCAL_MACHINE is read-only and empty, except for the product name of
// the operating-system profile (OSProfile.h) where that sets one.
//
// A damaged hive file is never overwritten: it reads as a hive without keys,
// and every change on that root raises ERegistryException naming the file
// until it is mended or removed (TakeRegistryDamage tells about it once).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileApi.h"
#include "platform/rtl/IniFiles.h"

namespace kestrane {

using HKEY = uintptr_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;
constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004u;
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;
constexpr HKEY HKEY_DYN_DATA = 0x80000006u;

constexpr DWORD KEY_QUERY_VALUE = 0x0001;
constexpr DWORD KEY_SET_VALUE = 0x0002;
constexpr DWORD KEY_CREATE_SUB_KEY = 0x0004;
constexpr DWORD KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr DWORD KEY_NOTIFY = 0x0010;
constexpr DWORD KEY_READ = 0x20019;
constexpr DWORD KEY_WRITE = 0x20006;
constexpr DWORD KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

// Limits of names, nesting and data, as the system has them.
constexpr size_t MaxRegKeyNameLength = 255;
constexpr size_t MaxRegValueNameLength = 16383;
constexpr size_t MaxRegKeyDepth = 512;
constexpr size_t MaxRegValueSize = size_t(1) << 20;
constexpr Int64 MaxRegHiveFileSize = Int64(64) << 20;

KESTRANE_EXCEPTION(ERegistryException, Exception)

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegKeyInfo {
  Integer NumSubKeys = 0;
  Integer MaxSubKeyLen = 0;
  Integer NumValues = 0;
  Integer MaxValueLen = 0;
  Integer MaxDataLen = 0;
};

// Key paths are split at "\"; a path starting with "\" starts at the root,
// any other is relative to the open key. Empty parts are skipped.
class TRegistry : public TObject {
  KESTRANE_CLASS(TRegistry, TObject)

 public:
  TRegistry() : TRegistry(KEY_ALL_ACCESS) {}
  explicit TRegistry(DWORD AAccess);
  ~TRegistry() override;

  HKEY RootKey() const { return FRootKey; }
  // Closes the open key.
  void SetRootKey(HKEY AValue);
  DWORD Access() const { return FAccess; }
  void SetAccess(DWORD AValue) { FAccess = AValue; }
  bool LazyWrite() const { return FLazyWrite; }
  void SetLazyWrite(bool AValue) { FLazyWrite = AValue; }
  // Non-zero while a key is open.
  HKEY CurrentKey() const { return FOpen ? FRootKey : 0; }
  // The open key's path from the root, parts joined by "\".
  UnicodeString CurrentPath() const;

  // Opens (with CanCreate: creates) the key with Access; false when it does
  // not exist or the access is refused (HKEY_LOCAL_MACHINE is read-only).
  bool OpenKey(const UnicodeString& Key, bool CanCreate);
  bool OpenKeyReadOnly(const UnicodeString& Key);
  void CloseKey();
  bool CreateKey(const UnicodeString& Key);
  // Deletes the key with everything below it.
  bool DeleteKey(const UnicodeString& Key);
  bool KeyExists(const UnicodeString& Key);
  bool HasSubKeys();
  bool GetKeyInfo(TRegKeyInfo& Value);
  // Names in order of their upper-case forms.
  void GetKeyNames(TStrings* Strings);
  void GetValueNames(TStrings* Strings);

  bool ValueExists(const UnicodeString& Name);
  bool DeleteValue(const UnicodeString& Name);
  TRegDataType GetDataType(const UnicodeString& Name);
  Integer GetDataSize(const UnicodeString& Name);  // -1 when absent

  // A string value (an absent value reads as empty text).
  UnicodeString ReadString(const UnicodeString& Name);
  void WriteString(const UnicodeString& Name, const UnicodeString& Value);
  void WriteExpandString(const UnicodeString& Name, const UnicodeString& Value);
  // Typed reads of an absent value or one of another type raise
  // ERegistryException "Invalid data type for '<name>'".
  Integer ReadInteger(const UnicodeString& Name);
  void WriteInteger(const UnicodeString& Name, Integer Value);
  bool ReadBool(const UnicodeString& Name);
  void WriteBool(const UnicodeString& Name, bool Value);
  // Floats, dates and times are 8-byte binary values.
  double ReadFloat(const UnicodeString& Name);
  void WriteFloat(const UnicodeString& Name, double Value);
  TDateTime ReadDate(const UnicodeString& Name) { return ReadFloat(Name); }
  TDateTime ReadDateTime(const UnicodeString& Name) { return ReadFloat(Name); }
  TDateTime ReadTime(const UnicodeString& Name) { return ReadFloat(Name); }
  void WriteDate(const UnicodeString& Name, TDateTime Value) { WriteFloat(Name, Value); }
  void WriteDateTime(const UnicodeString& Name, TDateTime Value) { WriteFloat(Name, Value); }
  void WriteTime(const UnicodeString& Name, TDateTime Value) { WriteFloat(Name, Value); }
  // Copies at most BufSize bytes; the value's size (ERegistryException when
  // the buffer is too small or the value is not binary).
  Integer ReadBinaryData(const UnicodeString& Name, void* Buffer, Integer BufSize);
  void WriteBinaryData(const UnicodeString& Name, const void* Buffer, Integer BufSize);

  // The raw value (type and bytes), false when absent.
  bool ReadValue(const UnicodeString& Name, DWORD& AType, std::string& ABytes);
  void WriteValue(const UnicodeString& Name, DWORD AType, std::string_view ABytes);

 protected:
  // The open key's path relative to it, or an error for a bad path.
  bool ResolvePath(const UnicodeString& Key, std::vector<UnicodeString>& APath) const;
  void RequireOpen(const UnicodeString& Name) const;

  HKEY FRootKey = HKEY_CURRENT_USER;
  DWORD FAccess;
  DWORD FOpenAccess = 0;
  bool FLazyWrite = true;
  bool FOpen = false;
  std::vector<UnicodeString> FPath;
};

// Ini-style access to a key: sections are its subkeys (an empty section is
// the key itself), values are strings.
class TRegIniFile : public TRegistry {
  KESTRANE_CLASS(TRegIniFile, TRegistry)

 public:
  // Opens (creating) AFileName under HKEY_CURRENT_USER.
  explicit TRegIniFile(const UnicodeString& AFileName, DWORD AAccess = KEY_ALL_ACCESS);

  const UnicodeString& FileName() const { return FFileName; }

  UnicodeString ReadString(const UnicodeString& Section, const UnicodeString& Ident, const UnicodeString& Default);
  void WriteString(const UnicodeString& Section, const UnicodeString& Ident, const UnicodeString& Value);
  // Integers are stored as text (an integer value is read too).
  Integer ReadInteger(const UnicodeString& Section, const UnicodeString& Ident, Integer Default);
  void WriteInteger(const UnicodeString& Section, const UnicodeString& Ident, Integer Value);
  bool ReadBool(const UnicodeString& Section, const UnicodeString& Ident, bool Default);
  void WriteBool(const UnicodeString& Section, const UnicodeString& Ident, bool Value);
  void ReadSection(const UnicodeString& Section, TStrings* Strings);
  void ReadSections(TStrings* Strings);
  void ReadSectionValues(const UnicodeString& Section, TStrings* Strings);
  void EraseSection(const UnicodeString& Section);
  void DeleteKey(const UnicodeString& Section, const UnicodeString& Ident);
  bool SectionExists(const UnicodeString& Section);
  bool ValueExists(const UnicodeString& Section, const UnicodeString& Ident);
  using TRegistry::DeleteKey;
  using TRegistry::ReadBool;
  using TRegistry::ReadInteger;
  using TRegistry::ReadString;
  using TRegistry::ValueExists;
  using TRegistry::WriteBool;
  using TRegistry::WriteInteger;
  using TRegistry::WriteString;

  // Runs AWork with the section's key open (an empty section: the key
  // itself); false when it could not be opened. Writing creates the section
  // and raises ERegistryException when it cannot. The key open before is open
  // again afterwards.
  bool InSectionRead(const UnicodeString& Section, const std::function<void()>& AWork) {
    return InSection(Section, false, AWork);
  }
  void InSectionWrite(const UnicodeString& Section, const std::function<void()>& AWork);

 protected:
  // For descendants that choose root and access before opening.
  struct TNoOpen {};
  TRegIniFile(const UnicodeString& AFileName, DWORD AAccess, TNoOpen);

  bool InSection(const UnicodeString& Section, bool ACreate, const std::function<void()>& AWork);

  UnicodeString FFileName;
};

// TCustomIniFile over a TRegIniFile: integers are typed values, floats and
// dates 8-byte binary values.
class TRegistryIniFile : public TCustomIniFile {
  KESTRANE_CLASS(TRegistryIniFile, TCustomIniFile)

 public:
  explicit TRegistryIniFile(const UnicodeString& AFileName, DWORD AAccess = KEY_ALL_ACCESS);
  ~TRegistryIniFile() override;

  TRegIniFile* RegIniFile() const { return FRegIniFile.get(); }

  UnicodeString ReadString(const UnicodeString& Section, const UnicodeString& Ident,
                           const UnicodeString& Default) override;
  void WriteString(const UnicodeString& Section, const UnicodeString& Ident, const UnicodeString& Value) override;
  Integer ReadInteger(const UnicodeString& Section, const UnicodeString& Ident, Integer Default) override;
  void WriteInteger(const UnicodeString& Section, const UnicodeString& Ident, Integer Value) override;
  bool ReadBool(const UnicodeString& Section, const UnicodeString& Ident, bool Default) override;
  void WriteBool(const UnicodeString& Section, const UnicodeString& Ident, bool Value) override;
  double ReadFloat(const UnicodeString& Section, const UnicodeString& Ident, double Default) override;
  void WriteFloat(const UnicodeString& Section, const UnicodeString& Ident, double Value) override;
  TDateTime ReadDate(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Default) override;
  TDateTime ReadDateTime(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Default) override;
  TDateTime ReadTime(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Default) override;
  void WriteDate(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Value) override;
  void WriteDateTime(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Value) override;
  void WriteTime(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Value) override;
  void ReadSection(const UnicodeString& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const UnicodeString& Section, TStrings* Strings) override;
  void EraseSection(const UnicodeString& Section) override;
  void DeleteKey(const UnicodeString& Section, const UnicodeString& Ident) override;
  bool SectionExists(const UnicodeString& Section) override;
  bool ValueExists(const UnicodeString& Section, const UnicodeString& Ident) override;
  // Every change is written at once.
  void UpdateFile() override {}

 private:
  double ReadDouble(const UnicodeString& Section, const UnicodeString& Ident, double Default);
  void WriteDouble(const UnicodeString& Section, const UnicodeString& Ident, double Value);

  std::unique_ptr<TRegIniFile> FRegIniFile;
};

// The folder of the hive files.
UnicodeString RegistryFolder();

// The damage of the root's hive file the first time it is asked for after it
// was found; empty when the file is sound or its damage was told before.
UnicodeString TakeRegistryDamage(HKEY ARoot);

// A hive file's content checked and parsed (exposed for the fuzz target);
// raises ERegistryException for anything that is not a well-formed hive.
// Returns the number of keys read.
size_t ParseRegistryHive(std::string_view ABytes);

namespace testing_hooks {
// Another folder for the hive files (tests); empty: the default. Forgets
// every hive read so far.
void SetRegistryFolder(const UnicodeString& APath);
}  // namespace testing_hooks

}  // namespace kestrane
