#pragma once
// The options of one input of a merge job (a document or a folder of documents): which
// pages, how often to insert, the bookmark made for it, a cover page and a barcode, and the
// running values the merge writes back; with its stored form in a host cabinet.

#include <cstdint>

#include <host/HostTypes.h>
#include <platform/Strings.h>

#include <jobs/BarcodeDrawer.h>

class CMergeInputOptions {
 public:
  // The values of a new input (the barcode drawer's own defaults: "NO DATA", PDF417).
  CMergeInputOptions();

  // Every stored value into the cabinet, which is not cleared first; false only without a
  // cabinet or when the host refuses a value.
  bool SaveToCab(ASCab cab) const;
  // Every stored value from the cabinet, a missing key giving its stored default (which for
  // "LastPage", "NumPagesPerInsert" and "TransferBookmarks" is not the new record's value);
  // the barcode is read only when the cabinet holds one. A cabinet with a value of the wrong
  // kind is damaged: false, and the record keeps every value it had. The unstored members
  // keep theirs.
  bool LoadFromCab(ASConstCab cab);

  CStringW InputDocument;  // the input file or folder
  std::int32_t StartPage = 0;
  std::int32_t LastPage = 0;
  CStringW StartPageExpression;  // replaces StartPage when set
  CStringW LastPageExpression;   // replaces LastPage when set
  std::int32_t NthPageFilter = 1;
  std::int32_t NumPagesPerInsert = 0;
  CStringW BookmarkTitle;
  CStringW InputLabel;  // not stored; the merge's own use
  bool UseFileExtensionInBookmarkName = true;
  bool ReversePageOrder = false;
  std::int32_t PageSubset = 0;
  bool TransferBookmarks = true;
  bool UseLastBookmarkParent = false;
  std::int32_t Indent = 0;
  bool InsertCoverPage = false;
  CString CoverPageText;
  bool AddBarcode = false;
  CBarcodeDrawer Barcode;
  bool SortFilesInFolder = true;
  std::int32_t SortOrder = 0;
  bool IncludeSubfolders = false;
  CStringW BaseFolder;  // not stored; nested input bookmarks are made relative to it
  bool HierarchicalFolderBookmarks = true;
  bool PointFolderBookmarkToFirstFile = true;
  bool UsePDFOnly = false;
  // Running values of a merge in progress.
  std::int32_t CurrentPage = 0;
  std::int32_t TotalPages = 0;
  std::int32_t StopPage = 0;
  // Not stored; the merge's own use.
  bool InputOpened = false;
  std::int32_t InsertCount = 0;
};
