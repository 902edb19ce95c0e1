#pragma once
// How batch jobs name their output files: naming parts (a counter, a letter, a page label,
// text from a page area or found by a search, a custom text with placeholders, the input's own
// name, a rule with child parts, a lookup-table replacement), rename rules that clean the built
// name up, and the naming settings of a job, with their host cabinet forms. The name builder
// itself reads documents and lives with the document toolkit (doctoolkit/FileNameBuilder.h).

#include <vector>

#include <common/PageTextQuery.h>
#include <host/HostTypes.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

// What a naming part adds (FileConstructionMode).
enum FileNamePartMode : ASInt32 {
  kNameNumber = 0,
  kNameLetter = 1,
  kNamePageRange = 2,
  kNamePageLabel = 3,
  kNamePageAreaText = 4,
  kNameSearchText = 5,
  kNameCustomText = 6,
  kNameOriginalName = 7,
  kNameRule = 8,
  kNameLookupTable = 9,
};

class CFileNamePart {
 public:
  // A number part from 1 by 1; the search query is a regular expression.
  CFileNamePart();

  // "Add incrementing number from 1 (increment by 1)" and so on; "Unknown" for another mode.
  CString GetDescription() const;
  CString GetShortDescription() const;

  // The writer puts every field (children only when there are some); the reader gives every
  // missing key its default. False only on a host error.
  bool SaveToCab(ASCab cab) const;
  bool LoadFromCab(ASConstCab cab);

  ASInt32 FileConstructionMode = kNameNumber;
  ASFixedRect PageRect{0, 0, 0, 0};  // the area of mode 4, view coordinates
  ASInt32 StartingNumber = 1;
  ASInt32 IncrementBy = 1;
  ASInt32 NumPadWithZeroes = 0;
  bool AddSpaceInFront = false;
  CPageTextQuery SearchQuery;
  CString CustomText;
  ASInt32 PageNumber = 0;  // zero-based page of modes 4, 5 and 8
  std::vector<CFileNamePart> Children;
  CMapStringToStringW LookupTable;
  bool ReplaceMissingValues = false;
  CStringW MissingValuesText;
};

// A list of parts as "NumChilds" and sub-cabinets "0", "1", ...; the reader empties the list
// and passes over missing entries.
bool SaveFileNameParts(const std::vector<CFileNamePart>& parts, ASCab cab);
bool LoadFileNameParts(std::vector<CFileNamePart>& parts, ASConstCab cab);

class CFileRenameRule {
 public:
  CFileRenameRule() = default;

  // Fills the rule for a predefined index (1..7 set both strings; 8 is a plain replacement,
  // 9 a regular-expression one; others keep the strings).
  void SetPredefined(ASInt32 index);
  CString GetDescription() const;

  // With UseRegex the case-insensitive expression's every match is replaced by the template
  // (an expression that does not compile gives an empty name); otherwise every occurrence of
  // Search (case-sensitive). `out` may be `in`. False only when the expression fails.
  bool Apply(const CString& in, CString& out) const;

  bool SaveToCab(ASCab cab) const;
  bool LoadFromCab(ASConstCab cab);

  CString Search;
  CString Replace;
  bool UseRegex = false;
  ASInt32 RuleIndex = 0;  // labels the rule for display only
};

class CFileNameSettings {
 public:
  CFileNameSettings() { SetDefaults(); }
  CFileNameSettings(const CFileNameSettings& other) {
    SetDefaults();
    *this = other;
  }
  CFileNameSettings& operator=(const CFileNameSettings& other);

  void SetDefaults();
  // The rules in order, each on the previous result; true.
  bool ApplyRenameRules(CString& name) const;
  // A copy of part `index`; false when there is none.
  bool GetPart(int index, CFileNamePart& part) const;

  // The writer empties the cabinet first. The reader replaces both lists: rename rules read
  // twice are not doubled.
  bool SaveToCab(ASCab cab) const;
  bool LoadFromCab(ASConstCab cab);

  bool UseInputFolder = false;
  bool OverwriteExistingFiles = true;
  CString OutPutFolder;
  CString BaseFilename = "Doc";
  ASInt32 FileAutoPrefix = 1;
  bool CreateFolders = false;
  bool UseParentBookmarkTitles = false;
  bool UseBookmarkTitlesToNameFiles = true;
  ASInt32 PageNumber = 0;
  ASInt32 TextCase = 0;
  ASInt32 MaxLength = 100;
  bool RemoveNonAlphaNumericChars = false;
  bool UseRenamingRules = false;
  std::vector<CFileRenameRule> RenameRules;
  std::vector<CFileNamePart> FileSuffixes;  // the naming parts
  ASInt32 Reserved = 0;                     // set by SetDefaults; neither copied nor stored
};
