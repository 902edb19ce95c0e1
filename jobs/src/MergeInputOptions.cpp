/*
 * Stores the options of one merge input in a host cabinet and reads them back. Both directions use
 * the same literal key for each member, so a key changed in one method must be changed in the
 * other. The barcode settings save and load themselves under the key "Barcode", and a failure
 * there fails the whole call.
 */
#include <jobs/MergeInputOptions.h>

#include <common/HostCabinet.h>
#include <common/HostErrors.h>
#include <host/HostCalls.h>

CMergeInputOptions::CMergeInputOptions() = default;

// Writes straight into the caller's cabinet without undoing anything, so after a false result the
// cabinet may hold part of the entries.
bool CMergeInputOptions::SaveToCab(ASCab cab) const {
  if (cab == nullptr) return false;
  try {
    ASCabPutInt(cab, "Indent", Indent);
    ASCabPutInt(cab, "StartPage", StartPage);
    ASCabPutInt(cab, "LastPage", LastPage);
    ASCabPutInt(cab, "NthPageFilter", NthPageFilter);
    ASCabPutInt(cab, "NumPagesPerInsert", NumPagesPerInsert);
    ASCabPutInt(cab, "CurrentPage", CurrentPage);
    ASCabPutInt(cab, "TotalPages", TotalPages);
    ASCabPutInt(cab, "StopPage", StopPage);
    ASCabPutInt(cab, "SortOrder", SortOrder);
    ASCabPutBool(cab, "SortFilesInFolder", SortFilesInFolder);
    ASCabPutBool(cab, "IncludeSubfolders", IncludeSubfolders);
    ASCabPutBool(cab, "ReversePageOrder", ReversePageOrder);
    ASCabPutInt(cab, "PageSubset", PageSubset);
    ASCabPutBool(cab, "TransferBookmarks", TransferBookmarks);
    ASCabPutBool(cab, "HierarchicalFolderBookmarks", HierarchicalFolderBookmarks);
    ASCabPutBool(cab, "PointFolderBookmarkToFirstFile", PointFolderBookmarkToFirstFile);
    ASCabPutBool(cab, "UseLastBookmarkParent", UseLastBookmarkParent);
    ASCabPutBool(cab, "UsePDFOnly", UsePDFOnly);
    ASCabPutBool(cab, "UseFileExtensionInBookmarkName", UseFileExtensionInBookmarkName);
    ASCabPutBool(cab, "InsertCoverPage", InsertCoverPage);
    ASCabPutBool(cab, "AddBarcode", AddBarcode);
    if (!Barcode.SaveToCab("Barcode", cab)) return false;
    CabPutText("InputDocument", cab, InputDocument);
    CabPutText("BookmarkTitle", cab, BookmarkTitle);
    // The cover page text is a narrow string and uses the string helpers; the other texts use the
    // wide text helpers. LoadFromCab must read each with the matching kind.
    CabPutString("CoverPageText", cab, CoverPageText.c_str());
    CabPutText("StartPageExpression", cab, StartPageExpression);
    CabPutText("LastPageExpression", cab, LastPageExpression);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  return true;
}

// A missing key yields the default given here, not the member's earlier value: a record with
// Indent 4 that loads a cabinet without "Indent" ends with 0. On failure the record is unchanged.
bool CMergeInputOptions::LoadFromCab(ASConstCab cab) {
  if (cab == nullptr) return false;
  // Read into a copy, so that a damaged cabinet leaves the record whole.
  CMergeInputOptions read(*this);
  try {
    read.Indent = ASCabGetInt(cab, "Indent", 0);
    read.StartPage = ASCabGetInt(cab, "StartPage", 0);
    // Defaults are not all zero: LastPage falls back to -1, NthPageFilter and NumPagesPerInsert to
    // 1, and several switches to true.
    read.LastPage = ASCabGetInt(cab, "LastPage", -1);
    read.NthPageFilter = ASCabGetInt(cab, "NthPageFilter", 1);
    read.NumPagesPerInsert = ASCabGetInt(cab, "NumPagesPerInsert", 1);
    read.CurrentPage = ASCabGetInt(cab, "CurrentPage", 0);
    read.TotalPages = ASCabGetInt(cab, "TotalPages", 0);
    read.StopPage = ASCabGetInt(cab, "StopPage", 0);
    read.SortOrder = ASCabGetInt(cab, "SortOrder", 0);
    read.SortFilesInFolder = ASCabGetBool(cab, "SortFilesInFolder", true);
    read.IncludeSubfolders = ASCabGetBool(cab, "IncludeSubfolders", false);
    read.ReversePageOrder = ASCabGetBool(cab, "ReversePageOrder", false);
    read.PageSubset = ASCabGetInt(cab, "PageSubset", 0);
    read.TransferBookmarks = ASCabGetBool(cab, "TransferBookmarks", false);
    read.HierarchicalFolderBookmarks = ASCabGetBool(cab, "HierarchicalFolderBookmarks", true);
    read.PointFolderBookmarkToFirstFile = ASCabGetBool(cab, "PointFolderBookmarkToFirstFile", true);
    read.UseLastBookmarkParent = ASCabGetBool(cab, "UseLastBookmarkParent", false);
    read.UsePDFOnly = ASCabGetBool(cab, "UsePDFOnly", false);
    read.UseFileExtensionInBookmarkName = ASCabGetBool(cab, "UseFileExtensionInBookmarkName", true);
    read.InsertCoverPage = ASCabGetBool(cab, "InsertCoverPage", false);
    read.AddBarcode = ASCabGetBool(cab, "AddBarcode", false);
    // A cabinet without this entry is accepted, and the copy then keeps the record's present
    // barcode settings. An entry that is there but cannot be read rejects the whole load.
    if (ASCabKnown(cab, "Barcode") && !read.Barcode.LoadFromCab("Barcode", cab)) return false;
    CabGetText(read.InputDocument, "InputDocument", cab, u"");
    CabGetText(read.BookmarkTitle, "BookmarkTitle", cab, u"");
    CabGetString(read.CoverPageText, "CoverPageText", cab, "");
    CabGetText(read.StartPageExpression, "StartPageExpression", cab, u"");
    CabGetText(read.LastPageExpression, "LastPageExpression", cab, u"");
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
  *this = std::move(read);
  // Reached only when each read has succeeded, after the copy has replaced the record in one step.
  return true;
}
