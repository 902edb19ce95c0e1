#pragma once
// Global memory blocks: the handles the clipboard and other data exchanges pass around. A
// block is reached through GlobalLock and given back with GlobalUnlock; its bytes start
// zeroed whatever the flags. A freed or unknown handle is refused by every call.

#include <cstddef>

#include <platform/Export.h>
#include <platform/Messages.h>

using HGLOBAL = struct HGLOBAL__*;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_DDESHARE = 0x2000;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A block of `bytes` bytes; null when it cannot be had.
QS_PLATFORM_API HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// The block's first byte (null for an unknown handle); each lock wants an unlock.
QS_PLATFORM_API void* GlobalLock(HGLOBAL memory);
// True while the block stays locked by other locks.
QS_PLATFORM_API BOOL GlobalUnlock(HGLOBAL memory);
// The block's size in bytes; 0 for an unknown handle.
QS_PLATFORM_API std::size_t GlobalSize(HGLOBAL memory);
// Frees the block: null on success, the handle itself when it is unknown.
QS_PLATFORM_API HGLOBAL GlobalFree(HGLOBAL memory);
