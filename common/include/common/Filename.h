#pragma once
// Text operations on file names and paths: taking a path apart, changing its extension,
// adding and removing separators, network and full paths, and turning any text into a valid
// file name. Nothing here touches the disk.
//
// Both "/" and "\" count as separators, so that Linux paths and the Windows-style paths that
// stored files carry parse alike. Where a separator is added, it is the one the text already
// uses: "\" for a text that has a drive ("C:"), starts with "\\" or holds backslashes but no
// slash, and "/" for every other text, so a Linux path never gets a backslash.
//
// The narrow twins (ending in A) work on the bytes of UTF-8 text; the plain names work on
// UTF-16 units.

#include <platform/Strings.h>

// The separator to add to this text (see above).
char PreferredSeparatorA(const CString& path);
char16_t PreferredSeparator(const CStringW& path);

// Name parts.
// The text after the last "." when that point follows the last separator; else empty.
CString GetFileExtensionA(const CString& path);
CStringW GetFileExtension(const CStringW& path);
// The text after the last separator; the whole path when it has none.
CString GetFileNameA(const CString& path);
CStringW GetFileName(const CStringW& path);
// GetFileName without the text from its last "." on.
CString GetFileBaseNameA(const CString& path);
CStringW GetFileBaseName(const CStringW& path);
// The text before the last "." of the whole path (a point in a folder name counts too); the
// whole path when there is no ".".
CString StripExtensionA(const CString& path);
CStringW StripExtension(const CStringW& path);
// The text up to and including the last separator; a path without one gets one appended.
CString GetFolderPartA(const CString& path);
CStringW GetFolderPart(const CStringW& path);
// The text before the last separator; the whole path when there is none.
CString GetParentPathA(const CString& path);

// Changing a path in place.
// Replaces the extension (given without its point) and returns true; a path without one gets
// "." and the extension appended and false. A null extension changes nothing: false.
bool ReplaceFileExtensionA(CString& path, const char* extension);
bool ReplaceFileExtension(CStringW& path, const char16_t* extension);
// Fewer than 2 characters: nothing, false. Else appends a separator unless there is one; true.
bool AppendPathSeparatorA(CString& path);
bool AppendPathSeparator(CStringW& path);
// Fewer than 2 characters: nothing, false. Else drops one trailing separator; true.
bool RemoveTrailingSeparator(CStringW& path);
// Leaves a network path alone; else "\\" becomes "\" and then "//" becomes "/", each in one
// left-to-right pass.
void CollapseDoubledSeparatorsA(CString& path);
void CollapseDoubledSeparators(CStringW& path);

// Tests.
// Begins with two backslashes or two slashes.
bool IsUncPathA(const CString& path);
bool IsUncPath(const CStringW& path);
// After trimming white space: a network path, a path of 4 characters or more with ":" second,
// or a path beginning with "/".
bool IsAbsolutePath(const CStringW& path);
// A full local path of a ".pdf" file (any case): a drive letter, ":" and backslash-separated
// names, or a Linux path from "/"; the names hold none of : * ? < > | and the double quote.
bool IsLocalPdfPath(const CString& path);
// A byte below 32 or 127.
bool IsControlCharA(char c);
// A character that is not printable: controls, format characters, unassigned and private
// code points, lone surrogates.
bool IsNonPrintableChar(char32_t c);

// Valid names. Each cuts its text to 240 characters (never inside a character), replaces what
// its row forbids and returns true when nothing had to be replaced.
// The double quote, / * ? < > : |, TAB, LF and CR (the backslash is not among them).
CString GetInvalidFileNameChars();
// Invalid characters, backslash and control bytes become `replacement`.
bool ReplaceInvalidFileNameCharsA(CString& name, char replacement);
// As above with "_".
bool MakeValidFileNameA(CString& name);
// Invalid characters, backslash and non-printable characters become "_"; then every run of
// "_" becomes one.
bool MakeValidFileName(CStringW& name);
// As MakeValidFileName with the given character, whose runs collapse.
bool MakeValidFileNameWith(CStringW& name, char16_t replacement);
// < > ? * | and the double quote and non-printable characters become `replacement`; ":" and
// the separators stay.
bool MakeValidPathName(CStringW& path, char16_t replacement);
// The one file name made from what a document holds (a bookmark's title, an attachment's
// name): MakeValidFileName's rules (both separators, the invalid characters, control and
// non-printable characters become "_"), then blanks trimmed at both ends and points at the
// end, so that "." and ".." never come out; a reserved device name (CON, PRN, AUX, NUL,
// COM1-9, LPT1-9, with any extension) gets "_" in front. A name longer than 200 bytes of
// UTF-8 is shortened at a character boundary, keeping its extension (up to 32 bytes), so
// that it fits the file system's 255 with a counter and a temporary file's marks. Empty when
// nothing is left: the caller names the file itself.
CString MakeDocumentFileNameA(const CString& text);

// One path, with the operations above as members.
class CFilename {
 public:
  CFilename() = default;
  explicit CFilename(const CString& path) : m_path(path) {}
  virtual ~CFilename() = default;

  const CString& GetPath() const { return m_path; }
  void SetPath(const CString& path) { m_path = path; }

  // Drive ("C:" or empty), folder (with its trailing separator), name and extension (with its
  // point).
  void Split(CString& drive, CString& directory, CString& name, CString& extension) const;
  CString GetDrive() const;
  CString GetDirectory() const;
  CString GetTitle() const;
  CString GetExtension() const;
  // The number of separators ("\" and "/") in the path.
  int CountBackslashes() const;
  // Trims white space from the stored path, then IsAbsolutePath.
  bool IsFullPath();
  // Invalid characters (separators excepted) and control bytes of the whole path become "_",
  // then runs of "_" collapse; true when nothing was replaced.
  bool CleanName();
  bool MakeValid() { return MakeValidFileNameA(m_path); }
  // True when the path is not empty and the host reports a folder there (HostPaths.h).
  bool IsFolder() const;

 private:
  CString m_path;
};
