// Run-length coding of byte buffers.
//
// Coded stream: the marker (the least frequent byte value of the input, the
// lowest among equals), then tokens: a byte b (not the marker) once;
// marker, n (n <= 2): the marker n + 1 times; marker, n, s (3 <= n <= 127):
// s n + 1 times; marker, 0x80 + h, l, s: s (h * 256 + l) + 1 times.
#pragma once

// Codes insize bytes of in into out and returns the bytes written (0 for an
// empty input). out must hold insize + insize / 256 + 1 bytes.
unsigned int U_RLE_Compress(unsigned char* in, unsigned char* out, unsigned int insize);
// Decodes insize coded bytes (at least 2, as the coder wrote them) into out,
// which must hold the uncoded size.
void U_RLE_Uncompress(unsigned char* in, unsigned char* out, unsigned int insize);
