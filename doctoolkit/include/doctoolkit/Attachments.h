#pragma once
// Attached files of a document: files attached through the "EmbeddedFiles" name tree (plain
// files and the items of a portfolio), the records that describe the attached files a
// document carries (name-tree entries and "FileAttachment" annotations), writing them out to
// a folder, and removing them.
//
// Narrow texts are UTF-8. Folders are texts that end with a path separator: a written file's
// path is the folder text followed directly by its file name. Every operation catches the
// host's errors of its own block and answers its failure value; running out of memory and
// cancelling reach the caller.

#include <cstdint>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <doctoolkit/ToolkitRecords.h>
#include <host/CosTypes.h>
#include <host/PDTypes.h>
#include <platform/Containers.h>
#include <platform/Strings.h>

// ---- Attaching ----

// Attaches the embedded-file stream under the name (made unique as "base (n).ext" while the
// tree holds it). `description` is a text, a string-table number from 1 to 65535 (cast to a
// pointer), or null. `direct` writes the entry into the tree's root node itself (a root with
// kids goes through the host's insertion); otherwise the host inserts it. Keys stay sorted.
bool AttachFile(CAcrobatDoc& doc, const CString& name, const char* description, CosObj stream,
                bool direct);
// Attaches the stream as a portfolio item under the key "Doc" (then "Doc1", "Doc2", ...),
// with the name in "F" and "UF", the description (null: none) and the item's field values
// in a "CI" dictionary.
bool AttachCollectionItem(CAcrobatDoc& doc, const CStringW& name, const char16_t* description,
                          CosObj stream, bool direct, const CMapStringToStringW& fields);
bool AttachCollectionItem(CAcrobatDoc& doc, const CStringW& name, const char16_t* description,
                          CosObj stream, bool direct);
// The file at the path attached under its file name. False when the document may not be
// changed, the file does not exist or cannot be read.
bool AttachFileFromPath(CAcrobatDoc& doc, const CString& path, const char* description);
bool AttachItemFromPath(CAcrobatDoc& doc, const CStringW& path, const char16_t* description,
                        const CMapStringToStringW& fields);
bool AttachItemFromPath(CAcrobatDoc& doc, const CStringW& path, const char16_t* description);

// Whether the tree holds a value other than null under the name's PDFDocEncoding key.
bool EmbeddedFileNameExists(PDNameTree tree, const char* name);
// Both strings, of the same length and bytes.
bool CosStringsEqual(CosObj a, CosObj b);

// ---- Removing ----

// Removes the name's entry from the "EmbeddedFiles" tree; false without the tree or a name.
bool RemoveEmbeddedFile(CAcrobatDoc& doc, const char* name);
// Removes every "Link" and "FileAttachment" annotation of every page.
bool RemoveLinkAndFileAttachmentAnnots(CAcrobatDoc& doc);

// ---- Reading ----

// Every attached file: the name-tree entries in key order, then the file-attachment
// annotations page by page. The portfolio's field keys become the fields' display names.
// After a host error the records read until then are handed out all the same (false).
bool GetEmbeddedFiles(CAcrobatDoc& doc, std::vector<CEmbeddedFileInfo>& files);
// A file specification with an embedded file ("EF" "F"); true with nothing read for any other
// object.
bool ReadFilespec(CosObj filespec, CEmbeddedFileInfo& info);
// A "FileAttachment" annotation's dictionary; true with nothing read when it holds no file.
bool ReadFileAttachmentAnnot(CosObj annot, CEmbeddedFileInfo& info);
// An annotation dictionary ("FS") or a file specification ("EF"); false for anything else.
bool ReadEmbeddedFileObject(CosObj object, CEmbeddedFileInfo& info);
// The file specification of the "EmbeddedFiles" tree or the page annotation whose object
// number it is; the null object when none is.
CosObj FindEmbeddedFileObject(const CAcrobatDoc& doc, ASInt32 objectNumber);
bool ReadEmbeddedFileByObjectNumber(CAcrobatDoc& doc, ASInt32 objectNumber,
                                    CEmbeddedFileInfo& info);
// A Cos dictionary enumeration procedure (client data: the record): the entry as a property.
ASBool AddCosEntryToFileInfoProc(CosObj key, CosObj value, void* clientData);

// The entry as text: a name's atom text, a string's text (narrow: UTF-8); empty otherwise.
CString GetCosKeyText(CosObj dict, const char* key);
CStringW GetCosKeyTextW(CosObj dict, const char* key);
// A name's atom text or a string's bytes; empty for other kinds.
CString GetCosNameOrStringText(CosObj object);
// The MD5 digest of the decoded stream as 32 lower-case hexadecimal digits.
bool ComputeStreamMD5(CosObj stream, CString& digest);
// The dates and size of the stream's "Params" (the stream's length when it gives none).
void ReadEmbeddedFileParams(CosObj stream, CEmbeddedFileInfo& info);

// ---- Writing out ----

// Writes the files of the object numbers (every attached file when none are given) into the
// folder under unique names; the records of the files written go to `files`. With `recurse`
// the files attached to a written PDF file are written too (the record's children).
bool ExtractEmbeddedFiles(CAcrobatDoc& doc, const CString& folder, bool recurse,
                          const std::vector<ASInt32>& objectNumbers,
                          std::vector<CEmbeddedFileInfo>& files);
bool ExtractAllEmbeddedFiles(CAcrobatDoc& doc, const CString& folder, bool recurse,
                             std::vector<CEmbeddedFileInfo>& files);
bool ExtractEmbeddedFileByObjectNumber(CAcrobatDoc& doc, ASInt32 objectNumber,
                                       const CString& folder, bool uniqueNames, bool recurse,
                                       CEmbeddedFileInfo& info);
bool ExtractEmbeddedFileObject(CosObj object, const CString& folder, bool uniqueNames, bool recurse,
                               CEmbeddedFileInfo& info);
bool ExtractFileAttachmentAnnot(CosObj annot, const CString& folder, bool uniqueNames, bool recurse,
                                CEmbeddedFileInfo& info);
bool ExtractFilespec(CosObj filespec, const CString& folder, bool uniqueNames, bool recurse,
                     CEmbeddedFileInfo& info);
// Writes the decoded stream to folder + the name object's text made a valid file name
// (empty: "Doc"; a leading "." gets "Unnamed" in front), made unique when asked, and fills
// the record from what was written.
bool SaveEmbeddedStreamToFile(CosObj stream, CosObj nameObject, const CString& folder,
                              bool uniqueNames, const CStringW& description,
                              CEmbeddedFileInfo& info, bool recurse);

// ---- Small document queries ----

// The size of the document's file as the host's file system reports it; 0 without one.
std::int64_t GetDocFileSize(const CAcrobatDoc& doc);
// The host document's flags; 0 without a document.
PDDocFlags GetDocFlags(const CAcrobatDoc& doc);
// The root bookmark's children (empty when the root is not valid); true.
bool GetTopLevelBookmarks(const CAcrobatDoc& doc, std::vector<PDBookmark>& bookmarks);
