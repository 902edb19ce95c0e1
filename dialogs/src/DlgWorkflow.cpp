/*
 * Walks a person through the PDF documents of an input folder one at a time: open and lock, review
 * the marks, redact, review the results, then move to the output or skip folder. m_step holds the
 * position; OnMainButton does the work of the current step and picks the next one, and UpdateStep
 * redraws the dialog from it. Work on documents goes through m_callbacks, each tested before its
 * call. m_strCurrentFile names the document in hand, and closing the dialog while it is set asks
 * for that document to be restored.
 */
#include <dialogs/DlgWorkflow.h>
#include <dialogs/DlgWorkflowSetup.h>

#include <common/HostErrors.h>
#include <common/WindowRoutines.h>
#include <docmodel/AcrobatDoc.h>
#include <host/HostCalls.h>
#include <platform/Controls.h>
#include <platform/MessageBox.h>
#include <platform/Unicode.h>
#include <platform/Window.h>
#include <resources/DialogTemplates.h>
#include <cstdio>

#include "DialogText.h"

namespace {

constexpr const char* kStartMessage =
    "Each PDF document from the input folder will be presented for the user review and "
    "redacting. Once redacting results are reviewed by the user, document will be moved to the "
    "output folder. Click \u201CSetup\u2026\u201D button to configure the workflow.";
constexpr const char* kReviewMarkupMessage =
    "Please review redacting markup on all pages of the current document. Push \"Perform "
    "Redacting\" button to redact marked content in the current document.";
constexpr const char* kReviewResultsMessage =
    "Please review redacting results on all pages of this document. Make sure that nothing was "
    "missed or did not redact properly. Push \"Done\" button once satisfied with the results. "
    "Document will be moved to the output folder.";
constexpr const char* kContinueMessage =
    "Push \"Next Document\" button to load a next PDF document from the input folder.";
constexpr const char* kCompletedMessage =
    "There are no PDF documents left in the input folder. Processing has been completed. Push "
    "\"Done\" button to close this wizard.";
// A run that ends with documents it could not take says so rather than "completed".
constexpr const char* kStoppedMessage =
    "No further PDF document of the input folder could be locked or opened; the documents "
    "left there were reported. Processing has not been completed. Push \"Done\" button to close "
    "this wizard.";
constexpr const char* kNoRedactingWarning =
    "WARNING: Document access permissions do not allow redacting";
// A refused redaction: the pass's own report says why, page by page.
constexpr const char* kRedactFailedWarning =
    "Redaction failed: the document stays in the input folder. Correct its marks and redact "
    "again, or skip it.";
constexpr const char* kSkipFailedAlert =
    "Can't move document into a \"Skip\" folder. Please verify that input document is not "
    "write-protected.";
constexpr const char* kOutputFailedAlert =
    "Can't move document into the output folder. Please verify that input document is not "
    "write-protected.";
constexpr const char* kCannotUnlockFormat = "Cannot remove lock from input file: %s.";
// Counted in UTF-16 units, without the three dots put in front of a shortened path.
constexpr std::size_t kShortPathLength = 50;

void SetText(HWND dialog, int id, const CString& text) {
  qs::dialogs::SetWindowTextOf(GetDlgItem(dialog, id), text);
}

// Shows the comments panel through the host's menu item, unless it shows already.
void ShowCommentsPanel() {
  // Acquiring the item takes a reference, so it has to be released on the normal path and also
  // when one of the host calls below throws.
  AVMenuItem item = AVMenubarAcquireMenuItemByName(AVAppGetMenubar(), "ShowHideAnnotManager");
  if (item == nullptr) return;
  try {
    if (!AVMenuItemIsMarked(item)) AVMenuItemExecute(item);
  } catch (...) {
    AVMenuItemRelease(item);
    throw;
  }
  AVMenuItemRelease(item);
}

}  // namespace

CString ShortenPathForMessage(const CString& path) {
  // The length is measured in UTF-16 units rather than UTF-8 bytes, so accented paths are not cut
  // sooner than plain ones. The end is kept because it holds the file name: of a path of 60 units
  // the last 50 remain, from index 10 on, with "..." before them.
  const CStringW wide = qs::platform::Utf8ToUtf16(path);
  if (wide.size() <= kShortPathLength) return path;
  return "..." + qs::platform::Utf16ToUtf8(wide.substr(wide.size() - kShortPathLength));
}

CDlgWorkflow::CDlgWorkflow(HWND parent) : CDialog(FindDialogTemplate(IDD_WORKFLOW), parent) {}

CDlgWorkflow::~CDlgWorkflow() {
  // Destroying the window here, while the members still exist, lets OnMessage see WM_DESTROY and
  // give the current document back. The title font goes afterwards, since the title control uses
  // it until then.
  if (m_hWnd != nullptr) DestroyWindow();
  if (m_titleFont != nullptr) DeleteObject(m_titleFont);
}

BOOL CDlgWorkflow::Create() { return CDialog::Create(m_parent); }

BOOL CDlgWorkflow::OnInitDialog() {
  CDialog::OnInitDialog();
  // It first opens beside the document window, not over the page the person reviews; from
  // then on it stays where it is put.
  SetWindowDefaultPlace(m_hWnd, true);
  // Loaded before UpdateStep runs, because the validity of the settings decides whether the main
  // button is enabled.
  m_settings.Load();
  HWND title = GetDlgItem(IDC_WORKFLOW_TITLE);
  // The dialog keeps ownership of the font: WM_SETFONT only lends it to the control, so it must
  // live as long as the window and is deleted in the destructor.
  if (CreateBoldFont(title, m_titleFont, -6, "Tahoma"))
    SendMessageW(title, WM_SETFONT, reinterpret_cast<WPARAM>(m_titleFont), TRUE);
  m_step = kStart;
  UpdateStep();
  return TRUE;
}

void CDlgWorkflow::SetTitleAndMessage(const char* title, const char* message) {
  SetText(m_hWnd, IDC_WORKFLOW_TITLE, title);
  SetText(m_hWnd, IDC_WORKFLOW_MESSAGE, message);
}

// With show false the text is emptied as well as the icon hidden, so a caller can pass the same
// text either way, as OpenNextStep does for the permission warning.
void CDlgWorkflow::ShowWarning(const CString& text, bool show) {
  SetText(m_hWnd, IDC_WARNING_TEXT, show ? text : CString());
  ShowWindow(GetDlgItem(IDC_WARNING_ICON), show ? SW_SHOW : SW_HIDE);
}

// Rebuilds the buttons and texts from m_step alone. The two review steps leave the warning line as
// it is, so that a warning set by OpenNextStep or OnMainButton just before this call stays
// visible; the other steps clear it.
void CDlgWorkflow::UpdateStep() {
  if (m_hWnd == nullptr) return;
  const bool valid = m_settings.IsValid();
  HWND next = GetDlgItem(IDC_WORKFLOW_NEXT);
  HWND skip = GetDlgItem(IDC_SKIP_FILE);
  EnableWindow(next, valid);
  switch (m_step) {
    case kStart:
      SetText(m_hWnd, IDC_WORKFLOW_NEXT, "Start Workflow >>");
      SetTitleAndMessage("Redacting Workflow", kStartMessage);
      EnableWindow(skip, FALSE);
      ShowWarning(CString(), false);
      break;
    case kReviewMarkup:
      SetText(m_hWnd, IDC_WORKFLOW_NEXT, "Perform Redacting >>");
      // Narrows the state set above: a document whose permissions forbid the change can be skipped
      // at this step but not redacted.
      EnableWindow(next, valid && m_bRedactingAllowed);
      SetTitleAndMessage("Review Redacting Markup", kReviewMarkupMessage);
      EnableWindow(skip, TRUE);
      break;
    case kReviewResults:
      SetText(m_hWnd, IDC_WORKFLOW_NEXT, "Done >>");
      SetTitleAndMessage("Review Results", kReviewResultsMessage);
      EnableWindow(skip, TRUE);
      break;
    case kContinue:
      SetText(m_hWnd, IDC_WORKFLOW_NEXT, "Next Document >>");
      SetTitleAndMessage("Continue Processing?", kContinueMessage);
      EnableWindow(skip, FALSE);
      ShowWarning(CString(), false);
      break;
    default:
      SetText(m_hWnd, IDC_WORKFLOW_NEXT, "Done");
      // Set by OpenNextStep when documents were left that could not be taken, so that such a run
      // is not reported as completed.
      if (m_bFilesRemain)
        SetTitleAndMessage("Processing Stopped", kStoppedMessage);
      else
        SetTitleAndMessage("Processing Completed", kCompletedMessage);
      EnableWindow(skip, FALSE);
      ShowWarning(CString(), false);
      break;
  }
}

// Takes the next document from the input folder and prepares it for review. An unset openNext or
// any result but kOpened returns false before the state of the current document is touched.
bool CDlgWorkflow::OpenNextStep() {
  if (!m_callbacks.openNext) return false;
  const WorkflowOpenResult opened =
      m_callbacks.openNext(m_settings.InputFolder, m_settings.SkipFolder);
  // Only kNoneOpened means that documents are still waiting in the folder; UpdateStep picks its
  // closing message by this flag.
  m_bFilesRemain = opened == WorkflowOpenResult::kNoneOpened;
  if (opened != WorkflowOpenResult::kOpened) return false;
  CAcrobatDoc doc(true);
  m_strCurrentFile.clear();
  // Must be reset for each document: a value left from the one before would let FinishStep move
  // this one out unredacted.
  m_bRedacted = false;
  if (doc.HostDoc != nullptr) doc.GetFilePath(m_strCurrentFile);
  if (m_settings.AutoSetTool && m_callbacks.selectTool) m_callbacks.selectTool();
  if (m_settings.AutoShowComments) ShowCommentsPanel();
  // Zero means that the permission is granted. The answer is kept for the whole stay of the
  // document, because UpdateStep and OnSetup both need it to decide on the main button.
  m_bRedactingAllowed = doc.RequestFormPermission(PDPermReqOprModify) == 0;
  ShowWarning(kNoRedactingWarning, !m_bRedactingAllowed);
  if (m_settings.PerformMarkup && m_callbacks.markup && m_bRedactingAllowed)
    return m_callbacks.markup(m_strCurrentFile, m_settings.Dictionary);
  return true;
}

// Redacts the current document and records the outcome in m_bRedacted, which FinishStep requires.
bool CDlgWorkflow::RedactStep() {
  if (!m_callbacks.redact) return false;
  m_bRedacted = m_callbacks.redact(m_strCurrentFile);
  // Marks are removed only after a successful pass. After a failed one they have to stay, since
  // the person is told to correct them and redact again.
  if (m_bRedacted && m_settings.RemoveMarkup && m_callbacks.removeMarkup)
    m_callbacks.removeMarkup(m_strCurrentFile, m_settings.RemoveHighlightAfter,
                             m_settings.RemoveCrossoutAfter, m_settings.RemoveUnderlineAfter,
                             m_settings.RemoveRectangleAfter);
  return m_bRedacted;
}

// Moves the reviewed document to the output folder and then forgets it. If the move fails, the
// path and m_bRedacted are left alone, so that another press of the button can repeat the move
// without redacting again.
bool CDlgWorkflow::FinishStep() {
  // A document whose values may still show never reaches the output folder.
  if (!m_callbacks.moveToOutput || !m_bRedacted) return false;
  if (!m_callbacks.moveToOutput(m_strCurrentFile, m_settings.OutputFolder, m_settings.InputFolder))
    return false;
  m_strCurrentFile.clear();
  m_bRedacted = false;
  return true;
}

// Does the work of the current step and then moves on. With one document in the folder the steps
// run kStart, kReviewMarkup, kReviewResults, kContinue, and the next press finds nothing to open
// and ends in kCompleted.
void CDlgWorkflow::OnMainButton() {
  switch (m_step) {
    case kStart:
    case kContinue:
      m_step = OpenNextStep() ? kReviewMarkup : kCompleted;
      break;
    case kReviewMarkup:
      if (RedactStep()) {
        ShowWarning(CString(), false);
        m_step = kReviewResults;
      } else {
        // m_step is left unchanged, so the button still offers redaction, and the UpdateStep call
        // below does not clear this warning.
        ShowWarning(kRedactFailedWarning, true);
      }
      break;
    case kReviewResults:
      // A document that could not be moved stays in this step, locked, for another try,
      // "Skip This File" or Cancel: the next document is not taken before.
      if (FinishStep()) {
        m_step = kContinue;
      } else {
        AVAlertNote(kOutputFailedAlert);
      }
      break;
    default:
      // Closes the wizard and puts the step back, so that it starts from the beginning when shown
      // again. UpdateStep returns at once if the window is already gone.
      EndDialog(IDOK);
      m_step = kStart;
      break;
  }
  UpdateStep();
}

// Sets the current document aside and goes to kContinue, from either review step; in the other
// steps the button is disabled.
void CDlgWorkflow::OnSkipFile() {
  if (m_callbacks.moveToSkip &&
      !m_callbacks.moveToSkip(m_strCurrentFile, m_settings.SkipFolder, m_settings.InputFolder)) {
    // As with the output folder: the document stays in the workflow, in its step.
    AVAlertNote(kSkipFailedAlert);
    return;
  }
  // The path is dropped only when the file was really moved. Without the callback it stays set, so
  // closing the wizard at this point still tries to restore the document.
  if (m_callbacks.moveToSkip) m_strCurrentFile.clear();
  m_step = kContinue;
  UpdateStep();
}

void CDlgWorkflow::OnSetup() {
  CDlgWorkflowSetup setup(nullptr);
  // The setup dialog edits a copy, which is taken over and saved only on OK; cancelling leaves the
  // settings of the running workflow untouched.
  setup.m_settings = m_settings;
  if (setup.DoModal() == IDOK) {
    m_settings = setup.m_settings;
    m_settings.Save();
  }
  // New settings can change the validity, so the main button is set again by the same rule as in
  // UpdateStep, including the permission condition during markup review.
  if (m_step == kReviewMarkup)
    EnableWindow(GetDlgItem(IDC_WORKFLOW_NEXT), m_settings.IsValid() && m_bRedactingAllowed);
  else
    EnableWindow(GetDlgItem(IDC_WORKFLOW_NEXT), m_settings.IsValid());
}

// Gives the current document back through the restore callback. True also covers the case of
// nothing to restore. The path is cleared on success, so the WM_DESTROY that follows a cancel does
// not restore twice; after a failure it stays for the message and a later try.
bool CDlgWorkflow::RestoreCurrentFile() {
  if (!m_callbacks.restore || m_strCurrentFile.empty()) return true;
  if (!m_callbacks.restore(m_strCurrentFile)) return false;
  m_strCurrentFile.clear();
  return true;
}

void CDlgWorkflow::OnCancel() {
  m_step = kStart;
  UpdateStep();
  EndDialog(IDCANCEL);
  if (!RestoreCurrentFile()) {
    char text[512];
    // The buffer is ample: at most 50 UTF-16 units take up to 150 bytes in UTF-8, plus three dots
    // and the short fixed text.
    std::snprintf(text, sizeof text, kCannotUnlockFormat,
                  ShortenPathForMessage(m_strCurrentFile).c_str());
    MessageBoxA(m_hWnd, text, nullptr, MB_OK);
  }
}

BOOL CDlgWorkflow::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (id) {
      case IDC_WORKFLOW_NEXT:
        OnMainButton();
        return TRUE;
      case IDC_SKIP_FILE:
        OnSkipFile();
        return TRUE;
      case IDC_WORKFLOW_SETUP:
        OnSetup();
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CDlgWorkflow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Catches the ways of closing that do not pass through OnCancel, such as the destructor. After a
  // successful cancel the path is empty and this does nothing.
  if (message == WM_DESTROY) {
    try {
      RestoreCurrentFile();
    } catch (const HostError& error) {
      // The window goes all the same; the lock stays for the user to undo.
      RethrowIfFatal(error);
    }
  }
  return CDialog::OnMessage(message, wParam, lParam, result);
}
