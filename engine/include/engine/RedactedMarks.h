#pragma once
// What the redaction of a document removed under its marks, and whose marks they were: read
// page by page before the page is redacted, kept for the marks that redacted something, and
// reported when the pass is over.
//
// - The text under each mark is read as the searches read it (the word finder's words in the
//   settings' order, CRedactingDictionary's page text): the characters whose boxes the
//   overlap rule gives to one of the mark's areas, in reading order, a stretch broken where a
//   character the mark does not cover comes between. Each stretch is a removed text, looked
//   up in the document's other texts afterwards (ReportRemovedTextCopies).
// - A mark this process did not make (IsAnnotMadeHere) is a mark taken from the file: the
//   log counts it (MarksTakenFromFile) and names its page and kind, and the switch that
//   keeps annotations of that kind from redacting.

#include <vector>

#include <docmodel/AcrobatDoc.h>
#include <docmodel/AcrobatPage.h>
#include <engine/RedactingArea.h>
#include <engine/RedactingSettings.h>
#include <engine/SecondReader.h>
#include <engine/TextCopyFinder.h>

class CRedactedMarks {
 public:
  CRedactedMarks(CRedactingSettings& settings, CAcrobatDoc& document);
  ~CRedactedMarks();
  CRedactedMarks(const CRedactedMarks&) = delete;
  CRedactedMarks& operator=(const CRedactedMarks&) = delete;

  // Before the page is redacted: the marks its areas came from (an area with a mark index
  // starts a mark; those after it without one belong to it), where each came from, and the
  // text under each, from `reading` (the redaction check's reading of this page,
  // SecondReader.h). A page the check could not read is remembered, and reported.
  void Read(CAcrobatPage& page, const std::vector<CRedactingArea>& areas,
            const CPageReading& reading);
  // After the page was redacted with the same areas: keeps what the marks that redacted
  // something (one of their areas gained a use) covered, and counts those from the file.
  void Keep(const std::vector<CRedactingArea>& areas);
  // When the pass is done with the document: logs the marks taken from the file, then looks
  // the removed texts up in the document's other texts and warns of each place that still
  // holds one. A host error there is a warning too: the pass does not answer clean when
  // they could not be looked up.
  void Report();

  const CTextCopyFinder& RemovedTexts() const { return m_removed; }

 private:
  struct Mark {
    size_t FirstArea = 0;
    size_t AreaCount = 0;
    bool FromFile = false;
    CString Subtype;
    int AnnotIndex = -1;
    std::vector<CStringW> Texts;
  };
  // Each mark's stretches of the page text (Mark::Texts), from the area of each unit.
  void TakeStretches(const CStringW& text, const std::vector<int>& areaOfUnit,
                     const std::vector<bool>& inserted, const std::vector<size_t>& markOfArea);

  CRedactingSettings& m_settings;
  CAcrobatDoc& m_document;
  int m_page = -1;            // the page read last, 0-based
  std::vector<Mark> m_marks;  // its marks
  CTextCopyFinder m_removed;
  std::vector<CString> m_fromFile;  // a line for each mark taken from the file
  std::vector<int> m_unreadPages;   // pages whose words could not be read, 0-based
};
