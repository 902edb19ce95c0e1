#pragma once
// The clipboard, in process: one for the process (libqsplatform holds it), opened by one
// thread at a time. Data goes in as global memory blocks (platform/GlobalMemory.h), which the
// clipboard then owns and frees when it is emptied or the format is set again.
//
// Text formats are synthesised as on the original system: with CF_UNICODETEXT (UTF-16 with a
// terminating zero) on it, the clipboard also offers CF_TEXT (narrow text with a terminating
// zero, in the ANSI code page, which is UTF-8 here), and the other way round; the converted
// block is made on the first GetClipboardData. CF_OEMTEXT is kept as it was given and not
// converted (there is no OEM code page).
//
// While a screen lends its desktop (platform/Desktop.h), the text formats are the display's
// clipboard's too: text set here is offered to other programs when the clipboard is closed,
// and text another program copied is what GetClipboardData and IsClipboardFormatAvailable
// find (read once per opening).

#include <platform/Export.h>
#include <platform/GlobalMemory.h>
#include <platform/Messages.h>

inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_OEMTEXT = 7;
inline constexpr UINT CF_UNICODETEXT = 13;

// Opens the clipboard for the calling thread, on behalf of `owner` (may be null); false
// while another thread has it open.
QS_PLATFORM_API BOOL OpenClipboard(HWND owner);
// False when the calling thread has not opened it.
QS_PLATFORM_API BOOL CloseClipboard();
// Frees everything on the clipboard and makes the opener's window its owner; false when the
// calling thread has not opened it.
QS_PLATFORM_API BOOL EmptyClipboard();
// Puts a block on the clipboard under the format (replacing what the format held) and gives
// it back; null, and the block stays the caller's, when the calling thread has not opened
// the clipboard or the block is null or unknown.
QS_PLATFORM_API HGLOBAL SetClipboardData(UINT format, HGLOBAL data);
// The block of the format, synthesised when it can be; null when the calling thread has not
// opened the clipboard or the format is not there. The block stays the clipboard's.
QS_PLATFORM_API HGLOBAL GetClipboardData(UINT format);
// Whether GetClipboardData would find the format (the clipboard need not be open).
QS_PLATFORM_API BOOL IsClipboardFormatAvailable(UINT format);
// The window that emptied the clipboard last; null when none did.
QS_PLATFORM_API HWND GetClipboardOwner();
