/*
 * Warns the user once about a file that could not be read, and stands before a save that would
 * replace it. AgreeToReplace returns true for a readable file, or after the user said yes and the
 * damaged file was kept.
 */
#include <dialogs/UnreadableUserFile.h>

#include <ctime>

#include <common/UserFiles.h>
#include <platform/AfxDialog.h>

namespace {

CString FileNameOf(const CString& path) {
  const auto slash = path.find_last_of('/');
  return slash == CString::npos ? path : path.substr(slash + 1);
}

}  // namespace

void CUnreadableUserFile::Tell(const CString& consequence) {
  if (!IsUnreadable() || m_told) return;
  // Set before the box opens, so a call made while it is still showing returns at once.
  m_told = true;
  AfxMessageBox("The " + m_kind + " " + m_path + " " + m_why + ".\n\n" + consequence,
                MB_OK | MB_ICONWARNING);
}

bool CUnreadableUserFile::AgreeToReplace() {
  if (!IsUnreadable()) return true;
  const CString question =
      "The " + m_kind + " " + m_path + " " + m_why +
      ".\n\nSave a new file in its place, holding only what is listed here? The damaged file "
      "is kept beside it as " +
      FileNameOf(DamagedFileName(m_path, std::time(nullptr))) + ".";
  // "No" is the default button, so pressing Enter leaves the damaged file in place.
  if (AfxMessageBox(question, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) return false;
  CString error;
  if (KeepDamagedFile(m_path, error).empty()) {
    AfxMessageBox("The damaged " + m_kind + " " + m_path + " could not be kept (" + error +
                      "): nothing was saved.",
                  MB_OK | MB_ICONERROR);
    return false;
  }
  m_why.clear();
  return true;
}
