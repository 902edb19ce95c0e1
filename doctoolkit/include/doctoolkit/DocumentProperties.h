#pragma once
// What the toolkit reads and writes about a document as a whole: the two-column properties
// table (file, information entries, version, counts, first page, security restrictions), the
// information entries in UTF-16, one Dublin Core property of the XMP metadata, the XFA part
// of a form, the document-level attachments and the program's private catalog dictionary.

#include <cstdint>
#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/SharedRecords.h>
#include <doctoolkit/ToolkitRecords.h>

struct CPropertyRow {
  CString Name;
  CString Value;
  std::uint8_t Flag = 0;
};

struct CPropertyRowW {
  CString Name;
  CStringW Value;
  std::uint8_t Flag = 0;
};

// Appends a copy of the row; its index.
int AddPropertyRow(std::vector<CPropertyRow>& rows, const CPropertyRow& row);
int AddPropertyRow(std::vector<CPropertyRowW>& rows, const CPropertyRowW& row);

// The properties table in display order ("Filename", "Location", the information entries,
// "PDF version", counts, file size and times, the first page, "Security Restrictions"). Both
// empty the table first; false without a document. A host error reaches the caller.
bool BuildPropertiesTable(CAcrobatDoc& doc, std::vector<CPropertyRow>& rows);
// The same with the six text entries in UTF-16 (the dates stay narrow and are converted).
bool BuildPropertiesTableW(CAcrobatDoc& doc, std::vector<CPropertyRowW>& rows);
// Every row name with an empty value ("Unknown" for "Page Rotation" and "Security
// Restrictions"). True.
bool BuildEmptyPropertiesTable(std::vector<CPropertyRow>& rows);

// The restrictions of the document's permissions, joined by "," (empty when none).
CString GetSecurityRestrictionsText(const CAcrobatDoc& doc);

// Both 0 and false without a document.
bool GetVersion(const CAcrobatDoc& doc, int& major, int& minor);
int GetAttachmentCount(CAcrobatDoc& doc);
int GetFormFieldCount(const CAcrobatDoc& doc);
bool HasEmbeddedFilesTree(const CAcrobatDoc& doc);

// The host reports a form and the catalog's "AcroForm" dictionary has "XFA".
bool HasXfaForm(const CAcrobatDoc& doc);
// The "XFA" object of the form; the null object when there is none.
CosObj GetXfaObject(const CAcrobatDoc& doc);
// Writes the "XFA" object as XML text to the path (replacing the file whole); true when
// written.
bool SaveXfaAsXml(const CAcrobatDoc& doc, const CString& path);

// The information entry in UTF-16; true when it is not empty; false after a host error.
bool GetInfoStringW(const CAcrobatDoc& doc, const char* key, CStringW& value);
// Writes the entry as a PDF text string; false without a document or after a host error.
bool SetInfoStringW(const CAcrobatDoc& doc, const char* key, const CStringW& value);
// The same with the key taken from the string table (numbers 1 to 65535).
bool SetInfoStringW(const CAcrobatDoc& doc, std::uint32_t keyString, const CStringW& value);

// The Dublin Core property ("title", "creator", "subject", "description", ...) of the
// document's XMP metadata: a simple value, the default-language item of an alternative, or
// the items of a list joined by "; ". True when it is not empty.
bool GetXmpDcProperty(const CAcrobatDoc& doc, const char* name, CStringW& value);

// The four entries "Title", "Author", "Subject", "Keywords"; nothing without a document.
void SetDocInfo(const CAcrobatDoc& doc, const CDocInfoRecord& info);

// The files of the "EmbeddedFiles" name tree. The list is emptied first; false without a
// document; after a host error what was read is handed out and the result is false.
bool GetDocumentAttachments(CAcrobatDoc& doc, std::vector<CEmbeddedFileInfo>& files);

// The catalog's "Korvane" dictionary of the program's own entries; null without one.
CosObj GetPrivateData(const CAcrobatDoc& doc);
// Puts the value under the key of that dictionary, made when missing; false without a
// document or after a host error.
bool SetPrivateData(const CAcrobatDoc& doc, ASAtom key, CosObj value);

// Frees the key's value record and removes the key; false when the key is missing.
bool RemoveStringMapEntry(COwnedStringMap& map, const CString& key);
