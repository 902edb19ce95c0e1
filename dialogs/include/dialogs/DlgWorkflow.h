#pragma once
// The "Review and Redact" wizard: a modeless window beside the document that takes the PDF
// documents of the input folder one at a time through mark-up, review and redaction, and
// moves each finished document into the output folder (or the "Skip" folder). Its one main
// button advances the current document from step to step. The document work is done by the
// step callbacks the shell gives it; a missing callback is passed over.
//
// Steps: 0 start, 1 review markup, 2 review results, 4 continue, 5 completed (3 is not
// used). A redaction that fails (refused on a page, or stopped) keeps the document in step 1
// with a warning that says so: only a document whose redaction succeeded can be moved to the
// output folder; it can be redacted again or skipped. A move that fails keeps the step, and the
// document stays locked (its lock name in the input folder) until it is moved or the wizard is
// cancelled; the run ends in step 5 telling whether PDF documents remain in the input folder.
// The window leaves the document window usable while it waits (it is modeless): the person
// reviews, marks and unmarks there, and each step works on the marks present when its button
// is pressed. The steps work on the workflow's own document (its locked file), whichever
// document the person looks at meanwhile; documents the person has open stay open.

#include <functional>

#include <dialogs/WorkflowSettings.h>
#include <platform/AfxDialog.h>
#include <platform/Gdi.h>

// What opening the next document of the input folder came to.
enum class WorkflowOpenResult {
  kOpened,      // a document is locked and open in the host
  kNoneLeft,    // the input folder holds no PDF document any more
  kNoneOpened,  // none could be locked or opened, and PDF documents remain
};

// The steps after opening name the workflow's document by its lock path (the current file).
struct WorkflowCallbacks {
  // Locks and opens the next document as the active one (a document that fails to open goes
  // to the skip folder, or back to its name).
  std::function<WorkflowOpenResult(const CString& inputFolder, const CString& skipFolder)> openNext;
  std::function<bool(const CString& lockPath)> redact;
  // Saves (when changed), closes and moves the document into the folder, under its path
  // relative to the input folder; on failure the document is locked and open again.
  using Move = std::function<bool(const CString& lockPath, const CString& folder,
                                  const CString& inputFolder)>;
  Move moveToOutput;
  Move moveToSkip;
  std::function<bool(const CString& lockPath, const CString& dictionary)> markup;
  std::function<bool(const CString& lockPath, bool highlight, bool crossout, bool underline,
                     bool rectangle)>
      removeMarkup;
  // Closes the document of the lock path without saving and renames the file back.
  std::function<bool(const CString& lockPath)> restore;
  // Makes the area-drawing tool the active one.
  std::function<void()> selectTool;
};

class CDlgWorkflow : public CDialog {
 public:
  explicit CDlgWorkflow(HWND parent = nullptr);
  ~CDlgWorkflow() override;

  // Makes the modeless window under the parent given at construction (hidden until shown).
  BOOL Create();

  enum Step { kStart = 0, kReviewMarkup = 1, kReviewResults = 2, kContinue = 4, kCompleted = 5 };

  WorkflowCallbacks m_callbacks;
  WorkflowSettings m_settings;

  int GetStep() const { return m_step; }
  // The locked path of the document in the workflow; empty when none.
  const CString& GetCurrentFile() const { return m_strCurrentFile; }
  bool IsRedactingAllowed() const { return m_bRedactingAllowed; }

  // Shows the step's texts and button states.
  void UpdateStep();
  void ShowWarning(const CString& text, bool show);

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void OnMainButton();
  void OnSkipFile();
  void OnSetup();
  bool OpenNextStep();
  // True when the redaction succeeded.
  bool RedactStep();
  bool FinishStep();
  void SetTitleAndMessage(const char* title, const char* message);
  // Undoes the current document's lock; false (the file kept) when that failed.
  bool RestoreCurrentFile();

  int m_step = kStart;
  CString m_strCurrentFile;
  bool m_bRedactingAllowed = true;
  // The current document's redaction succeeded: only then can it go to the output folder.
  bool m_bRedacted = false;
  // Step 5 says so when the last opening left PDF documents in the input folder.
  bool m_bFilesRemain = false;
  HFONT m_titleFont = nullptr;
};

// The path as a message shows it: at most 50 characters, a longer one as "..." and its
// last 50.
CString ShortenPathForMessage(const CString& path);
