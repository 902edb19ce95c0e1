#pragma once
// Document clean-up passes: removing annotations by kind, removing every embedded file, and
// flattening the form fields into the page content.

class CAcrobatDoc;
class CRedactingSettings;

#include <host/CosTypes.h>
#include <host/HostCalls.h>

// Removes the annotations of the settings' page range (PageSelection, StartPage, LastPage,
// PageSubset) that the kind switches select. Highlights, cross-outs, underlines, rectangles,
// free text, form widgets and multimedia ("Movie", "Sound", "Screen") stay when their switch
// is off; every other annotation (pop-ups, notes, links, stamps, attachments, ...) and one
// the host reports as not valid is removed. Annotations are walked last to first; a failed
// removal of one is passed over. The log counts pages processed and annotations deleted and
// gets a line per page that had annotations. False without a document, for an empty range
// (nothing logged to the file) or when the host raised outside a single removal.
bool RemoveAnnotations(CRedactingSettings& settings, CAcrobatDoc& document);

// Removes every embedded file the document reaches: the entries of the catalog's
// "EmbeddedFiles" name tree and the tree itself, the associated files ("AF") of the catalog,
// the pages and the annotations that stay, and the file-attachment annotations of every
// page (whatever the page range says). The document is flagged for a full save, so no
// file stream survives in an incremental update. False without a document or when the host
// raised ("Operation failed." in the log; what was removed before stays removed).
bool RemoveFileAttachments(CRedactingSettings& settings, CAcrobatDoc& document);

// The name-tree enumeration callback of RemoveFileAttachments (client data: the tree's
// PDNameTree): removes the entry of a string key; a host error is swallowed. Always true.
ASBool RemoveEmbeddedFileProc(CosObj key, CosObj value, void* clientData);

// True when the document holds a valid "EmbeddedFiles" name tree.
bool HasEmbeddedFilesTree(CRedactingSettings& settings, CAcrobatDoc& document);

// Flattens every page's form fields into its content by the document script
// "this.flattenPages(0, last)"; fields without appearances get them from their values first,
// so no visible value is lost. True when the script ran without a host error (and for a
// document without a form).
bool FlattenFormFields(CRedactingSettings& settings, CAcrobatDoc& document);
