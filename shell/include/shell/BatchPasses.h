#pragma once
// The document passes that the batch commands run, one function per pass. Each answers
// true when the pass completed and false when it failed (having reported why); a host error
// may escape. What the pass did is added to the counts for the run's summary.

#include <engine/RedactingSettings.h>
#include <platform/Strings.h>

class CAcrobatDoc;

struct CBatchPassCounts {
  int MarksAdded = 0;  // marks, one each (not the log's two annotations per mark)
  int CharactersRedacted = 0;
  int ImagesRedacted = 0;
  int AnnotationsRedacted = 0;
  CString LogFile;        // the HTML log the pass wrote to (empty: none)
  CString LogProblem;     // why the pass could not write its log (empty: it wrote it, or none)
  CStringArray Warnings;  // what the passes must tell although they succeeded, each once
};

bool BatchRedactDocument(CRedactingSettings& settings, CAcrobatDoc& doc, CBatchPassCounts& counts);
bool BatchMarkupDictionaryWords(CRedactingSettings& settings, CAcrobatDoc& doc, bool text,
                                bool images, CBatchPassCounts& counts);
bool BatchMarkupAllText(CRedactingSettings& settings, CAcrobatDoc& doc, CBatchPassCounts& counts);
bool BatchMarkupTextPatterns(CRedactingSettings& settings, CAcrobatDoc& doc,
                             CBatchPassCounts& counts);
bool BatchRemoveAnnotations(CRedactingSettings& settings, CAcrobatDoc& doc,
                            CBatchPassCounts& counts);
bool BatchRemoveFileAttachments(CRedactingSettings& settings, CAcrobatDoc& doc,
                                CBatchPassCounts& counts);
bool BatchConvertContentToImage(CRedactingSettings& settings, CAcrobatDoc& doc,
                                CBatchPassCounts& counts);
// Reads the template's header; false when the file is not a readable markup template, with
// `problem` saying why and naming the file.
bool BatchReadMarkupTemplateInfo(const CString& templatePath, CString& problem);
// Marks up the areas of the template.
bool BatchApplyMarkupTemplate(CRedactingSettings& settings, CAcrobatDoc& doc,
                              const CString& templatePath, CBatchPassCounts& counts);
