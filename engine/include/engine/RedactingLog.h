#pragma once
// The report of one engine operation: its title, start and stop time, nine counters and the
// lines written during the run; and the HTML log file beside the document that every
// operation's report is appended to.
//
// The HTML log holds every text found and the document's information entries, so it is
// created readable by its owner only. The log itself is never encrypted: for an encrypted
// document both are withheld (a note in the header says so and how to have them logged),
// and the report names what was found by page and kind only.
//
// A report is appended only to a file that is one of these logs (its header says so); an
// unrelated file of the log's name is left alone and the report goes to the first free name
// "NAME (2).htm", "NAME (3).htm", ... instead.

#include <cstdint>
#include <ctime>

#include <platform/Containers.h>

class CAcrobatDoc;
class CRedactingSettings;

// What the report's header says of the document.
struct CLogDocumentInfo {
  CString Path;
  int PageCount = 0;
  int PdfMajor = 0;
  int PdfMinor = 0;
  // "Title", "Subject", "Author", "Creator", "Producer" when present.
  CMapStringToString Info;
  // The document's file is encrypted (whether or not it needed a password to open).
  bool Encrypted = false;
};

// What a report shows in place of a text it withholds.
inline constexpr const char* kWithheldText = "(text withheld)";

class CRedactingLog {
 public:
  CRedactingLog();
  ~CRedactingLog();

  // Counters to 0, lines removed, start and stop time now.
  void Reset();
  void ResetCounters();
  void AddLine(const CString& line);
  int GetLineCount() const { return static_cast<int>(m_lines.size()); }
  const CStringArray& GetLines() const { return m_lines; }
  // What the operation could not do ("Page 3: ... could not be redacted"), each reason once,
  // in the order met. Kept whether or not lines are logged, so that whoever ran the
  // operation can say why it failed; Reset empties it.
  void AddFailure(const CString& reason);
  const CStringArray& GetFailures() const { return m_failures; }
  // What the operation did but could not do as asked, which whoever ran it must be told
  // although it succeeded ("an image redacted on page 1 is also drawn on page 2, ..."), each
  // once, in the order met; kept whether or not lines are logged, and emptied by Reset.
  void AddWarning(const CString& text);
  const CStringArray& GetWarnings() const { return m_warnings; }

  // Starts the report of one operation on the document: resets, then writes the header
  // lines (page count, PDF version, information entries, page range and subset, the note
  // on withheld texts for an encrypted document, "START").
  void Begin(const CLogDocumentInfo& document, const CString& title,
             const CRedactingSettings& settings);
  void Begin(const CAcrobatDoc& document, const CString& title, const CRedactingSettings& settings);

  // Stop time now; the span as "HH hour(s) MM minute(s) SS second(s)." and its shorter
  // forms. Returns `out`.
  CString& FormatProcessingTime(CString& out);
  // Formats a span in seconds the way FormatProcessingTime does.
  static CString FormatSpan(std::int64_t seconds);

  // True from Begin on when the document is encrypted and the settings do not ask for its
  // texts (LogTextOfEncryptedDocuments): no text found in it goes into the report.
  bool WithholdsDocumentText() const { return m_withholdText; }
  // A text found in the document as a report line shows it: in double quotes, or
  // kWithheldText when the report withholds the document's texts.
  CString QuotedFoundText(const CString& found) const;

  // Appends the report to the log at `path` (or to the first free or own name beside it,
  // see above), written whole through a temporary file and readable by the owner only.
  // `written` receives the path used. False when it cannot be written.
  bool WriteReport(const CString& path, CString* written = nullptr);
  // What the last WriteReport since Reset did: the file it wrote, or why it could write none
  // (the path it tried, ": " and the system's reason); both empty before any.
  const CString& ReportFile() const { return m_reportFile; }
  const CString& ReportProblem() const { return m_reportProblem; }

  // The document's log path: its path without the last four characters, then ".htm".
  static CString LogPathFor(const CString& documentPath);
  // The log that the document's reports go to when one exists: the first of the log path
  // and its numbered names ("NAME (2).htm", ...) that is one of these logs, as long as no
  // free name comes first. False when the document has none yet (or no path); an unrelated
  // file of the log's name is never taken for its log.
  static bool FindLogFor(const CString& documentPath, CString& logPath);

  CString DocumentPath;
  CString Title;
  std::int64_t StartTime = 0;
  std::int64_t StopTime = 0;
  std::int32_t CharactersRedacted = 0;
  std::int32_t ImagesRedacted = 0;
  std::int32_t PagesProcessed = 0;
  std::int32_t FormFieldsDeleted = 0;
  std::int32_t WordsHighlighted = 0;
  std::int32_t ImagesHighlighted = 0;
  std::int32_t RedactingAreasAdded = 0;
  std::int32_t AnnotationsDeleted = 0;
  std::int32_t AnnotationsAdded = 0;

 private:
  CStringArray m_lines;
  bool m_withholdText = false;
  CStringArray m_failures;
  CStringArray m_warnings;
  CString m_reportFile;
  CString m_reportProblem;
};

// Appends the settings' log to the document's HTML log when SaveLogFile is on; false at once
// when it is off.
bool WriteOperationLog(CRedactingSettings& settings, const CString& documentPath,
                       CString* written = nullptr);
bool WriteOperationLog(CRedactingSettings& settings, const CAcrobatDoc& document);

// The first line every log file starts with, filled with the escaped document path, and the
// heading line that marks a file as one of these logs.
inline constexpr const char* kLogHeaderTitle = "<title>Log File for %s</title><body>";
inline constexpr const char* kLogHeaderHeading =
    "<h2><b>Quillshade<sup><small>TM</small></sup> Plug-in Log File</b></h2>";
