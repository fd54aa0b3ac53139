#pragma once
// Ini files: named values in "[Section]" blocks of "Name=Value" lines.
//
// TMemIniFile keeps the file in memory and writes it only on UpdateFile;
// TIniFile changes the file at every change, as the system's profile calls
// do: under a lock on the file it reads the file again, changes the one line
// and writes it back, so two programs writing different values keep both.
//
// The file is kept line by line as it was written, by hand or otherwise:
// writing a value changes that value's line (or adds one), and comments,
// blank lines, unknown lines, lines before the first section, repeated
// sections and their order stay as they were. A repeated section continues
// the first. Lines starting with ";" are comments. Names are compared without
// regard to ASCII case, with the blanks around "=" trimmed. A value in double
// quotes loses them; values that would not survive a line of their own
// (control characters, blanks at either end, a leading quote) are written
// quoted, with \\, \" and \xHH inside. Names that would read back as
// something else ("=", line breaks, blanks at either end, a leading ";" or
// "[") are refused (EIniFileException).
//
// A file is read by its byte-order mark (UTF-8 or UTF-16), else as UTF-8 when
// it is valid UTF-8, else in the ANSI code page; it is written back in the
// form it was read. A file in ANSI or plain ASCII stays so while its text fits
// and cannot be mistaken for UTF-8, else it becomes UTF-8 with its mark. A
// file holding NUL bytes is not an ini file: EIniFileException, and it is
// never written over.

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

namespace kestrane {

KESTRANE_EXCEPTION(EIniFileException, Exception)

// Largest ini file read; a larger one raises EIniFileException.
constexpr Int64 MaxIniFileSize = Int64(64) << 20;

// The forms an ini file's text can take.
enum TIniEncoding : Byte { ieAscii, ieAnsi, ieUtf8, ieUtf8Bom, ieUtf16Le, ieUtf16Be };

class TCustomIniFile : public TObject {
  KESTRANE_CLASS(TCustomIniFile, TObject)

 public:
  explicit TCustomIniFile(const UnicodeString& AFileName) : FFileName(AFileName) {}

  const UnicodeString& FileName() const { return FFileName; }

  virtual bool SectionExists(const UnicodeString& Section);
  virtual UnicodeString ReadString(const UnicodeString& Section, const UnicodeString& Ident,
                                   const UnicodeString& Default) = 0;
  virtual void WriteString(const UnicodeString& Section, const UnicodeString& Ident, const UnicodeString& Value) = 0;
  // Decimal or hexadecimal ("$1F", "0x1F") text; anything else gives Default.
  virtual Integer ReadInteger(const UnicodeString& Section, const UnicodeString& Ident, Integer Default);
  virtual void WriteInteger(const UnicodeString& Section, const UnicodeString& Ident, Integer Value);
  // An integer, non-zero for True; written "1" or "0".
  virtual bool ReadBool(const UnicodeString& Section, const UnicodeString& Ident, bool Default);
  virtual void WriteBool(const UnicodeString& Section, const UnicodeString& Ident, bool Value);
  // Text of the format settings; an empty or unreadable value gives Default.
  virtual TDateTime ReadDate(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Default);
  virtual TDateTime ReadDateTime(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Default);
  virtual TDateTime ReadTime(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Default);
  virtual double ReadFloat(const UnicodeString& Section, const UnicodeString& Ident, double Default);
  virtual void WriteDate(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Value);
  virtual void WriteDateTime(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Value);
  virtual void WriteTime(const UnicodeString& Section, const UnicodeString& Ident, TDateTime Value);
  virtual void WriteFloat(const UnicodeString& Section, const UnicodeString& Ident, double Value);

  // Names of the section's values (cleared first).
  virtual void ReadSection(const UnicodeString& Section, TStrings* Strings) = 0;
  virtual void ReadSections(TStrings* Strings) = 0;
  // "Name=Value" lines of the section (cleared first).
  virtual void ReadSectionValues(const UnicodeString& Section, TStrings* Strings) = 0;
  virtual void EraseSection(const UnicodeString& Section) = 0;
  virtual void DeleteKey(const UnicodeString& Section, const UnicodeString& Ident) = 0;
  virtual void UpdateFile() = 0;
  virtual bool ValueExists(const UnicodeString& Section, const UnicodeString& Ident);

 protected:
  UnicodeString FFileName;
};

class TMemIniFile : public TCustomIniFile {
  KESTRANE_CLASS(TMemIniFile, TCustomIniFile)

 public:
  // Reads the file when it exists (EIniFileException when it cannot be read).
  explicit TMemIniFile(const UnicodeString& AFileName);

  bool SectionExists(const UnicodeString& Section) override;
  UnicodeString ReadString(const UnicodeString& Section, const UnicodeString& Ident,
                           const UnicodeString& Default) override;
  void WriteString(const UnicodeString& Section, const UnicodeString& Ident, const UnicodeString& Value) override;
  void ReadSection(const UnicodeString& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const UnicodeString& Section, TStrings* Strings) override;
  void EraseSection(const UnicodeString& Section) override;
  void DeleteKey(const UnicodeString& Section, const UnicodeString& Ident) override;
  bool ValueExists(const UnicodeString& Section, const UnicodeString& Ident) override;
  // Writes the image to FileName.
  void UpdateFile() override;

  void Clear();
  // The image's lines, as in the file.
  void GetStrings(TStrings* List) const;
  // Replaces the image by the lines (a file's lines).
  void SetStrings(const TStrings* List);
  // A new file name; with AReload the image is read from it.
  void Rename(const UnicodeString& AFileName, bool AReload);

 protected:
  // Makes one change of the image (AEdit returns whether it changed it).
  // TIniFile makes it in the file.
  virtual void Change(const std::function<bool()>& AEdit) { AEdit(); }
  void LoadValues();
  // The image from a file's bytes (EIniFileException for a binary file).
  void LoadBytes(std::string_view ABytes);
  std::string SaveBytes();
  // Index of the first line of the section holding the value, -1 when none.
  Integer IndexOfValue(const UnicodeString& Section, const UnicodeString& Ident) const;

  std::vector<UnicodeString> FLines;
  TIniEncoding FEncoding = ieAscii;
  bool FCrLf = true;        // the file's line breaks
  bool FFinalBreak = true;  // the last line ends with one
};

class TIniFile : public TMemIniFile {
  KESTRANE_CLASS(TIniFile, TMemIniFile)

 public:
  explicit TIniFile(const UnicodeString& AFileName) : TMemIniFile(AFileName) {}

 protected:
  void Change(const std::function<bool()>& AEdit) override;
};

// Lines from bytes as a file holds them (exposed for the fuzz target);
// EIniFileException for bytes that are not text.
void IniBytesToLines(std::string_view ABytes, TStrings* ALines);

}  // namespace kestrane
