#pragma once
// Writing a bitmap into a BMP file: a 14-byte file header, a 40-byte information header
// (32 bits per pixel, no compression, image-size field 0) and the pixels, B G R and a zero
// byte each, bottom row first; 54 + height × width × 4 bytes in all.

#include <platform/Gdi.h>
#include <platform/Strings.h>

// Writes the bitmap's pixels, as the context gives them, into the file. The file is written
// beside its target and put in place whole (a device is written in place); false, and
// nothing left behind, when it cannot be written.
bool SaveBitmapToFile(const CString& fileName, HDC dc, HBITMAP bitmap);
