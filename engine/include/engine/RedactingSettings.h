#pragma once
// Every option of the markup and redaction passes, with the working state of one run (the
// operation log, the progress monitor of a batch command, the areas gathered for direct
// redacting, the dictionary in use). The stored form is a host cabinet with one key per
// stored field: the last-used settings, preference files and batch parameters.
//
// Scripts: the record carries a host script to run before and one to run after redacting.
// Settings files travel, so a script that arrives in a cabinet is not armed by loading it:
// only a load the caller trusts (the user's own last-used settings) or the user's own edit
// arms it, and the pass asks ScriptToRun, which reports each script it hands out in the log.

#include <cstdint>
#include <vector>

#include <host/HostCalls.h>
#include <host/HostError.h>
#include <host/Progress.h>
#include <platform/Strings.h>

#include <docmodel/ColorValue.h>
#include <docmodel/WatermarkSettings.h>
#include <engine/PatternMatchingSettings.h>
#include <engine/RedactingDictionary.h>
#include <engine/RedactingLog.h>

// One area gathered for direct redacting: the rectangle on its page and its exemption code.
struct CDirectRedactingArea {
  int Page = 0;
  ASFixedRect Rect{};
  CStringW Code;
  bool DescribesFigure = false;  // see CRedactingArea::DescribesFigure
};

class CRedactingArea;
class CRectGrid;
class CMarkRefusalScope;
struct CRedactedImageCopy;

class CRedactingSettings {
 public:
  CRedactingSettings();
  ~CRedactingSettings();
  CRedactingSettings(const CRedactingSettings&) = delete;
  CRedactingSettings& operator=(const CRedactingSettings&) = delete;

  void SetDefaults();
  void SetDefaultColors();

  bool SaveToCab(ASCab cabinet) const;
  // Reads every stored key, a missing one with its "missing" default. A script that the
  // cabinet switches on is armed only when `trustScripts` says the cabinet is the user's own.
  bool LoadFromCab(ASConstCab cabinet, bool trustScripts = false);
  bool SaveToCabGroup(const char* group, ASCab parent) const;
  bool LoadFromCabGroup(const char* group, ASConstCab parent, bool trustScripts = false);

  // The user's own choice of scripts (the preferences sheet): arms them.
  void SetScripts(bool before, const CStringW& scriptBefore, bool after,
                  const CStringW& scriptAfter);
  bool AreScriptsArmed() const { return m_scriptsArmed; }
  // Where settings whose scripts are not armed came from, as the reason a script they switch
  // on is not run names it ("settings loaded from a file" unless told otherwise).
  void SetUnarmedScriptsSource(const CString& source) { m_unarmedScriptsSource = source; }
  // The script to run before (or after) redacting: true when it is switched on, armed and
  // not empty; the log then gets a line naming it. A script that is switched on but came
  // from an untrusted cabinet is not handed out, and the log says so.
  bool ScriptToRun(bool before, CStringW& script);

  void LogLine(const CString& text);
  // Logs `lead` followed by a text found in the document in double quotes, or by a note
  // that it is withheld when the log withholds the document's texts (CRedactingLog).
  void LogFoundText(const CString& lead, const CString& found);
  // A line that says what the operation could not do: logged as LogLine does, and kept among
  // the log's failures whether or not lines are logged.
  void LogFailure(const CString& text);
  // A warning (CRedactingLog::AddWarning) kept whether or not lines are logged, and logged
  // as "Warning: " with the warning and `detail` after it.
  void LogWarning(const CString& warning, const CString& detail = CString());
  // The failure of the page (0-based) that stopped a pass: "Page N: `what`: " and the host's
  // reason; a cancel is logged as itself.
  void LogPageFailure(long long page, const CString& what, const HostError& error);
  void SetProgressMonitor(ASProgressMonitor monitor, void* clientData);
  ASProgressMonitor GetProgressMonitor() const { return ProgressMonitor; }
  // True for a highlight, strike-out, underline or square whose kind is switched on.
  bool IsSelectedRedactingAnnot(PDAnnot annot) const;
  // The overlap rule: true when `box` (normalised, page space) is covered. With a page box,
  // a box that doesn't touch it counts as covered (content outside the crop box is hidden
  // in every viewer, so it goes) and no area is counted; without one (annotations) only the
  // areas decide. Otherwise the first area hit by OverlapMethod's rule is the answer; areas
  // without a code are passed over when codes are required. Without `hitArea` the hit area
  // gains a use at once; with it nothing is counted and `*hitArea` is the index of the area
  // hit (-1 for the page-box rule or no hit), so the caller counts the use once its change
  // has succeeded.
  bool IsUnderRedactingArea(const ASFixedRect* pageBox, const ASFixedRect& box,
                            std::vector<CRedactingArea>& areas, int* hitArea = nullptr) const;
  // The same, with the grid of the areas' rectangles (CRectGrid::OfAreas) to find the areas
  // the box may meet instead of trying each; a grid of another number of rectangles, or
  // none, is not used.
  bool IsUnderRedactingArea(const ASFixedRect* pageBox, const ASFixedRect& box,
                            std::vector<CRedactingArea>& areas, const CRectGrid* grid,
                            int* hitArea) const;
  // Loads the dictionary named DictionaryToUse from the dictionary file into Dictionary.
  bool LoadDictionaryToUse(const CString& dictionaryFile);
  // The same; when it cannot, `problem` says why, naming the setting or the dictionary and
  // the file: no dictionary chosen, a file that cannot be read, no dictionary of that name
  // (with the names there are), or a dictionary that cannot be read.
  bool LoadDictionaryToUse(const CString& dictionaryFile, CString& problem);

  // ---- Redaction marks (RedactingMarks.cpp) ----
  // AnnotationType against the four mark styles, ignoring letter case; the setters write
  // the subtype names exactly.
  bool IsAnnotTypeHighlight() const;
  bool IsAnnotTypeStrikeOut() const;
  bool IsAnnotTypeUnderline() const;
  bool IsAnnotTypeSquare() const;
  void SetAnnotTypeHighlight();
  void SetAnnotTypeStrikeOut();
  void SetAnnotTypeUnderline();
  void SetAnnotTypeSquare();
  // One mark over the rectangle (page space) with the code as its contents; or, while the
  // pattern pass redacts directly, one area for the page instead of a mark. With
  // DoNotAllowOverlappingAnnotations a rectangle that lies wholly inside an area the
  // redaction pass would build from an existing mark is refused (false). A mark counts
  // two annotations in the log. Host errors raise to the caller. A mark that
  // `describesFigure` marks the words that describe a figure, not the figure: it carries
  // kFigureDescriptionMarkKey (an area: DescribesFigure).
  bool AddMarkupAnnot(PDPage page, ASAtom subtype, const CStringW& code, const ASFixedRect& rect,
                      bool describesFigure = false);
  // The same rectangle on the start page, or with `toLastPage` on every page from it to the
  // last; the result of the last page handled, false when none was.
  bool AddMarkupToPages(PDDoc doc, int startPage, ASAtom subtype, const CStringW& code,
                        const ASFixedRect& rect, bool toLastPage);

  bool CreateNewDocument;
  int StartPage;
  int LastPage;
  int PageSubset;
  int PageSelection;
  int SortOrder;
  bool DeleteMetadata;
  bool DeleteAnnotations;
  bool DoNotAllowRedactingWithoutExemptionCode;
  CString AnnotationType;
  CString Author;
  CString AnnotationSubject;
  CString AnnotationNote;
  CColorValue Color;
  int BorderWidth;
  bool DoNotAllowOverlappingAnnotations;
  bool RemoveAnnotsFormFields;
  bool RemoveAnnotsFreeText;
  bool RemoveAnnotsMultimedia;
  bool RemoveHighlight;
  bool RemoveCrossout;
  bool RemoveUnderline;
  bool RemoveRectangle;
  CString DictionaryToUse;
  CRedactingLog Log;
  bool SaveLogFile;
  // The log of an encrypted document names what was found by page and kind but leaves out
  // the texts themselves and the document's information entries, unless this is on.
  bool LogTextOfEncryptedDocuments;
  bool SummarizeAnnotations;
  bool MatchCase;
  bool MatchWholeWords;
  bool CountLineEnds;
  // The character drawn in place of each redacted one (a Unicode code point); a blank or
  // 0 removes the characters. Stored as the UTF-8 text of the one character.
  char32_t RedactingChar;
  int ImageFill;
  bool RedactFormFields;
  int OverlapMethod;
  bool AddExemptionBoxes;
  CColorValue StrokeBoxesColor;
  CColorValue FillBoxesColor;
  bool StrokeBoxes;
  bool FillBoxes;
  CPatternMatchingSettings PatternMatchingSettings;
  bool PerformDirectRedacting;
  bool ModifyAnnots;
  ASFixedRect ExpandRedactingAnnots;
  ASFixedPoint OffsetRedactingAnnots;
  bool RedactHighlight;
  bool RedactCrossout;
  bool RedactUnderline;
  bool RedactRectangle;
  bool ExecuteScriptAfter;
  bool ExecuteScriptBefore;
  CStringW ScriptAfter;
  CStringW ScriptBefore;
  bool UseExcludeWords;
  CStringW ExcludeWords;
  ASFixedRect Tolerances;
  CString ExportToTextFilename;
  int PDF2ImageDPI;
  CWatermarkSettings WatermarkText;
  ASFixedPoint CodePos;  // h is x, v is y
  void* ProgressClientData;
  ASProgressMonitor ProgressMonitor;
  int DirectRedactingActive;
  std::vector<CDirectRedactingArea> DirectRedactingAreas;
  // The record of the pages' areas that refuses overlapping marks while a markup pass runs
  // (CMarkRefusalScope sets it); none: each refusal reads the page's annotations.
  CMarkRefusalScope* MarkRefusal = nullptr;
  // Where the redaction of a document records the image XObjects it replaced by copies with
  // redacted samples (RedactDocument sets it while it runs); none: nothing is recorded.
  std::vector<CRedactedImageCopy>* RedactedImages = nullptr;
  CRedactingDictionary Dictionary;

  // True when the box (normalised) is hit by the area under OverlapMethod's rule; an area
  // without a code never is when codes are required.
  bool HitsArea(const ASFixedRect& box, const CRedactingArea& area) const;

 private:
  bool m_scriptsArmed = true;
  CString m_unarmedScriptsSource = "settings loaded from a file";
};

// The current user's name, as the record's Author.
CString CurrentUserName();
