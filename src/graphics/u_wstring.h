// Wide strings: one set of text functions for the 8-bit texts of most
// languages and the UTF-16 big-endian texts of languages 22-26.
//
// Every text function takes a byte pointer and asks this module whether the
// current language is wide. Wide text is a byte array of 16-bit code units,
// each stored high byte first, ended by a zero unit; its lengths and limits
// count bytes (2 per unit). Narrow text is 8-bit codes ended by a zero byte.
// "Wide mode" below means the current language is wide or the call's
// bForceUnicode is TRUE. A limit of 0 means no limit.
#pragma once

#include "kernel/l_types.h"

// --- the current-language flag ----------------------------------------------

// Follows the language setting: wide for languages 22-26. The menu task calls
// it at its start and whenever "SLNG" changes.
void U_WSTRING_vUpdateCurrentLanguage();
// TRUE while the current language is wide. Any thread may ask.
BOOLEAN U_WSTRING_bIsUnicodeLanguage();

// --- string functions ----------------------------------------------------

// Narrow: strlen. Wide: the bytes before the zero unit.
U32 U_WSTRING_u32w_strlen(const char* pUniStr, BOOLEAN bForceUnicode);
// Narrow: strcpy, or strncpy with a limit. Wide: copies the source's units
// within the limit (an even number of bytes) and then a zero unit when there
// is no limit or it still fits; a copy cut by its limit has no terminator.
void U_WSTRING_vw_strncpy(char* pDest, const char* pSource, U32 u32MaxLen, BOOLEAN bForceUnicode);
// Narrow: strcat or strncat. Wide: as the copy, written at the destination's
// zero unit; the limit counts the appended part only.
void U_WSTRING_vw_strncat(char* pDest, const char* pSource, U32 u32MaxLen, BOOLEAN bForceUnicode);
// Narrow language: strcmp or strncmp. Wide language: the first differing
// units as unit1 - unit2 over the longer text's length (within the limit);
// a shorter text compares lower through its zero unit.
S32 U_WSTRING_s32w_strncmp(const char* pSource1, const char* pSource2, U32 u32MaxLen);
// Narrow language: strchr. Wide language: the first unit equal to the low 16
// bits of sChar (the zero unit when those bits are 0), else null.
char* U_WSTRING_pw_strchr(const char* pSource, S32 sChar);
// Narrow language: strstr. Wide language: the first even offset where pS2
// occurs in pS1; pS1 for an empty pS2; null when there is none.
char* U_WSTRING_pw_strstr(const char* pS1, const char* pS2);
// Case-insensitive search, as the manager's name search compares: narrow,
// the pattern's first byte is looked for in its toupper and tolower forms
// and each further byte matches a source byte equal but for the 0x20 bit;
// wide, whole units match, those below 256 after tolower. The source's end
// never matches (a space or anything else), and a failed start moves on by
// one character. The first occurrence, or null; the source for an empty
// pattern.
// stristr: narrow texts.
char* stristr(const char* pstrSource, const char* pStrTofind);
// The current form; an empty pattern or one longer than 12 bytes gives the
// source.
char* U_WSTRING_pw_stristr(const char* pstrSource, const char* pStrTofind);
// The same rule within the first u32SourceBytes of the source (a stored
// name may fill its field without an end); the pattern is an ended text,
// wide in wide mode.
char* U_WSTRING_pw_stristrWithin(const char* pSource, U32 u32SourceBytes, const char* pStrTofind,
                                 BOOLEAN bForceUnicode);
// TRUE when the text is empty (first unit or first byte 0) or null.
BOOLEAN U_WSTRING_bIsStringNull(const char* pString);
// TRUE when the unit is the character or its fullwidth form.
BOOLEAN U_WSTRING_bIsCharEqual(const U16 u16Unicode, const U16 u16Char);

// --- conversions -----------------------------------------------------------
// In wide mode a source counts as already wide when its first unit is at most
// 0x7F (the empty text included), 0x30A0-0x30FF, 0xFDD0-0xFDFF or 0xFF00 and
// above; such a source is copied, not converted.

// Widens an 8-bit text (each byte b becomes the unit 0x00 b). With a limit,
// at most u32MaxLen / 2 characters, and the zero unit only when fewer.
void U_WSTRING_vAscii2Unicode(char* pUnicode, const char* pASCII, U32 u32MaxLen, BOOLEAN bForceUnicode);
// As the widening, appended at the destination's end (language decides).
void U_WSTRING_vAscii2UnicodeCat(char* pUnicode, const char* pASCII, U32 u32MaxLen);
// Narrows a wide text: escapes 0xFDD0-0xFDFF dropped, units up to 0xFE kept,
// 0x3000 a blank, fullwidth forms their ASCII character, anything else '_';
// one zero byte ends it. With a limit, at most u32MaxLen - 1 source bytes.
void U_WSTRING_vUnicode2Ascii(char* pASCII, const char* pUnicode, U32 u32MaxLen, BOOLEAN bForceUnicode);
// In a wide language, widens a narrow text in place (after sprintf); a text
// that is already wide is left unchanged. At most 159 characters are
// widened; pString must hold twice the text's length plus two bytes.
void U_WSTRING_vReplaceNarrowWithWide(char* pString);

// --- placeholders ----------------------------------------------------------

// Copies the wide template to pUnicodeOut, replacing placeholders ('#' or
// fullwidth '#'; in brace mode also '{' or fullwidth '{') by the wide
// arguments in turn. Fixed-width mode: an argument takes the place of as many
// template units as it has. Brace mode: the template is skipped up to and
// including the next '}' or fullwidth '}'. Placeholders past the last
// argument stay.
void U_WSTRING_vReplaceCrossHatchWithWString(const char* pUnicodeIn, char* pUnicodeOut, char** pArgStrings,
                                             int nArgCount, BOOLEAN bFixedWidth, BOOLEAN bBraceBracketed);
// As above with narrow arguments, widened first: at most
// U_WSTRING_MAX_NARROW_ARGS of them, each of at most U_WSTRING_MAX_NARROW_ARG
// characters (longer ones are cut there).
constexpr int U_WSTRING_MAX_NARROW_ARGS = 10;
constexpr int U_WSTRING_MAX_NARROW_ARG = 31;
void U_WSTRING_vReplaceCrossHatchWithNString(const char* pUnicodeIn, char* pUnicodeOut, char** pArgStrings,
                                             int nArgCount, BOOLEAN bFixedWidth, BOOLEAN bBraceBracketed);
