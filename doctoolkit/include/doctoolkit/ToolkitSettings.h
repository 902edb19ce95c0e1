#pragma once
// The settings records of the toolkit's text operations and their stored form in host
// cabinets and cabinet files: extracting or deleting pages by text, highlighting texts,
// numbering e-mails and attachments, the texts of an HTML page template; and the lists of
// page references ("1-5, l:iv - last") the page operations take.
//
// Every writer empties the cabinet it is given first; every reader gives a missing key its
// default. The writers and readers catch no host error: a value of an unexpected kind
// reaches the caller's guarded block. The file helpers catch every host error and answer
// false.

#include <cstdint>
#include <vector>

#include <common/PageRangeSelection.h>
#include <doctoolkit/ToolkitRecords.h>
#include <engine/FontStyleFilter.h>
#include <host/HostCalls.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

// The options of extracting or deleting the pages that hold given texts.
class CExtractByTextSettings {
 public:
  void SaveToCab(ASCab cab) const;
  void LoadFromCab(ASConstCab cab);
  // The file that receives extracted pages: OutputFolder (a "\" appended to the folder
  // itself when it ends in neither "\" nor "/"), Prefix, the base name, Suffix and ".pdf";
  // made unique as "NAME (N).pdf" unless OverwriteExistingFiles. False for an empty folder.
  bool BuildOutputPath(const CStringW& baseName, CStringW& path);

  CStringW SearchList;  // the texts to search, one a line
  bool UseRegex = false;
  bool MatchCase = false;
  bool WholeWords = false;
  bool ReplaceWithStub = false;
  bool DeleteExtractedPages = false;
  bool HighlightWords = false;
  bool OverwriteExistingFiles = false;
  CStringW StubMessage = u"This page has been deleted";
  CStringW OutputFolder;
  CStringW Prefix = u"Extracted from ";
  CStringW Suffix;
};

bool SaveExtractByTextSettingsToFile(const CExtractByTextSettings& settings, const CStringW& path);
// False (the record unchanged) when the file cannot be loaded.
bool LoadExtractByTextSettingsFromFile(CExtractByTextSettings& settings, const CStringW& path);

// The items to highlight and the options of the highlighting operations.
class CHighlightSettings {
 public:
  bool SaveToCab(ASCab cab) const;
  bool LoadFromCab(ASConstCab cab);

  std::vector<CHighlightText> Items;
  CStringW Regex;
  std::uint32_t Color = 0x0000FFFF;  // yellow, 0x00BBGGRR
  bool MatchCase = false;
  bool MatchWholeWords = false;
  bool ReportResults = false;
  bool SearchVisiblePagesOnly = false;
  bool ShowCommentsPanel = false;
  bool AddComments = false;
  bool UseRegex = false;
  bool UsePallete = false;
  CPageRangeSelection PageRange;
  ASFixedRect Area{};  // left, top, right, bottom
  bool UseProcessingArea = false;
  CFontStyleFilter FontFilter;
};

bool SaveHighlightSettingsToFile(const CHighlightSettings& settings, const CStringW& path);
// False (the record unchanged) when the file cannot be loaded.
bool LoadHighlightSettingsFromFile(CHighlightSettings& settings, const CStringW& path);
// The target becomes the source as its stored form reads back.
bool CopyHighlightSettings(CHighlightSettings& target, const CHighlightSettings& source);

// The items as a sub-cabinet under the key: one sub-cabinet per item under "0", "1", ...
// ("PageNum", "Color", "Text", "Note"); no count.
void SaveHighlightItems(ASCab cab, const char* key, const std::vector<CHighlightText>& items);
// Empties the list, then appends the items "0", "1", ... up to the first missing one.
void LoadHighlightItems(ASConstCab cab, const char* key, std::vector<CHighlightText>& items);
void SaveHighlightItem(const CHighlightText& item, ASCab cab, const char* key);
// Without a sub-cabinet under the key the item is left as it is.
void LoadHighlightItem(CHighlightText& item, ASConstCab cab, const char* key);

// How e-mails and their attachments are numbered and renamed.
class CEmailNumberingSettings {
 public:
  CEmailNumberingSettings() = default;
  CEmailNumberingSettings(const CEmailNumberingSettings& other) { *this = other; }
  CEmailNumberingSettings& operator=(const CEmailNumberingSettings& other);

  bool SaveToCab(ASCab cab) const;
  bool LoadFromCab(ASConstCab cab);
  // Into a new sub-cabinet of the parent under the key; false when none could be made.
  bool SaveToCabKey(const char* key, ASCab parent) const;
  // False (the record unchanged) when the parent holds no sub-cabinet under the key.
  bool LoadFromCabKey(const char* key, ASConstCab parent);

  bool AutoNumberEmails = false;
  bool AutoNumberAttachments = false;
  std::int32_t StartingNumber = 1;
  CString PrefixForEmails;  // host encoding
  CString PrefixForAttachments;
  CString FieldSeparator = "_";
  bool RenameFiles = false;
  bool RenameAttachments = false;
  CStringArray NameParts;
  std::int32_t DateFormat = 1;
};

// The four texts of an HTML page template in a cabinet file (with "Version" 1).
bool SaveHtmlTemplateSettings(const CStringW& path, const CStringW& css, const CStringW& header,
                              const CStringW& footer, const CStringW& bookmark);
// Empties the four texts, then reads them; false when the file cannot be loaded.
bool LoadHtmlTemplateSettings(const CStringW& path, CStringW& css, CStringW& header,
                              CStringW& footer, CStringW& bookmark);

// The first and last page reference of one item of a page-reference list (the last empty
// for a single page).
struct CPageReferencePair {
  CString First;
  CString Last;
};

// Items separated by ","; each "FROM" or "FROM-TO". An empty list is true with no pairs; the
// first bad item ends the parse with false (the pairs before it stay).
bool ParsePageReferenceList(const CString& text, std::vector<CPageReferencePair>& pairs);
bool ParsePageReferencePair(const CString& text, CPageReferencePair& pair);
// Begins with "last", "b:", "d:" or "l:" (that letter case), or is decimal digits only.
bool IsPageReferenceText(const CString& text);
