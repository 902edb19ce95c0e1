// Removing annotations and embedded files, and flattening form fields.
#include <engine/DocumentCleanup.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <common/HostErrors.h>
#include <common/HostValues.h>
#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <engine/AnnotRedaction.h>
#include <engine/MarkupPageRange.h>
#include <engine/RedactingLog.h>
#include <engine/RedactingSettings.h>
#include <host/HostError.h>

#include "RedactionCleanup.h"

namespace {

// Whether the removal switches keep the annotation (the first matching kind decides).
bool KeptBySwitches(const CRedactingSettings& settings, PDAnnot annot) {
  if (!PDAnnotIsValid(annot)) return false;
  const ASAtom subtype = PDAnnotGetSubtype(annot);
  if (subtype == Atom("Highlight")) return !settings.RemoveHighlight;
  if (subtype == Atom("StrikeOut")) return !settings.RemoveCrossout;
  if (subtype == Atom("Underline")) return !settings.RemoveUnderline;
  if (subtype == Atom("Square")) return !settings.RemoveRectangle;
  if (subtype == Atom("FreeText")) return !settings.RemoveAnnotsFreeText;
  if (subtype == Atom("Widget")) return !settings.RemoveAnnotsFormFields;
  if (subtype == Atom("Movie") || subtype == Atom("Sound") || subtype == Atom("Screen"))
    return !settings.RemoveAnnotsMultimedia;
  return false;
}

bool IsFileAttachmentDict(CosObj dict) {
  if (CosObjGetType(dict) != CosDict) return false;
  const CosObj subtype = CosDictGet(dict, Atom("Subtype"));
  return CosObjGetType(subtype) == CosName && CosNameValue(subtype) == Atom("FileAttachment");
}

// A file-attachment annotation, or the pop-up of one: the pop-up's "Parent" would keep the
// removed annotation, and its file, in the saved file.
bool CarriesAttachment(PDAnnot annot) {
  if (!PDAnnotIsValid(annot)) return false;
  const CosObj dict = PDAnnotGetCosObj(annot);
  if (IsFileAttachmentDict(dict)) return true;
  return PDAnnotGetSubtype(annot) == Atom("Popup") &&
         IsFileAttachmentDict(CosDictGet(dict, Atom("Parent")));
}

void RemoveKeyIfKnown(CosObj dict, const char* key) {
  if (CosObjGetType(dict) == CosDict && CosDictKnown(dict, Atom(key)))
    CosDictRemove(dict, Atom(key));
}

}  // namespace

bool RemoveAnnotations(CRedactingSettings& settings, CAcrobatDoc& document) {
  if (document.HostDoc == nullptr) return false;
  settings.Log.Begin(document, "REMOVING ANNOTATIONS", settings);
  CMarkupPageRange range;
  if (!range.Begin(settings, document.HostDoc)) return false;
  const auto finish = [&] {
    range.EndProgress();
    WriteOperationLog(settings, document);
  };
  return RunGuardedPass(
      [&] {
        range.BeginProgress(settings, "Removing annotations...");
        const std::map<ObjectId, CosObj> before = PageAnnotations(document);
        for (int i = range.First; i <= range.Last; ++i) {
          if (i % 10 == 0) range.ShowProgress(i, "Removing annotations");
          if (!range.Includes(i)) continue;
          CAcrobatPage page;
          const int count = document.AcquirePage(page, i) ? page.GetAnnotCount() : 0;
          int removed = 0;
          for (int k = count - 1; k >= 0; --k) {
            try {
              const PDAnnot annot = page.GetAnnot(k);
              if (KeptBySwitches(settings, annot)) continue;
              // A widget leaves its field; a field left without widgets leaves the field
              // tree with its value, as when a redaction removes it.
              if (PDAnnotIsValid(annot) && PDAnnotGetSubtype(annot) == Atom("Widget"))
                RemoveWidgetFromFieldTree(page.GetCosDoc(), PDAnnotGetCosObj(annot));
              if (page.RemoveAnnot(k)) ++removed;
            } catch (const HostError& e) {
              RethrowIfFatal(e);  // one annotation that can't go leaves the others to do
            }
          }
          if (count > 0) {
            char line[96];
            std::snprintf(line, sizeof line, "Page %d, Annotations removed: %d", i + 1, removed);
            settings.LogLine(line);
            settings.Log.AnnotationsDeleted += removed;
          }
          ++settings.Log.PagesProcessed;
        }
        // What named the removed annotations (the structure tree, /AcroForm, /AF) lets go of
        // them, so that none of them, nor a field's value, is written.
        ForgetRemovedAnnotations(document, before);
      },
      finish);
}

ASBool RemoveEmbeddedFileProc(CosObj key, CosObj /*value*/, void* clientData) {
  try {
    if (clientData == nullptr || CosObjGetType(key) != CosString) return true;
    const PDNameTree tree = *static_cast<PDNameTree*>(clientData);
    ASTArraySize length = 0;
    const char* bytes = CosStringValue(key, &length);
    const std::string copy(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0);
    PDNameTreeRemove(tree, copy.data(), static_cast<ASInt32>(copy.size()));
    PDNameTreeNotifyNameRemoved(tree, key);
  } catch (const HostError& e) {
    RethrowIfFatal(e);
  }
  return true;
}

bool HasEmbeddedFilesTree(CRedactingSettings& /*settings*/, CAcrobatDoc& document) {
  if (document.HostDoc == nullptr) return false;
  try {
    return PDNameTreeIsValid(PDDocGetNameTree(document.HostDoc, Atom("EmbeddedFiles")));
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    return false;
  }
}

bool RemoveFileAttachments(CRedactingSettings& settings, CAcrobatDoc& document) {
  if (document.HostDoc == nullptr) return false;
  settings.Log.Begin(document, "REMOVING FILE ATTACHMENTS", settings);
  try {
    PDNameTree tree = PDDocGetNameTree(document.HostDoc, Atom("EmbeddedFiles"));
    if (PDNameTreeIsValid(tree)) {
      PDNameTreeEnum(tree, RemoveEmbeddedFileProc, &tree);
      PDDocRemoveNameTree(document.HostDoc, Atom("EmbeddedFiles"));
    }
    // Associated files hang off the catalog, the pages and any annotation; a file stream
    // any of them still names would be written with the document.
    RemoveKeyIfKnown(document.GetCatalog(), "AF");
    const int pages = document.GetPageCount();
    for (int i = 0; i < pages; ++i) {
      CAcrobatPage page;
      if (!document.AcquirePage(page, i)) continue;
      RemoveKeyIfKnown(PDPageGetCosObj(page.HostPage), "AF");
      std::vector<int> doomed;
      for (int k = 0; k < page.GetAnnotCount(); ++k)
        if (CarriesAttachment(page.GetAnnot(k))) doomed.push_back(k);
      for (auto k = doomed.rbegin(); k != doomed.rend(); ++k) page.RemoveAnnot(*k);
      for (int k = 0; k < page.GetAnnotCount(); ++k) {
        const PDAnnot annot = page.GetAnnot(k);
        if (PDAnnotIsValid(annot)) RemoveKeyIfKnown(PDAnnotGetCosObj(annot), "AF");
      }
    }
    PDDocSetFlags(document.HostDoc, PDDocNeedsSave | PDDocRequiresFullSave);
    settings.LogLine("Operation completed successfully.");
    WriteOperationLog(settings, document);
    return true;
  } catch (const HostError& e) {
    RethrowIfFatal(e);
    settings.LogLine("Operation failed.");
    WriteOperationLog(settings, document);
    return false;
  }
}

bool FlattenFormFields(CRedactingSettings& /*settings*/, CAcrobatDoc& document) {
  return document.FlattenAllPagesByScript();
}
