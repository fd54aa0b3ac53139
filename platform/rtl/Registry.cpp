/*
 * Emulates the registry with one tree per root key, each kept in a text file under RegistryFolder
 * and read again whenever the file's stamp changes. HiveOf finds or makes a hive and refreshes it.
 * Readers walk the cached tree, while every change goes through Mutate, which parses the file as
 * it stands under its lock, applies the change and writes the serialized tree back.
 * HKEY_LOCAL_MACHINE is rebuilt from the OS profile's product name and cannot be written.
 * TRegistry holds an open key as a list of names, TRegIniFile maps sections to subkeys of its own
 * key, and TRegistryIniFile forwards to a TRegIniFile. One recursive mutex guards all hives.
 */
#include "platform/rtl/Registry.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/rtl/OSProfile.h"
#include "platform/rtl/Paths.h"
#include "platform/rtl/SafeWrite.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Text.h"

namespace kestrane {

namespace {

// --- The tree of one root -----------------------------------------------------------

struct TRegValue {
  // Name keeps the case it was written with, while the map key holds the folded form. Data is raw
  // bytes: strings as UTF-16LE with no terminating NUL, a DWORD as four bytes in host order.
  UnicodeString Name;
  DWORD Type = REG_NONE;
  std::string Data;
};

struct TRegNode {
  UnicodeString Name;
  // Lookups go through Fold, so "abc" and "ABC" are one key. The map's order is therefore the
  // upper-cased order, which is the order of enumeration and of the file.
  std::map<UnicodeString, std::unique_ptr<TRegNode>> Keys;  // by upper-cased name
  // Keyed by folded name like Keys.
  std::map<UnicodeString, TRegValue> Values;
};

UnicodeString Fold(const UnicodeString& AName) { return UpperCase(AName); }

struct THive {
  // Root 0 marks an entry that HiveOf has not filled yet. Known false forces a read at the next
  // Refresh whatever the stamp. Damaged means the last read failed and Top is empty.
  HKEY Root = 0;
  std::string File;  // empty: not backed by a file
  bool Known = false;
  bool Damaged = false;
  bool Reported = false;  // the damage was handed out by TakeRegistryDamage
  UnicodeString Error;
  TFileStamp Stamp;  // of the file last read or written
  TRegNode Top;
};

// Written as the first line of every hive file; Parse accepts only an exact match.
const char kMagic[] = "KESTRANE-REGISTRY 1";

// --- File format ----------------------------------------------------------------------
//
//   KESTRANE-REGISTRY 1
//   key "Software" "Company"
//   value "Name" 1 "text"
//   value "Count" 4 2a000000
//
// One key line per key, its path as quoted names, followed by the key's
// values: quoted name, type number, and the data as a quoted string (string
// types) or hexadecimal bytes ("-" for none). Quoted text is UTF-8 with the
// escapes \\ \" \n \r \t and \uXXXX (one UTF-16 unit).

void AppendQuoted(std::string& out, std::u16string_view s) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  size_t start = 0;
  auto flush = [&](size_t end) {
    out += StringToUtf8(s.substr(start, end - start));
    start = end + 1;
  };
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    if (c >= 0x20 && c != u'"' && c != u'\\' && c != 0x7F && !surrogate) continue;
    flush(i);
    switch (c) {
      case u'"':
        out += "\\\"";
        break;
      case u'\\':
        out += "\\\\";
        break;
      case u'\n':
        out += "\\n";
        break;
      case u'\r':
        out += "\\r";
        break;
      case u'\t':
        out += "\\t";
        break;
      default:
        out += "\\u";
        for (int k = 12; k >= 0; k -= 4) out += kHex[(c >> k) & 15];
        break;
    }
  }
  flush(s.size());
  out += '"';
}

// Low byte first: u"A" becomes the bytes 0x41 0x00.
std::string Utf16Bytes(std::u16string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (char16_t c : s) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

bool IsStringType(DWORD AType) { return AType == REG_SZ || AType == REG_EXPAND_SZ; }

void WriteNode(std::string& out, const TRegNode& ANode, std::vector<const UnicodeString*>& APath) {
  // The root gets a key line only when it has values. Every other key gets one even without
  // values, so empty keys survive a save.
  if (!APath.empty() || !ANode.Values.empty()) {
    out += "key";
    for (const auto* name : APath) {
      out += ' ';
      AppendQuoted(out, *name);
    }
    out += '\n';
    for (const auto& [folded, v] : ANode.Values) {
      out += "value ";
      AppendQuoted(out, v.Name);
      out += ' ' + std::to_string(v.Type) + ' ';
      // String data of odd size cannot be UTF-16, so it is written as hex, which the parser
      // accepts for any type. Empty string data is written as "", and "-" appears only for empty
      // data of other types.
      if (IsStringType(v.Type) && v.Data.size() % 2 == 0) {
        AppendQuoted(out, Utf16LeToString(v.Data));
      } else if (v.Data.empty()) {
        out += '-';
      } else {
        static const char kHex[] = "0123456789abcdef";
        for (unsigned char b : v.Data) {
          out += kHex[b >> 4];
          out += kHex[b & 15];
        }
      }
      out += '\n';
    }
  }
  // Children follow their parent, in folded-name order. APath holds pointers into the tree, which
  // stays unchanged during the walk.
  for (const auto& [folded, child] : ANode.Keys) {
    APath.push_back(&child->Name);
    WriteNode(out, *child, APath);
    APath.pop_back();
  }
}

std::string Serialize(const TRegNode& ATop) {
  std::string out = std::string(kMagic) + "\n";
  std::vector<const UnicodeString*> path;
  WriteNode(out, ATop, path);
  return out;
}

class THiveParser {
 public:
  explicit THiveParser(std::string_view AText) : FText(AText) {}

  // Returns the number of distinct keys made. At the first fault it throws ERegistryException,
  // leaving ATop partly filled. The size limit is checked before any text is read.
  size_t Parse(TRegNode& ATop) {
    if (FText.size() > static_cast<size_t>(MaxRegHiveFileSize)) Fail("file too large");
    std::string_view line = NextLine();
    if (line != kMagic) Fail("not a registry file");
    TRegNode* current = &ATop;
    size_t keys = 0;
    while (FPos < FText.size()) {
      line = NextLine();
      FLine = line;
      FCol = 0;
      // Blank lines are skipped; FLine and FCol are set again for each line.
      if (line.empty()) continue;
      if (Word("key")) {
        // Every key line addresses from the root, so key lines need no order. A repeated path, in
        // any case, reuses the existing nodes and is counted once. Value lines attach to the last
        // key named, or to the root before any key line.
        current = &ATop;
        size_t depth = 0;
        while (More()) {
          Space();
          UnicodeString name = Quoted();
          // Backslash is refused because TRegistry uses it to split paths.
          if (name.empty() || name.size() > MaxRegKeyNameLength || name.find(u'\\') != UnicodeString::npos)
            Fail("bad key name");
          if (++depth > MaxRegKeyDepth) Fail("keys nested too deep");
          auto& slot = current->Keys[Fold(name)];
          if (!slot) {
            slot = std::make_unique<TRegNode>();
            slot->Name = std::move(name);
            ++keys;
          }
          current = slot.get();
        }
      } else if (Word("value")) {
        Space();
        TRegValue v;
        v.Name = Quoted();
        if (v.Name.size() > MaxRegValueNameLength) Fail("value name too long");
        Space();
        v.Type = Number();
        Space();
        // Quoted data is allowed only for string types, "-" stands for no data, and anything else
        // must be hex.
        if (Peek() == '"') {
          if (!IsStringType(v.Type)) Fail("text data for a binary type");
          v.Data = Utf16Bytes(Quoted());
        } else if (Peek() == '-') {
          ++FCol;
        } else {
          v.Data = Hex();
        }
        if (v.Data.size() > MaxRegValueSize) Fail("value too large");
        if (More()) Fail("unexpected text");
        // A later value line with the same folded name replaces the earlier one.
        current->Values[Fold(v.Name)] = std::move(v);
      } else {
        Fail("unknown line");
      }
    }
    return keys;
  }

 private:
  [[noreturn]] void Fail(const char* AWhat) {
    throw ERegistryException(u"Registry data damaged at line " + IntToStr(static_cast<Integer>(FLineNo)) + u": " +
                             Utf8ToString(AWhat));
  }
  // A last line without '\n' is still returned. After a final '\n', FPos reaches the end, so no
  // empty line follows.
  std::string_view NextLine() {
    const size_t end = FText.find('\n', FPos);
    const size_t stop = end == std::string_view::npos ? FText.size() : end;
    std::string_view line = FText.substr(FPos, stop - FPos);
    FPos = end == std::string_view::npos ? FText.size() : end + 1;
    ++FLineNo;
    return line;
  }
  bool More() const { return FCol < FLine.size(); }
  char Peek() const { return More() ? FLine[FCol] : '\0'; }
  // Only a whole word at the line's start matches, followed by a blank or the end: "keys" is not
  // "key".
  bool Word(std::string_view AWord) {
    if (FLine.substr(0, AWord.size()) != AWord) return false;
    if (FLine.size() > AWord.size() && FLine[AWord.size()] != ' ') return false;
    FCol = AWord.size();
    return true;
  }
  void Space() {
    if (Peek() != ' ') Fail("blank expected");
    ++FCol;
  }
  // Decimal digits only, checked against 32 bits after each digit, so "4294967296" fails.
  DWORD Number() {
    uint64_t v = 0;
    size_t digits = 0;
    while (Peek() >= '0' && Peek() <= '9') {
      v = v * 10 + static_cast<uint64_t>(Peek() - '0');
      if (v > 0xFFFFFFFFu) Fail("number too large");
      ++FCol;
      ++digits;
    }
    if (!digits) Fail("number expected");
    return static_cast<DWORD>(v);
  }
  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  // Pairs of hex digits up to the next blank or line end, in either case; "2a0" fails as odd.
  std::string Hex() {
    std::string out;
    while (More() && Peek() != ' ') {
      if (FCol + 1 >= FLine.size()) Fail("odd hexadecimal data");
      const int hi = HexDigit(FLine[FCol]), lo = HexDigit(FLine[FCol + 1]);
      if (hi < 0 || lo < 0) Fail("bad hexadecimal data");
      out += static_cast<char>(hi * 16 + lo);
      FCol += 2;
    }
    if (out.empty()) Fail("data expected");
    return out;
  }
  UnicodeString Quoted() {
    if (Peek() != '"') Fail("quoted text expected");
    ++FCol;
    UnicodeString out;
    size_t start = FCol;
    auto flush = [&] { out += Utf8ToString(FLine.substr(start, FCol - start)); };
    for (;;) {
      if (!More()) Fail("unterminated text");
      const char c = FLine[FCol];
      if (c == '"') {
        flush();
        ++FCol;
        return out;
      }
      if (c != '\\') {
        ++FCol;
        continue;
      }
      flush();
      if (FCol + 1 >= FLine.size()) Fail("bad escape");
      const char e = FLine[FCol + 1];
      FCol += 2;
      switch (e) {
        case '\\':
          out += u'\\';
          break;
        case '"':
          out += u'"';
          break;
        case 'n':
          out += u'\n';
          break;
        case 'r':
          out += u'\r';
          break;
        case 't':
          out += u'\t';
          break;
        case 'u': {
          if (FCol + 4 > FLine.size()) Fail("bad escape");
          unsigned v = 0;
          for (int k = 0; k < 4; ++k) {
            const int d = HexDigit(FLine[FCol + k]);
            if (d < 0) Fail("bad escape");
            v = v * 16 + static_cast<unsigned>(d);
          }
          FCol += 4;
          out += static_cast<char16_t>(v);
          break;
        }
        default:
          Fail("bad escape");
      }
      start = FCol;
    }
  }

  std::string_view FText;
  size_t FPos = 0;
  size_t FLineNo = 0;
  std::string_view FLine;
  size_t FCol = 0;
};

// --- The hives of the process ---------------------------------------------------------

struct TRegistryState {
  std::recursive_mutex Lock;
  // Set only by SetRegistryFolder; empty means RegistryFolder derives the place.
  UnicodeString Folder;  // testing override
  std::map<HKEY, THive> Hives;
};

TRegistryState& State() {
  static TRegistryState state;
  return state;
}

// Only these roots have files. HKEY_LOCAL_MACHINE has none, which also makes Writable refuse it.
const char* RootFileName(HKEY ARoot) {
  switch (ARoot) {
    case HKEY_CLASSES_ROOT:
      return "HKEY_CLASSES_ROOT";
    case HKEY_CURRENT_USER:
      return "HKEY_CURRENT_USER";
    case HKEY_USERS:
      return "HKEY_USERS";
    case HKEY_CURRENT_CONFIG:
      return "HKEY_CURRENT_CONFIG";
    case HKEY_DYN_DATA:
      return "HKEY_DYN_DATA";
    default:
      return nullptr;
  }
}

// Creates each missing folder of an absolute path with mode 0700 and then checks that the path is
// a directory.
bool MakeFolders(const std::string& APath) {
  for (size_t i = 1; i <= APath.size(); ++i) {
    if (i < APath.size() && APath[i] != '/') continue;
    if (::mkdir(APath.substr(0, i).c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(APath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

UnicodeString DamageMessage(const THive& AHive, const UnicodeString& AReason) {
  return u"Registry file \"" + Utf8ToString(AHive.File) + u"\" cannot be read: " + AReason;
}

// The tree of a hive file's bytes; no bytes: no keys yet.
TRegNode ParseHive(std::string_view ABytes) {
  TRegNode top;
  if (!ABytes.empty()) THiveParser(ABytes).Parse(top);
  return top;
}

// Reads the hive's file again when it changed since it was last seen. A
// damaged file reads as no keys at all and is remembered as damaged.
void Refresh(THive& AHive) {
  // Rebuilt at every refresh, so a changed profile shows at once; an empty product name leaves the
  // tree empty.
  if (AHive.Root == HKEY_LOCAL_MACHINE) {
    // Read-only: only what the operating-system profile says.
    AHive.Top = TRegNode();
    const UnicodeString& product = OSProfile().ProductName;
    if (!product.empty()) {
      TRegNode* n = &AHive.Top;
      for (const char16_t* part : {u"SOFTWARE", u"Microsoft", u"Windows NT", u"CurrentVersion"}) {
        auto& slot = n->Keys[Fold(part)];
        slot = std::make_unique<TRegNode>();
        slot->Name = part;
        n = slot.get();
      }
      n->Values[Fold(u"ProductName")] = TRegValue{u"ProductName", REG_SZ, Utf16Bytes(product)};
    }
    return;
  }
  if (AHive.File.empty()) return;
  const UnicodeString fileName = Utf8ToString(AHive.File);
  // An unchanged stamp keeps the cached tree, so reading repeatedly costs no parse.
  if (AHive.Known && GetFileStamp(fileName) == AHive.Stamp) return;
  AHive.Known = true;
  // Cleared before reading, so a failed read leaves no keys rather than the old tree.
  AHive.Damaged = false;
  AHive.Top = TRegNode();
  std::string bytes;
  DWORD error = ERROR_SUCCESS;
  try {
    // When ReadFileLocked returns false, the hive stays empty and is not marked damaged.
    if (!ReadFileLocked(fileName, MaxRegHiveFileSize, bytes, error, &AHive.Stamp)) return;
    if (error == ERROR_FILE_TOO_LARGE) throw ERegistryException(u"file too large");
    if (error != ERROR_SUCCESS) throw ERegistryException(SysErrorMessage(error));
    AHive.Top = ParseHive(bytes);
  } catch (const ERegistryException& e) {
    AHive.Damaged = true;
    // A new damage is reported again even if an earlier one was already taken.
    AHive.Reported = false;
    AHive.Error = DamageMessage(AHive, e.Message());
  }
}

THive& HiveOf(HKEY ARoot) {
  auto& state = State();
  // operator[] default-constructs a new hive with Root 0. Its file is fixed once, e.g.
  // ".../kestrane/registry/HKEY_CURRENT_USER.hive"; SetRegistryFolder clears the map so the path
  // is worked out again.
  THive& hive = state.Hives[ARoot];
  if (hive.Root == 0) {
    hive.Root = ARoot;
    if (const char* leaf = RootFileName(ARoot)) {
      const UnicodeString folder = RegistryFolder();
      if (!folder.empty()) hive.File = FileNameToNative(IncludeTrailingPathDelimiter(folder)) + leaf + ".hive";
    }
  }
  // Every access refreshes, so changes written by other programs appear at the next call.
  Refresh(hive);
  return hive;
}

bool Writable(HKEY ARoot) { return RootFileName(ARoot) != nullptr; }

// Changes the hive as its file holds it now, under the file's lock, so what
// other programs wrote meanwhile stays. AChange returns whether it changed
// the tree. A damaged file is never written over: its damage is raised.
void Mutate(THive& AHive, const std::function<bool(TRegNode&)>& AChange) {
  if (AHive.File.empty()) throw ERegistryException(u"No place for registry data");
  // The folder part of the file path; a failure here shows up as the update's error.
  MakeFolders(AHive.File.substr(0, AHive.File.rfind('/')));
  TRegNode top;
  TFileStamp stamp;
  const DWORD error = TryUpdateFileLocked(
      Utf8ToString(AHive.File), MaxRegHiveFileSize,
      [&](std::string& ABytes) {
        try {
          // A parse error is raised again with the file's name. Serialize is never reached, so the
          // damaged file is not written over.
          top = ParseHive(ABytes);
        } catch (const ERegistryException& e) {
          throw ERegistryException(DamageMessage(AHive, e.Message()));
        }
        // False tells TryUpdateFileLocked the tree did not change.
        if (!AChange(top)) return false;
        ABytes = Serialize(top);
        return true;
      },
      &stamp);
  if (error != ERROR_SUCCESS) {
    // The file is as it was; read it again at the next call.
    AHive.Known = false;
    throw ERegistryException(u"Failed to write registry file \"" + Utf8ToString(AHive.File) + u"\": " +
                             SysErrorMessage(error));
  }
  // The cache takes the tree just written and its stamp, so the next Refresh does not read the
  // file again.
  AHive.Top = std::move(top);
  AHive.Stamp = stamp;
  AHive.Known = true;
  AHive.Damaged = false;
}

// Case-insensitive walk; an empty path returns the top node.
TRegNode* Find(TRegNode& ATop, const std::vector<UnicodeString>& APath) {
  TRegNode* n = &ATop;
  for (const auto& part : APath) {
    auto it = n->Keys.find(Fold(part));
    if (it == n->Keys.end()) return nullptr;
    n = it->second.get();
  }
  return n;
}

// Makes the missing keys along the path with the caller's case and keeps existing ones as they
// are. ACreated only ever turns true.
TRegNode* Create(TRegNode& ATop, const std::vector<UnicodeString>& APath, bool& ACreated) {
  TRegNode* n = &ATop;
  for (const auto& part : APath) {
    auto& slot = n->Keys[Fold(part)];
    if (!slot) {
      slot = std::make_unique<TRegNode>();
      slot->Name = part;
      ACreated = true;
    }
    n = slot.get();
  }
  return n;
}

}  // namespace

// The override wins. Otherwise the folder is derived outside the lock, because
// GetWindowsDirectoryW may create folders.
UnicodeString RegistryFolder() {
  {
    auto& state = State();
    std::lock_guard<std::recursive_mutex> guard(state.Lock);
    if (!state.Folder.empty()) return state.Folder;
  }
  // Beside the user's "Windows" folder: .../kestrane/registry.
  char16_t buffer[4096];
  // 0 means no data home or no folder. A result of 4096 or more is the size needed, which the
  // buffer cannot hold. Either way the result is empty.
  const UINT n = GetWindowsDirectoryW(buffer, 4096);
  if (n == 0 || n >= 4096) return {};
  const UnicodeString windows(buffer, n);
  // "/home/u/.local/share/kestrane/windows" gives "/home/u/.local/share/kestrane/registry".
  return ExtractFilePath(ExcludeTrailingPathDelimiter(windows)) + u"registry";
}

// Each damage is handed out once; later calls return empty until a new damage is found.
UnicodeString TakeRegistryDamage(HKEY ARoot) {
  std::lock_guard<std::recursive_mutex> guard(State().Lock);
  THive& hive = HiveOf(ARoot);
  if (!hive.Damaged || hive.Reported) return {};
  hive.Reported = true;
  return hive.Error;
}

// Checks bytes without keeping the tree: the key count, or ERegistryException.
size_t ParseRegistryHive(std::string_view ABytes) {
  TRegNode top;
  return THiveParser(ABytes).Parse(top);
}

namespace testing_hooks {
void SetRegistryFolder(const UnicodeString& APath) {
  auto& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.Lock);
  state.Folder = APath;
  // Dropping the hives makes each root work out its file again under the new folder and read it
  // anew.
  state.Hives.clear();
}
}  // namespace testing_hooks

// ---------------------------------------------------------------------------
// TRegistry

TRegistry::TRegistry(DWORD AAccess) : FAccess(AAccess) {}

TRegistry::~TRegistry() { CloseKey(); }

// The open path belongs to the old root, so it is closed.
void TRegistry::SetRootKey(HKEY AValue) {
  if (AValue == FRootKey) return;
  CloseKey();
  FRootKey = AValue;
}

UnicodeString TRegistry::CurrentPath() const {
  UnicodeString out;
  for (const auto& part : FPath) {
    if (!out.empty()) out += u'\\';
    out += part;
  }
  return out;
}

// Relative to the open key unless the key starts with a backslash or none is open. Empty parts are
// skipped: "\A\\B\" gives ["A","B"], and "" gives the open key's path. The call fails on an
// over-long name or too deep a path.
bool TRegistry::ResolvePath(const UnicodeString& Key, std::vector<UnicodeString>& APath) const {
  APath.clear();
  if (!(Key.size() > 0 && Key[0] == u'\\') && FOpen) APath = FPath;
  size_t start = 0;
  while (start <= Key.size()) {
    size_t end = Key.find(u'\\', start);
    if (end == UnicodeString::npos) end = Key.size();
    if (end > start) {
      if (end - start > MaxRegKeyNameLength) return false;
      APath.push_back(Key.substr(start, end - start));
      if (APath.size() > MaxRegKeyDepth) return false;
    }
    start = end + 1;
  }
  return true;
}

bool TRegistry::OpenKey(const UnicodeString& Key, bool CanCreate) {
  std::lock_guard<std::recursive_mutex> guard(State().Lock);
  std::vector<UnicodeString> path;
  if (!ResolvePath(Key, path)) return false;
  THive& hive = HiveOf(FRootKey);
  // Write rights are judged from FAccess, the rights asked for at this call.
  const bool wantsWrite = (FAccess & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0;
  // A root without a file, such as HKEY_LOCAL_MACHINE, can only be opened for reading.
  if (!Writable(FRootKey) && (wantsWrite || CanCreate)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  TRegNode* node = Find(hive.Top, path);
  if (!node && CanCreate) {
    // Creating needs KEY_CREATE_SUB_KEY; without it the call fails with no last error set.
    if (!(FAccess & KEY_CREATE_SUB_KEY)) return false;
    Mutate(hive, [&](TRegNode& ATop) {
      bool created = false;
      Create(ATop, path, created);
      return created;
    });
    // Looked up again because Mutate replaced hive.Top.
    node = Find(hive.Top, path);
  }
  if (!node) return false;
  FOpen = true;
  FPath = std::move(path);
  // The rights at open time; WriteValue and DeleteValue check these rather than FAccess.
  FOpenAccess = FAccess;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const UnicodeString& Key) {
  const DWORD old = FAccess;
  // On success FAccess stays KEY_READ, so later opens are read-only too. On failure or an
  // exception the old rights are put back.
  FAccess = KEY_READ;
  bool ok = false;
  try {
    ok = OpenKey(Key, false);
  } catch (...) {
    FAccess = old;
    throw;
  }
  if (!ok) FAccess = old;
  return ok;
}

// Only forgets the path: every change has already been written by Mutate.
void TRegistry::CloseKey() {
  FOpen = false;
  FPath.clear();
  FOpenAccess = 0;
}

bool TRegistry::CreateKey(const UnicodeString& Key) {
  std::lock_guard<std::recursive_mutex> guard(State().Lock);
  std::vector<UnicodeString> path;
  // An empty path (the root itself) is refused.
  if (!ResolvePath(Key, path) || path.empty()) return false;
  THive& hive = HiveOf(FRootKey);
  if (!Writable(FRootKey)) return false;
  Mutate(hive, [&](TRegNode& ATop) {
    bool created = false;
    Create(ATop, path, created);
    return created;
  });
  // True also when the key already existed; Mutate then writes nothing.
  return true;
}

bool TRegistry::DeleteKey(const UnicodeString& Key) {
  std::lock_guard<std::recursive_mutex> guard(State().Lock);
  std::vector<UnicodeString> path;
  if (!ResolvePath(Key, path) || path.empty()) return false;
  THive& hive = HiveOf(FRootKey);
  if (!Writable(FRootKey)) return false;
  // Erasing the leaf frees its whole subtree, since the parent owns its children. The result is
  // false when the parent or leaf is missing.
  const UnicodeString leaf = path.back();
  path.pop_back();
  bool deleted = false;
  Mutate(hive, [&](TRegNode& ATop) {
    TRegNode* parent = Find(ATop, path);
    deleted = parent && parent->Keys.erase(Fold(leaf)) != 0;
    return deleted;
  });
  return deleted;
}

bool TRegistry::KeyExists(const UnicodeString& Key) {
  std::lock_guard<std::recursive_mutex> guard(State().Lock);
  std::vector<UnicodeString> path;
  if (!ResolvePath(Key, path)) return false;
  return Find(HiveOf(FRootKey).Top, path) != nullptr;
}

namespace {
// The open key's node, nullptr when none is open or it went away.
TRegNode* OpenNode(HKEY ARoot, bool AOpen, const std::vector<UnicodeString>& APath) {
  // HiveOf refreshes, so a key deleted by another program reads as gone.
  if (!AOpen) return nullptr;
  return Find(HiveOf(ARoot).Top, APath);
}
}  // namespace

bool TRegistry::HasSubKeys() {
  std::lock_guard<std::recursive_mutex> guard(State().Lock);
  TRegNode* n = OpenNode(FRootKey, FOpen, FPath);
  return n && !n->Keys.empty();
}

bool TRegistry::GetKeyInfo(TRegKeyInfo& Value) {
  std::lock_guard<std::recursive_mutex> guard(State().Lock);
  // Reset first, so a failure leaves every count at zero.
  Value = TRegKeyInfo();
  TRegNode* n = OpenNode(FRootKey, FOpen, FPath);
  if (!n) return false;
  Value.NumSubKeys = static_cast<Integer>(n->Keys.size());
  Value.NumValues = static_cast<Integer>(n->Values.size());
  for (const auto& [k, child] : n->Keys)
    Value.MaxSubKeyLen = std::max(Value.MaxSubKeyLen, static_cast<Integer>(child->Name.size()));
  for (const auto& [k, v] : n->Values) {
    Value.MaxValueLen = std::max(Value.MaxValueLen, static_cast<Integer>(v.Name.size()));
    Value.MaxDataLen = std::max(Value.MaxDataLen, static_cast<Integer>(v.Data.size()));
  }
  return true;
}

void TRegistry::GetKeyNames(TStrings* Strings) {
  std::lock_guard<std::recursive_mutex> guard(State().Lock);
  Strings->Clear();
  if (TRegNode* n = OpenNode(FRootKey, FOpen, FPath))
    for (const auto& [k, child] : n->Keys) Strings->Add(child->Name);
}

void TRegistry::GetValueNames(TStrings* Strings) {
  std::lock_guard<std::recursive_mutex> guard(State().Lock);
  Strings->Clear();
  if (TRegNode* n = OpenNode(FRootKey, FOpen, FPath))
    for (const auto& [k, v] : n->Values) Strings->Add(v.Name);
}

bool TRegistry::ReadValue(const UnicodeString& Name, DWORD& AType, std::string& ABytes) {
  std::lock_guard<std::recursive_mutex> guard(State().Lock);
  TRegNode* n = OpenNode(FRootKey, FOpen, FPath);
  if (!n) return false;
  auto it = n->Values.find(Fold(Name));
  if (it == n->Values.end()) return false;
  AType = it->second.Type;
  ABytes = it->second.Data;
  return true;
}

void TRegistry::WriteValue(const UnicodeString& Name, DWORD AType, std::string_view ABytes) {
  std::lock_guard<std::recursive_mutex> guard(State().Lock);
  // Also used inside Mutate: throwing there leaves the file unwritten when the key vanished
  // meanwhile.
  auto fail = [&] { throw ERegistryException(u"Failed to set data for '" + Name + u"'"); };
  // All limits are checked before the file is touched.
  if (!FOpen || !(FOpenAccess & KEY_SET_VALUE) || !Writable(FRootKey) || Name.size() > MaxRegValueNameLength ||
      ABytes.size() > MaxRegValueSize)
    fail();
  Mutate(HiveOf(FRootKey), [&](TRegNode& ATop) {
    TRegNode* n = Find(ATop, FPath);
    if (!n) fail();
    // Replaces any value of the same folded name, taking the new name's case and the new type.
    n->Values[Fold(Name)] = TRegValue{Name, AType, std::string(ABytes)};
    return true;
  });
}

bool TRegistry::ValueExists(const UnicodeString& Name) {
  DWORD type;
  std::string bytes;
  return ReadValue(Name, type, bytes);
}

bool TRegistry::DeleteValue(const UnicodeString& Name) {
  std::lock_guard<std::recursive_mutex> guard(State().Lock);
  // Refusals return false here, where WriteValue throws.
  if (!FOpen || !(FOpenAccess & KEY_SET_VALUE) || !Writable(FRootKey)) return false;
  bool deleted = false;
  Mutate(HiveOf(FRootKey), [&](TRegNode& ATop) {
    TRegNode* n = Find(ATop, FPath);
    deleted = n && n->Values.erase(Fold(Name)) != 0;
    return deleted;
  });
  return deleted;
}

TRegDataType TRegistry::GetDataType(const UnicodeString& Name) {
  DWORD type;
  std::string bytes;
  if (!ReadValue(Name, type, bytes)) return rdUnknown;
  switch (type) {
    case REG_SZ:
      return rdString;
    case REG_EXPAND_SZ:
      return rdExpandString;
    case REG_DWORD:
      return rdInteger;
    case REG_BINARY:
      return rdBinary;
    // REG_NONE and any type without a mapping read as rdUnknown.
    default:
      return rdUnknown;
  }
}

Integer TRegistry::GetDataSize(const UnicodeString& Name) {
  DWORD type;
  std::string bytes;
  // "abc" as REG_SZ is 6 bytes plus 2 for the NUL, so 8; a missing value gives -1.
  if (!ReadValue(Name, type, bytes)) return -1;
  // Strings count their terminating NUL, as the system reports them.
  return static_cast<Integer>(bytes.size() + (IsStringType(type) ? 2 : 0));
}

UnicodeString TRegistry::ReadString(const UnicodeString& Name) {
  DWORD type;
  std::string bytes;
  // Missing gives the empty string; a present value of the wrong type throws.
  if (!ReadValue(Name, type, bytes)) return {};
  if (!IsStringType(type)) throw ERegistryException(u"Invalid data type for '" + Name + u"'");
  return Utf16LeToString(bytes);
}

void TRegistry::WriteString(const UnicodeString& Name, const UnicodeString& Value) {
  WriteValue(Name, REG_SZ, Utf16Bytes(Value));
}

void TRegistry::WriteExpandString(const UnicodeString& Name, const UnicodeString& Value) {
  WriteValue(Name, REG_EXPAND_SZ, Utf16Bytes(Value));
}

Integer TRegistry::ReadInteger(const UnicodeString& Name) {
  DWORD type;
  std::string bytes;
  if (!ReadValue(Name, type, bytes) || type != REG_DWORD || bytes.size() != 4)
    throw ERegistryException(u"Invalid data type for '" + Name + u"'");
  // Four bytes in host order: on a little-endian host the bytes 2a 00 00 00 read as 42.
  uint32_t v;
  std::memcpy(&v, bytes.data(), 4);
  return static_cast<Integer>(v);
}

void TRegistry::WriteInteger(const UnicodeString& Name, Integer Value) {
  char bytes[4];
  // The bits are kept, so -1 is stored as ff ff ff ff and read back as -1.
  const uint32_t v = static_cast<uint32_t>(Value);
  std::memcpy(bytes, &v, 4);
  WriteValue(Name, REG_DWORD, std::string_view(bytes, 4));
}

bool TRegistry::ReadBool(const UnicodeString& Name) { return ReadInteger(Name) != 0; }

void TRegistry::WriteBool(const UnicodeString& Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }

double TRegistry::ReadFloat(const UnicodeString& Name) {
  DWORD type;
  std::string bytes;
  // Floats are stored as REG_BINARY holding the double's 8 raw bytes.
  if (!ReadValue(Name, type, bytes) || type != REG_BINARY || bytes.size() != sizeof(double))
    throw ERegistryException(u"Invalid data type for '" + Name + u"'");
  double v;
  std::memcpy(&v, bytes.data(), sizeof v);
  return v;
}

void TRegistry::WriteFloat(const UnicodeString& Name, double Value) {
  char bytes[sizeof(double)];
  std::memcpy(bytes, &Value, sizeof bytes);
  WriteValue(Name, REG_BINARY, std::string_view(bytes, sizeof bytes));
}

Integer TRegistry::ReadBinaryData(const UnicodeString& Name, void* Buffer, Integer BufSize) {
  DWORD type;
  std::string bytes;
  if (!ReadValue(Name, type, bytes) || type != REG_BINARY)
    throw ERegistryException(u"Invalid data type for '" + Name + u"'");
  // A buffer too small throws and copies nothing.
  if (BufSize < 0 || bytes.size() > static_cast<size_t>(BufSize))
    throw ERegistryException(u"Failed to get data for '" + Name + u"'");
  // Empty data skips memcpy, so Buffer may then be nil.
  if (!bytes.empty()) std::memcpy(Buffer, bytes.data(), bytes.size());
  return static_cast<Integer>(bytes.size());
}

void TRegistry::WriteBinaryData(const UnicodeString& Name, const void* Buffer, Integer BufSize) {
  if (BufSize < 0) throw ERegistryException(u"Failed to set data for '" + Name + u"'");
  WriteValue(Name, REG_BINARY, std::string_view(static_cast<const char*>(Buffer), static_cast<size_t>(BufSize)));
}

// ---------------------------------------------------------------------------
// TRegIniFile

TRegIniFile::TRegIniFile(const UnicodeString& AFileName, DWORD AAccess) : TRegistry(AAccess), FFileName(AFileName) {
  // Opens or creates the key named by AFileName under HKEY_CURRENT_USER. When that fails no key is
  // open: section reads give their defaults and section writes throw.
  SetRootKey(HKEY_CURRENT_USER);
  OpenKey(AFileName, true);
}

// Opens nothing; the caller chooses root and key.
TRegIniFile::TRegIniFile(const UnicodeString& AFileName, DWORD AAccess, TNoOpen)
    : TRegistry(AAccess), FFileName(AFileName) {}

void TRegIniFile::InSectionWrite(const UnicodeString& Section, const std::function<void()>& AWork) {
  if (!InSection(Section, true, AWork)) throw ERegistryException(u"Failed to create key " + Section);
}

// An empty section works on the ini key itself. Any other section is opened relative to it, the
// work runs, and the old key, path and rights are put back on every exit path. With ini key "App",
// section "Win" opens "App\Win" and then returns to "App".
bool TRegIniFile::InSection(const UnicodeString& Section, bool ACreate, const std::function<void()>& AWork) {
  if (Section.empty()) {
    if (!FOpen) return false;
    AWork();
    return true;
  }
  const bool wasOpen = FOpen;
  const auto oldPath = FPath;
  const DWORD oldAccess = FOpenAccess;
  auto restore = [&] {
    FOpen = wasOpen;
    FPath = oldPath;
    FOpenAccess = oldAccess;
  };
  // Sections lie below the ini file's key, never beside it.
  if (!FOpen || Section[0] == u'\\') return false;
  bool opened;
  try {
    // OpenKey replaces FPath, so every exit has to restore it.
    opened = OpenKey(Section, ACreate);
  } catch (...) {
    restore();
    throw;
  }
  if (!opened) {
    restore();
    return false;
  }
  try {
    AWork();
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return true;
}

UnicodeString TRegIniFile::ReadString(const UnicodeString& Section, const UnicodeString& Ident,
                                      const UnicodeString& Default) {
  UnicodeString result = Default;
  InSection(Section, false, [&] {
    DWORD type;
    std::string bytes;
    // A missing value or one of another type keeps the default.
    if (ReadValue(Ident, type, bytes) && IsStringType(type)) result = Utf16LeToString(bytes);
  });
  return result;
}

void TRegIniFile::WriteString(const UnicodeString& Section, const UnicodeString& Ident, const UnicodeString& Value) {
  InSectionWrite(Section, [&] { TRegistry::WriteString(Ident, Value); });
}

Integer TRegIniFile::ReadInteger(const UnicodeString& Section, const UnicodeString& Ident, Integer Default) {
  Integer result = Default;
  InSection(Section, false, [&] {
    DWORD type;
    std::string bytes;
    // A DWORD is read as it stands; string data is parsed, "12" giving 12 and "x" the default.
    // Other types keep the default.
    if (!ReadValue(Ident, type, bytes)) return;
    if (type == REG_DWORD && bytes.size() == 4)
      result = TRegistry::ReadInteger(Ident);
    else if (IsStringType(type))
      result = StrToIntDef(Utf16LeToString(bytes), Default);
  });
  return result;
}

void TRegIniFile::WriteInteger(const UnicodeString& Section, const UnicodeString& Ident, Integer Value) {
  // This class always stores integers as text.
  WriteString(Section, Ident, IntToStr(Value));
}

bool TRegIniFile::ReadBool(const UnicodeString& Section, const UnicodeString& Ident, bool Default) {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TRegIniFile::WriteBool(const UnicodeString& Section, const UnicodeString& Ident, bool Value) {
  WriteInteger(Section, Ident, Value ? 1 : 0);
}

void TRegIniFile::ReadSection(const UnicodeString& Section, TStrings* Strings) {
  Strings->Clear();
  // Cleared first, so a missing section gives an empty list.
  InSection(Section, false, [&] { GetValueNames(Strings); });
}

// The sections are the ini key's subkeys.
void TRegIniFile::ReadSections(TStrings* Strings) { GetKeyNames(Strings); }

void TRegIniFile::ReadSectionValues(const UnicodeString& Section, TStrings* Strings) {
  Strings->Clear();
  InSection(Section, false, [&] {
    TStringList names;
    GetValueNames(&names);
    for (Integer i = 0; i < names.Count(); ++i) {
      DWORD type;
      std::string bytes;
      // Only strings and 4-byte DWORDs are listed, e.g. "Count=42"; other types are skipped.
      if (!ReadValue(names[i], type, bytes)) continue;
      UnicodeString text;
      if (IsStringType(type))
        text = Utf16LeToString(bytes);
      else if (type == REG_DWORD && bytes.size() == 4)
        text = IntToStr(TRegistry::ReadInteger(names[i]));
      else
        continue;
      Strings->Add(names[i] + u"=" + text);
    }
  });
}

void TRegIniFile::EraseSection(const UnicodeString& Section) {
  // Does nothing for an empty or root-relative section or when no key is open; otherwise deletes
  // the section with its subtree.
  if (Section.empty() || Section[0] == u'\\' || !FOpen) return;
  TRegistry::DeleteKey(Section);
}

void TRegIniFile::DeleteKey(const UnicodeString& Section, const UnicodeString& Ident) {
  InSection(Section, false, [&] { DeleteValue(Ident); });
}

bool TRegIniFile::SectionExists(const UnicodeString& Section) {
  // An empty or root-relative section stands for the ini key itself.
  if (Section.empty() || Section[0] == u'\\') return FOpen;
  return FOpen && KeyExists(Section);
}

bool TRegIniFile::ValueExists(const UnicodeString& Section, const UnicodeString& Ident) {
  bool found = false;
  InSection(Section, false, [&] { found = TRegistry::ValueExists(Ident); });
  return found;
}

// ---------------------------------------------------------------------------
// TRegistryIniFile

TRegistryIniFile::TRegistryIniFile(const UnicodeString& AFileName, DWORD AAccess)
    : TCustomIniFile(AFileName), FRegIniFile(std::make_unique<TRegIniFile>(AFileName, AAccess)) {}

TRegistryIniFile::~TRegistryIniFile() = default;

UnicodeString TRegistryIniFile::ReadString(const UnicodeString& Section, const UnicodeString& Ident,
                                           const UnicodeString& Default) {
  return FRegIniFile->ReadString(Section, Ident, Default);
}

void TRegistryIniFile::WriteString(const UnicodeString& Section, const UnicodeString& Ident,
                                   const UnicodeString& Value) {
  FRegIniFile->WriteString(Section, Ident, Value);
}

Integer TRegistryIniFile::ReadInteger(const UnicodeString& Section, const UnicodeString& Ident, Integer Default) {
  return FRegIniFile->ReadInteger(Section, Ident, Default);
}

void TRegistryIniFile::WriteInteger(const UnicodeString& Section, const UnicodeString& Ident, Integer Value) {
  // A value kept as text stays text.
  bool asText = false;
  // asText counts only when the section could be read.
  if (FRegIniFile->InSectionRead(Section,
                                 [&] {
                                   asText = FRegIniFile->GetDataType(Ident) == rdString ||
                                            FRegIniFile->GetDataType(Ident) == rdExpandString;
                                 }) &&
      asText) {
    FRegIniFile->WriteString(Section, Ident, IntToStr(Value));
    return;
  }
  // Calling TRegistry::WriteInteger directly stores a REG_DWORD, bypassing TRegIniFile's text
  // form.
  FRegIniFile->InSectionWrite(Section, [&] { FRegIniFile->TRegistry::WriteInteger(Ident, Value); });
}

bool TRegistryIniFile::ReadBool(const UnicodeString& Section, const UnicodeString& Ident, bool Default) {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TRegistryIniFile::WriteBool(const UnicodeString& Section, const UnicodeString& Ident, bool Value) {
  WriteInteger(Section, Ident, Value ? 1 : 0);
}

double TRegistryIniFile::ReadDouble(const UnicodeString& Section, const UnicodeString& Ident, double Default) {
  double result = Default;
  FRegIniFile->InSectionRead(Section, [&] {
    // Only an 8-byte binary value is read; anything else keeps the default.
    if (FRegIniFile->GetDataType(Ident) == rdBinary && FRegIniFile->GetDataSize(Ident) == sizeof(double))
      result = FRegIniFile->TRegistry::ReadFloat(Ident);
  });
  return result;
}

void TRegistryIniFile::WriteDouble(const UnicodeString& Section, const UnicodeString& Ident, double Value) {
  FRegIniFile->InSectionWrite(Section, [&] { FRegIniFile->TRegistry::WriteFloat(Ident, Value); });
}

double TRegistryIniFile::ReadFloat(const UnicodeString& Section, const UnicodeString& Ident, double Default) {
  return ReadDouble(Section, Ident, Default);
}
void TRegistryIniFile::WriteFloat(const UnicodeString& Section, const UnicodeString& Ident, double Value) {
  WriteDouble(Section, Ident, Value);
}
// Dates and times go through the double readers and writers, so they are stored as the same 8-byte
// binary value.
TDateTime TRegistryIniFile::ReadDate(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Default) {
  return ReadDouble(Section, Ident, Default);
}
TDateTime TRegistryIniFile::ReadDateTime(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Default) {
  return ReadDouble(Section, Ident, Default);
}
TDateTime TRegistryIniFile::ReadTime(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Default) {
  return ReadDouble(Section, Ident, Default);
}
void TRegistryIniFile::WriteDate(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Value) {
  WriteDouble(Section, Ident, Value);
}
void TRegistryIniFile::WriteDateTime(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Value) {
  WriteDouble(Section, Ident, Value);
}
void TRegistryIniFile::WriteTime(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Value) {
  WriteDouble(Section, Ident, Value);
}

void TRegistryIniFile::ReadSection(const UnicodeString& Section, TStrings* Strings) {
  FRegIniFile->ReadSection(Section, Strings);
}
void TRegistryIniFile::ReadSections(TStrings* Strings) { FRegIniFile->ReadSections(Strings); }
void TRegistryIniFile::ReadSectionValues(const UnicodeString& Section, TStrings* Strings) {
  FRegIniFile->ReadSectionValues(Section, Strings);
}
void TRegistryIniFile::EraseSection(const UnicodeString& Section) { FRegIniFile->EraseSection(Section); }
void TRegistryIniFile::DeleteKey(const UnicodeString& Section, const UnicodeString& Ident) {
  FRegIniFile->DeleteKey(Section, Ident);
}
bool TRegistryIniFile::SectionExists(const UnicodeString& Section) { return FRegIniFile->SectionExists(Section); }
bool TRegistryIniFile::ValueExists(const UnicodeString& Section, const UnicodeString& Ident) {
  return FRegIniFile->ValueExists(Section, Ident);
}

}  // namespace kestrane
