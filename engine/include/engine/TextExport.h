#pragma once
// Exporting page text: the words of the chosen pages, as the host's word finder delivers
// them, go into a text file, one block per page with a page heading and a word count, so
// that a user can check what text is left in a document.

#include <cstdio>

#include <host/HostCalls.h>
#include <host/WordTypes.h>
#include <platform/Strings.h>

class CAcrobatDoc;
class CRedactingSettings;

// The context of the word callback for one page.
struct CExportPageContext {
  CRedactingSettings* Settings = nullptr;
  std::FILE* File = nullptr;
  int Lines = 0;  // line ends written for the page
  int Words = 0;  // words written for the page
};

// The export file a document gets when none is named: its path with a final ".pdf" (in any
// case) replaced by "_Export.txt", or "_Export.txt" appended when the name has no such
// extension. The folders and the rest of the name are kept as they are.
CString DefaultExportFileName(const CString& documentPath);

// Writes the words of the settings' page range (by the one rule of MarkupPageRange.h, with
// PageSubset) into ExportToTextFilename (DefaultExportFileName of the document when empty;
// the name is stored back). Per page: a heading with the page number, the words (a blank
// after a word the finder marks as followed by a space, a line end after the last word of a
// line, nothing otherwise), and a line with the page's word count. The words come in the
// settings' SortOrder. The log gets the file name and a line per page; the report goes to
// the document's HTML log. False without a document, when the file can't be created or
// would be the document itself (logged), for a range past the last page, and when a host
// error ended the page loop (the file keeps what was written).
bool ExportTextToFile(CRedactingSettings& settings, CAcrobatDoc& document);

// The word callback (client data: a CExportPageContext); always true.
ASBool ExportPageWordCallback(PDWordFinder finder, PDWord word, ASInt32 pageNumber,
                              void* clientData);
