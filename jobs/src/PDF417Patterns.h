#pragma once
// The bar and space patterns of the PDF417 codewords: for each of the three clusters (rows 0, 1
// and 2 modulo 3) the 17 modules of codewords 0 to 928, the first module in bit 16, a set bit
// dark. Generated from packaged data by gen_pdf417_patterns.py.

#include <host/HostTypes.h>

extern const ASUns32 kPDF417Patterns[3][929];
