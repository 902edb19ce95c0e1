#pragma once
// Document-level data that does not travel with copied pages: catalog entries, usage-rights
// permissions and document-information entries copied from one document into another.

#include <docmodel/AcrobatDoc.h>

// The source catalog's entry of the key, copied with everything it refers to into the
// target's catalog (replacing what was there); false when the source has none or the host
// raised.
bool CopyCatalogEntry(CAcrobatDoc& target, const CAcrobatDoc& source, const char* key);
// "AA"; false unless both documents are held.
bool CopyDocumentActions(CAcrobatDoc& target, const CAcrobatDoc& source);
// "Metadata".
bool CopyCatalogMetadata(CAcrobatDoc& target, const CAcrobatDoc& source);
// The "Perms" of the file's catalog (when it has one) copied into the document's, which then
// needs a full save. False for a null path, without a document, when the file cannot be
// opened or the host raised; true when the file has no "Perms".
bool CopyPermsFromFile(CAcrobatDoc& doc, const char* path);
// The non-empty information entries Title, Author, Subject, Keywords, Creator, Producer and
// CreationDate, then the catalog entries URI, Lang, AA, OutputIntents, OpenAction, PageMode,
// PageLayout, MarkInfo, SpiderInfo, ViewerPreferences and Metadata that the source has.
// False only without a held document.
bool CopyDocumentProperties(CAcrobatDoc& target, const CAcrobatDoc& source);
