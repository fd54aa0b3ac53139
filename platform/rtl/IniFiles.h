#pragma once
// Ini files: named values in "[Section]" blocks of "Name=Value" lines.
//
// TMemIniFile keeps the whole file in memory and writes it only on
// UpdateFile; TIniFile writes the file after every change, as the system's
// profile calls do. Both read any file: a missing file is empty, blank lines
// and lines starting with ";" are skipped, lines before the first section are
// ignored, and every other line belongs to the section above it. Section and
// value names are compared without regard to ASCII case; nothing is trimmed
// but whole lines. A value in double quotes loses them; values that would not
// survive a line of their own (control characters, blanks at either end, a
// leading quote) are written quoted, with \\, \" and \xHH inside. Names with
// "=", line breaks or blanks at either end are refused (EIniFileException). Files are decoded by their byte-order mark
// (UTF-8 or UTF-16), else as "ANSI", and written "ANSI" when every character fits, else UTF-8 with its mark, always
// through the safe write (a failed write leaves the old file whole).

#include <memory>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"

namespace kestrane {

KESTRANE_EXCEPTION(EIniFileException, Exception)

// Largest ini file read; a larger one raises EIniFileException.
constexpr Int64 MaxIniFileSize = Int64(64) << 20;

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
  // The image as lines: each section's "[Name]", its lines and a blank line.
  void GetStrings(TStrings* List) const;
  // Replaces the image by the lines (parsed as a file's lines).
  void SetStrings(const TStrings* List);
  // A new file name; with AReload the image is read from it.
  void Rename(const UnicodeString& AFileName, bool AReload);

 protected:
  struct TSection {
    UnicodeString Name;
    std::vector<UnicodeString> Lines;
  };
  TSection* FindSection(const UnicodeString& Section);
  TSection& AddSection(const UnicodeString& Section);
  // Index of the line holding the value, -1 when none.
  static Integer IndexOfName(const TSection& ASection, const UnicodeString& Ident);
  void LoadValues();
  // Changes since the last write (TIniFile writes after each change).
  virtual void Changed() {}

  std::vector<TSection> FSections;
};

class TIniFile : public TMemIniFile {
  KESTRANE_CLASS(TIniFile, TMemIniFile)

 public:
  explicit TIniFile(const UnicodeString& AFileName) : TMemIniFile(AFileName) {}

 protected:
  void Changed() override { UpdateFile(); }
};

// Reads an ini file's bytes into lines (exposed for the fuzz target); raises
// EIniFileException for a file that exists but cannot be read or is too large.
bool ReadIniFileLines(const UnicodeString& AFileName, TStrings* ALines);
// Lines from bytes as a file holds them.
void IniBytesToLines(std::string_view ABytes, TStrings* ALines);

}  // namespace kestrane
