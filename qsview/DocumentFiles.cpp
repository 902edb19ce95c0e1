/*
 * Works out the default name for a redacted copy, keeps a short list of recent paths in a text
 * file, and puts the open, save and password questions to the person. The list is read once, in
 * the constructor; after that memory leads, and each change rewrites the whole file through
 * Write(). A false from Add() can therefore come with a list that did change in memory. Both file
 * choosers go through one helper that fills in the common dialog request, while the password
 * prompt goes through the GTK module's table.
 */
#include "DocumentFiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <platform/CommonDialogs.h>
#include <platform/Unicode.h>
#include <platform/UserFolders.h>

namespace qs::view {

namespace fs = std::filesystem;

std::string RedactedCopyName(const std::string& input) {
  const fs::path path(input);
  std::string stem = path.filename().string();
  // The suffix is cut only when something precedes it: "/a/Plan.PDF" gives "/a/Plan
  // (redacted).pdf", but a file named just ".pdf" gives ".pdf (redacted).pdf".
  if (stem.size() > 4) {
    std::string extension = stem.substr(stem.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".pdf") stem.resize(stem.size() - 4);
  }
  if (stem.empty()) stem = "Untitled";
  return (path.parent_path() / (stem + " (redacted).pdf")).string();
}

std::string RecentFiles::DefaultStore() {
  const CString config = qs::platform::UserConfigFolder();
  if (config.empty()) return {};
  return (fs::path(config) / "Quillshade" / "qsview-recent.txt").string();
}

RecentFiles::RecentFiles(std::string store) : store_(std::move(store)) {
  if (store_.empty()) return;
  std::ifstream in(store_, std::ios::binary);
  std::string line;
  // Skipped lines (relative, empty or repeated) do not count towards kMost, so later good lines
  // can still fill the list.
  while (paths_.size() < kMost && std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '/' &&
        std::find(paths_.begin(), paths_.end(), line) == paths_.end())
      paths_.push_back(line);
  }
}

bool RecentFiles::Add(const std::string& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  // Normalising works on the text alone: "/a/../b.pdf" becomes "/b.pdf", but a symlink and its
  // target stay two entries.
  const std::string full = error ? path : absolute.lexically_normal().string();
  // The store holds one path a line, so a newline would come back as two broken entries; the list
  // is left as it was.
  if (full.find('\n') != std::string::npos) return false;
  paths_.erase(std::remove(paths_.begin(), paths_.end(), full), paths_.end());
  paths_.insert(paths_.begin(), full);
  if (paths_.size() > kMost) paths_.resize(kMost);
  return Write();
}

// Compares the exact text, so pass a path as Paths() gives it. An absent path needs no write and
// counts as success.
bool RecentFiles::Remove(const std::string& path) {
  const auto end = std::remove(paths_.begin(), paths_.end(), path);
  if (end == paths_.end()) return true;
  paths_.erase(end, paths_.end());
  return Write();
}

// The whole list beside the store, then renamed over it.
bool RecentFiles::Write() const {
  if (store_.empty()) return false;
  std::error_code error;
  fs::create_directories(fs::path(store_).parent_path(), error);
  const std::string temporary = store_ + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    for (const std::string& path : paths_) out << path << '\n';
    out.flush();
    // A folder that could not be created also shows up here, as a stream that failed to open.
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  // The block above has closed the stream, so the complete file takes the old one's place in a
  // single step.
  if (std::rename(temporary.c_str(), store_.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

namespace {

// Runs the platform's open or save dialog; the path chosen, or empty.
std::string ChooseFile(HWND owner, bool open, const std::string& proposed,
                       const std::string& folder) {
  static const char16_t kFilter[] = u"PDF Files (*.pdf)\0*.pdf\0All Files (*.*)\0*.*\0";
  std::u16string buffer(4096, u'\0');
  const std::u16string name = qs::platform::Utf8ToUtf16(proposed);
  // At most 4095 units are copied, which keeps a terminating zero; a longer proposal is cut short.
  std::copy_n(name.begin(), std::min(name.size(), buffer.size() - 1), buffer.begin());
  OPENFILENAMEW request{};
  request.lStructSize = sizeof request;
  request.hwndOwner = owner;
  request.lpstrFilter = kFilter;
  request.lpstrFile = buffer.data();
  request.nMaxFile = static_cast<DWORD>(buffer.size());
  request.lpstrDefExt = u"pdf";
  const std::u16string start = qs::platform::Utf8ToUtf16(folder);
  if (!start.empty()) request.lpstrInitialDir = start.c_str();
  request.lpstrTitle = open ? u"Open Document" : u"Save Document As";
  request.Flags = OFN_EXPLORER | OFN_HIDEREADONLY |
                  (open ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
  const BOOL chosen = open ? GetOpenFileNameW(&request) : GetSaveFileNameW(&request);
  if (!chosen) return {};
  return qs::platform::Utf16ToUtf8(std::u16string(buffer.c_str()));
}

}  // namespace

std::string ChooseFileToOpen(HWND owner, const std::string& folder) {
  return ChooseFile(owner, true, {}, folder);
}

std::string ChooseFileToSave(HWND owner, const std::string& proposed) {
  return ChooseFile(owner, false, proposed, {});
}

bool AskDocumentPassword(const qs::platform::GtkViewTable* gtk, HWND owner, const std::string& path,
                         bool wrong, std::string& password) {
  // A table of another size may have another layout, so it is not called, and `password` keeps its
  // old value.
  if (gtk == nullptr || gtk->choosers == nullptr ||
      gtk->choosers->size != sizeof(qs::platform::GtkChooserTable))
    return false;
  const std::string name = fs::path(path).filename().string();
  const std::string text = "The document \u201c" + name +
                           "\u201d is protected by a password. Type the password to open it.";
  const char* reason = wrong ? "That password is not the document\u2019s. Try again." : nullptr;
  password.clear();
  // Captures nothing so that it converts to a plain function pointer; the string to fill arrives
  // through `data`.
  const qs::platform::GtkChosenProc take = [](void* data, const char* given) {
    *static_cast<std::string*>(data) = given;
  };
  return gtk->choosers->askPassword(owner, "Password Required", text.c_str(), reason, take,
                                    &password) == 1;
}

}  // namespace qs::view
