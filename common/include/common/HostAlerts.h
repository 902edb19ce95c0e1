#pragma once
// Texts shown in the host's note alert.

#include <host/HostTypes.h>
#include <platform/Containers.h>

// The text as a new PDF text string (PDFDocEncoding when every character has a code there,
// else FE FF + big-endian UTF-16), made through a temporary host text; `byteLength`
// receives its length. The caller frees it with ASfree.
char* MakePdfTextCopyW(const CStringW& text, ASInt32& byteLength);

// Shows the text in the host's note alert.
void ShowHostNoteW(const CStringW& text);

// Shows one note alert: the title and a line feed, then each of the first `maxLines` lines
// followed by a line feed, then seventeen dots when lines were left out. Nothing when there
// are no lines.
void ShowListAlert(const CString& title, const CStringArray& lines, int maxLines);
