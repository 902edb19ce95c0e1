#pragma once
// The settings of a split job: how each part file is finished (bookmarks, links, cover and
// appended documents, deleted pages, scripts, page exclusions), how a document is cut
// (equal page counts, bookmark levels, separator pages and text changes), the document
// profiles that pick settings per input, and how the parts are secured and named. The record
// is data: the splitting reads it. It lives with the toolkit because its profiles are the
// toolkit's search rules.

#include <vector>

#include <common/PageTextQuery.h>
#include <doctoolkit/TextSearchRule.h>
#include <host/HostTypes.h>
#include <host/PDTypes.h>
#include <jobs/FileNaming.h>
#include <jobs/PageRanges.h>
#include <jobs/SecuritySettings.h>
#include <platform/Strings.h>

class CSplitJobSettings {
 public:
  // The output options' own values (see the members); security and naming as new records.
  CSplitJobSettings();

  // The first profile that finds its text in the document (run from the first profile to
  // the last, on fresh results each time) gives its Description; false without a document,
  // without profiles, when no profile matches or the search fails. The document stays
  // open.
  bool FindMatchingProfile(PDDoc doc, CStringW& text) const;

  // The output options' cabinet form (the writer empties the cabinet first). A missing key
  // reads as its default, which for "MaxPagesPerDocument" is 1; "SeparatorQuery" and
  // "TextChangeQuery" are read only when present. False for a null cabinet or when the host
  // raised (what was read before stays).
  bool SaveOutputOptions(ASCab cab) const;
  bool LoadOutputOptions(ASConstCab cab);

  // The whole job: "SecuritySettings", "FilenameSettings" and "OutputSettings" sub-cabinets,
  // in that order, in an emptied cabinet. The reader reads them in the same order and
  // answers false at the first that is missing (the parts before it stay read). Saving fails
  // when a part cannot be stored (a password that cannot be protected).
  bool SaveToCab(ASCab cab) const;
  bool LoadFromCab(ASConstCab cab);

  // ---- output options ----
  bool Linearize = false;
  bool RemovePageLabels = false;
  bool TransferBookmarks = false;
  bool UpdateLinks = false;
  bool CreateHTMLIndex = false;
  bool CreateCoverPage = false;
  bool PreserveFileVersion = false;
  ASInt32 HTMLIndexNaming = 0;
  bool OpenOutputDocumentsInViewer = false;
  ASInt32 EqualPagesNumber = 1;
  ASInt32 StartBookmarkLevel = 1;
  ASInt32 EndBookmarkLevel = 1;
  ASInt32 SeparatorType = 0;
  CPageTextQuery SeparatorQuery;
  CPageTextQuery TextChangeQuery;
  ASInt32 BlankImageThreshold = 40;
  ASInt32 MaxAllowedFileSize = 2000000;
  bool ExtractNPagesPerDocument = false;
  ASInt32 MaxPagesPerDocument = 100;
  bool PadToEvenNumberOfPages = false;
  bool DeletFirstPage = false;  // spelled as its stored key
  bool DeleteLastPage = false;
  bool DeleteNonLocalBookmarks = true;
  CString JavaScriptCode;
  bool ExecuteCode = false;
  CStringW PreprocessingScript;
  bool ApplyPreprocessingScript = false;
  bool UseDocumentSpecificSettings = false;
  // The document-specific settings: each rule's Description names the settings to use.
  std::vector<CTextSearchRule> Profiles;
  bool AllowDuplicateSplitPages = false;
  CString WSHCode;
  CString WSHLanguage = "VBScript";
  bool ExecuteWHS = false;  // spelled as its stored key
  CString CoverDocumentPath;
  bool InsertCoverDocument = false;
  CString AppendDocumentPath;
  bool AppendDocument = false;
  bool ExcludePages = false;
  CGroupOfPageRanges ExcludePageRanges;

  CSecuritySettings SecuritySettings;
  CFileNameSettings FilenameSettings;
};
