#pragma once
// Building output file names from naming parts (jobs/FileNaming.h): the name builder, the
// placeholders of custom texts, and the output path of a name, which can also rename the
// input file.

#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <jobs/FileNaming.h>
#include <platform/Strings.h>

// Builds the name of output `index` (zero-based) of the input file from the parts in order.
// Without a document the builder opens the input the first time a part needs one and closes
// it at the end; a part whose document cannot be opened, whose page is outside the document
// or whose search finds nothing adds nothing. `message` is passed on to nested builds and not
// written. True when the name is not empty.
bool BuildOutputFileName(int index, const CString& inputPath,
                         const std::vector<CFileNamePart>& parts, CString& name, CString& message,
                         CAcrobatDoc* doc);

// Every "<word>" of the template (any case) replaced by its value; without a document the
// template unchanged.
void ExpandNamePlaceholders(CAcrobatDoc* doc, const CString& text, CString& out);
// "<title>", "<subject>", "<author>", "<pagecount>", "<year>", "<month>", "<day>", "<hour>",
// "<minute>", "<second>", "<user>", "<computer>" (any case); empty for any other.
CString ExpandNamePlaceholder(CAcrobatDoc* doc, const CString& placeholder);

// The output path for output `index`: the built name, made a valid file name (separators
// included, so no value can reach another folder), in the input's folder with the input's
// extension; with `unique` an existing file's name gets "_1", "_2", ... With `rename` and no
// document the input file is moved there. False, with the path empty and a message, when the
// name is empty or the input cannot be moved.
bool NameFileFromParts(int index, const CString& inputPath, const std::vector<CFileNamePart>& parts,
                       bool rename, CString& newPath, CString& message, CAcrobatDoc* doc,
                       bool unique);
