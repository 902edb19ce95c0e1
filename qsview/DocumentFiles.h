#pragma once
// What qsview's File menu needs besides the window: the name proposed for a redacted copy,
// the list of recently opened files, and asking the person for a file to open or save and for
// a document's password.
#include <string>
#include <vector>

#include <platform/GtkModule.h>
#include <platform/Window.h>

namespace qs::view {

// "IN (redacted).pdf" in the folder of `input` ("IN.pdf"); a name without ".pdf" keeps its
// whole name before " (redacted).pdf".
std::string RedactedCopyName(const std::string& input);

// The files opened last, newest first, kept in one file (a path a line) that is read when the
// list is made and written whole (beside it, then renamed over it) after each change. A file
// that cannot be read gives an empty list; one that cannot be written keeps the list in
// memory only.
class RecentFiles {
 public:
  static constexpr std::size_t kMost = 6;
  // The list of the user's config folder (Quillshade/qsview-recent.txt).
  static std::string DefaultStore();
  explicit RecentFiles(std::string store);
  const std::vector<std::string>& Paths() const { return paths_; }
  // Puts the file (made absolute) first; false when the list could not be written.
  bool Add(const std::string& path);
  // Takes the file out of the list (it could not be opened); false when not written.
  bool Remove(const std::string& path);

 private:
  bool Write() const;
  std::string store_;
  std::vector<std::string> paths_;
};

// Asks for a PDF file to open through the platform's open dialog (a script's answer, or the
// person's chooser), starting in `folder` (may be empty); empty when cancelled.
std::string ChooseFileToOpen(HWND owner, const std::string& folder);
// Asks where to save, proposing `proposed` (a path: its folder and name); empty when cancelled.
std::string ChooseFileToSave(HWND owner, const std::string& proposed);

// Asks the person at the screen for the password of `path` (`wrong`: the last one given was
// not right); false when they cancelled or nothing could be asked.
bool AskDocumentPassword(const qs::platform::GtkViewTable* gtk, HWND owner, const std::string& path,
                         bool wrong, std::string& password);

}  // namespace qs::view
