#pragma once
// The record that tells an operation which pages to work on: all pages, the page shown in
// the document's view, or a range given by page numbers or page expressions, optionally
// only odd or only even page numbers. Page indexes in the fields are zero-based; page
// numbers in texts are one-based.
//
// Stored form (one host cabinet): "FirstPage", "LastPage", "PageSelection", "PageSubset"
// (integers), "FirstPageExpression", "LastPageExpression" (texts read and written as
// narrow strings in the host encoding). The valid flag is not stored.

#include <host/HostCalls.h>
#include <platform/Messages.h>
#include <platform/Strings.h>

class CPageRangeSelection {
 public:
  enum : ASInt32 { kAllPages = 0, kOddPages = 1, kEvenPages = 2 };          // PageSubset
  enum : ASInt32 { kSelectAll = 0, kSelectCurrent = 1, kSelectRange = 2 };  // PageSelection

  CPageRangeSelection();

  bool WriteToCab(ASCab cab) const;
  // Missing keys give the defaults; the valid flag is left as it is.
  bool ReadFromCab(ASConstCab cab);
  // A new sub-cabinet under the key; true when stored.
  bool WriteToCabKey(ASCab cab, const char* key) const;
  // False when the cabinet holds no sub-cabinet under the key (the record is unchanged).
  bool ReadFromCabKey(ASConstCab cab, const char* key);

  // The page index of the first (last) expression, or of FirstPage (LastPage) when the
  // expression is empty.
  bool ResolveFirstPage(int& pageIndex, PDDoc doc) const;
  bool ResolveLastPage(int& pageIndex, PDDoc doc) const;
  // Resolves both expressions into FirstPage and LastPage (in order, a negative last page
  // meaning to the last page) and sets the valid flag; true when both resolved.
  bool ResolveExpressions(PDDoc doc);
  // The bounds of a page loop over the document; LastPage negative means to the last page.
  bool GetPageBounds(PDDoc doc, int& firstIndex, int& lastIndex);
  bool IsPageIncluded(int pageIndex) const;
  bool IsPageIncludedWithMargins(int pageIndex, int pagesBefore, int pagesAfter) const;

  // Expressions that begin with a digit become the page numbers (indexes) they start with.
  void ExpressionsToNumbers();
  void ExpressionsToIndexes();

  void GetFirstPageText(CString& text) const;
  void GetLastPageText(CString& text) const;
  void Describe(CString& text) const;

  bool IsValid() const { return m_valid; }

  ASInt32 FirstPage;
  ASInt32 LastPage;
  CString FirstPageExpression;
  CString LastPageExpression;
  ASInt32 PageSubset;
  ASInt32 PageSelection;

 private:
  bool m_valid;
};

// Resolves a page expression of a document to a zero-based page index (-1: in front of the
// first page); false when the expression names no page. The document toolkit reads page
// expressions; the plug-in's init installs its reader here, so that this folder needs none
// of the toolkit's code.
using PageExpressionResolver = bool (*)(PDDoc doc, const CString& expression, int& pageIndex);
// Installs the resolver (null: none) and returns the one installed before.
PageExpressionResolver SetPageExpressionResolver(PageExpressionResolver resolver);
// The installed resolver's answer; without one no expression resolves (false, index -1).
bool ResolvePageExpression(PDDoc doc, const CString& expression, int& pageIndex);

// The subset test alone: 1 passes odd page numbers (index + 1), 2 even ones, any other code
// every page.
bool PageMatchesSubset(int pageIndex, int subset);
// The description of plain values, as CPageRangeSelection::Describe.
CString DescribePageRange(int firstIndex, int lastIndex, int selection, int subset);

// Adds "All Pages", "Odd Pages Only" and "Even Pages Only" to a combo box with the subset
// codes 0, 1 and 2 as item data, in this order; selects nothing.
void AddPageSubsetComboItems(HWND combo);
