// JSON checker and decoder: every character is classified and run through a
// state machine that encodes the grammar; the machine's actions build the tree
// of nodes as they go. Also the tree's accessors, its debug dump and the
// memory-card product-id stubs.
#include "accessories/u_json.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "kernel/l_utils.h"

namespace {

// ---------------------------------------------------------------------------
// Constants

// Character classes.
enum classes {
  // Each class names one column of state_transition_table, in this order, so the order must match
  // the table's columns; NR_CLASSES is the column count.
  C_SPACE,
  C_WHITE,
  C_LCURB,
  C_RCURB,
  C_LSQRB,
  C_RSQRB,
  C_COLON,
  C_COMMA,
  C_QUOTE,
  C_BACKS,
  C_SLASH,
  C_PLUS,
  C_MINUS,
  C_POINT,
  C_ZERO,
  C_DIGIT,
  C_LOW_A,
  C_LOW_B,
  C_LOW_C,
  C_LOW_D,
  C_LOW_E,
  C_LOW_F,
  C_LOW_L,
  C_LOW_N,
  C_LOW_R,
  C_LOW_S,
  C_LOW_T,
  C_LOW_U,
  C_ABCDF,
  C_E,
  C_ETC,
  NR_CLASSES
};
// The same -1 marks a character with no class in ascii_class and a rejection in
// state_transition_table; actions lie below it, so a table entry of 0 or more is a state, -1 is a
// rejection and -9 .. -2 is an action.
constexpr int __ = -1;  // rejected

// Classes of the characters 0..127, indexed by the character itself; a __ entry rejects that
// character wherever it appears, inside strings too.
constexpr signed char ascii_class[128] = {
    __,      __,      __,      __,      __,      __,      __,      __,      __,      C_WHITE, C_WHITE,
    __,      __,      C_WHITE, __,      __,      __,      __,      __,      __,      __,      __,
    __,      __,      __,      __,      __,      __,      __,      __,      __,      __,

    C_SPACE, C_ETC,   C_QUOTE, C_ETC,   C_ETC,   C_ETC,   C_ETC,   C_ETC,   C_ETC,   C_ETC,   C_ETC,
    C_PLUS,  C_COMMA, C_MINUS, C_POINT, C_SLASH, C_ZERO,  C_DIGIT, C_DIGIT, C_DIGIT, C_DIGIT, C_DIGIT,
    C_DIGIT, C_DIGIT, C_DIGIT, C_DIGIT, C_COLON, C_ETC,   C_ETC,   C_ETC,   C_ETC,   C_ETC,

    C_ETC,   C_ABCDF, C_ABCDF, C_ABCDF, C_ABCDF, C_E,     C_ABCDF, C_ETC,   C_ETC,   C_ETC,   C_ETC,
    C_ETC,   C_ETC,   C_ETC,   C_ETC,   C_ETC,   C_ETC,   C_ETC,   C_ETC,   C_ETC,   C_ETC,   C_ETC,
    C_ETC,   C_ETC,   C_ETC,   C_ETC,   C_ETC,   C_LSQRB, C_BACKS, C_RSQRB, C_ETC,   C_ETC,

    C_ETC,   C_LOW_A, C_LOW_B, C_LOW_C, C_LOW_D, C_LOW_E, C_LOW_F, C_ETC,   C_ETC,   C_ETC,   C_ETC,
    C_ETC,   C_LOW_L, C_ETC,   C_LOW_N, C_ETC,   C_ETC,   C_ETC,   C_LOW_R, C_LOW_S, C_LOW_T, C_LOW_U,
    C_ETC,   C_ETC,   C_ETC,   C_ETC,   C_ETC,   C_LCURB, C_ETC,   C_RCURB, C_ETC,   C_ETC,
};
// Exactly 128 entries, so any index below 128 stays inside the table; JSON_checker_char gives
// bytes 128-255 the class C_ETC without reading it.
static_assert(sizeof ascii_class == 128);

// States of the grammar.
enum states {
  GO,
  OK,
  OB,
  KE,
  CO,
  VA,
  AR,
  ST,
  ES,
  U1,
  U2,
  U3,
  U4,
  MI,
  ZE,
  IN,
  FR,
  FS,
  E1,
  E2,
  E3,
  T1,
  T2,
  T3,
  F1,
  F2,
  F3,
  F4,
  N1,
  N2,
  N3,
  NR_STATES
};

// Actions (negative entries below the rejection).
enum actions {
  // Actions are kept below -1 so a table entry's sign says whether to move or to act;
  // performAction sets the next state itself.
  A_COLON = -2,         // ':' after a key
  A_COMMA = -3,         // ',' after a value
  A_QUOTE = -4,         // closing quote of a key or a string value
  A_OPEN_ARRAY = -5,    // '['
  A_OPEN_OBJECT = -6,   // '{'
  A_CLOSE_ARRAY = -7,   // ']'
  A_CLOSE_OBJECT = -8,  // '}' after a member
  A_CLOSE_EMPTY = -9,   // '}' right after '{'
};

// The grammar: next state (0 or more), action (-9 .. -2) or rejection (-1).
constexpr signed char state_transition_table[NR_STATES][NR_CLASSES] = {
    /*        sp  wh   {   }   [   ]   :   ,   "   \   /   +   -   .   0   9   a   b   c   d   e   f   l   n
       r   s   t   u   A   E  et */
    /*GO*/ {GO, GO, -6, __, -5, __, __, __, __, __, __, __, __, __, __, __,
            __, __, __, __, __, __, __, __, __, __, __, __, __, __, __},
    /*OK*/ {OK, OK, __, -8, __, -7, __, -3, __, __, __, __, __, __, __, __,
            __, __, __, __, __, __, __, __, __, __, __, __, __, __, __},
    /*OB*/ {OB, OB, __, -9, __, __, __, __, ST, __, __, __, __, __, __, __,
            __, __, __, __, __, __, __, __, __, __, __, __, __, __, __},
    /*KE*/ {KE, KE, __, __, __, __, __, __, ST, __, __, __, __, __, __, __,
            __, __, __, __, __, __, __, __, __, __, __, __, __, __, __},
    /*CO*/ {CO, CO, __, __, __, __, -2, __, __, __, __, __, __, __, __, __,
            __, __, __, __, __, __, __, __, __, __, __, __, __, __, __},
    /*VA*/ {VA, VA, -6, __, -5, __, __, __, ST, __, __, __, MI, __, ZE, IN,
            __, __, __, __, __, F1, __, N1, __, __, T1, __, __, __, __},
    /*AR*/ {AR, AR, -6, __, -5, -7, __, __, ST, __, __, __, MI, __, ZE, IN,
            __, __, __, __, __, F1, __, N1, __, __, T1, __, __, __, __},
    /*ST*/ {ST, __, ST, ST, ST, ST, ST, ST, -4, ES, ST, ST, ST, ST, ST, ST,
            ST, ST, ST, ST, ST, ST, ST, ST, ST, ST, ST, ST, ST, ST, ST},
    /*ES*/ {__, __, __, __, __, __, __, __, ST, ST, ST, __, __, __, __, __,
            __, ST, __, __, __, ST, __, ST, ST, __, ST, U1, __, __, __},
    /*U1*/ {__, __, __, __, __, __, __, __, __, __, __, __, __, __, U2, U2,
            U2, U2, U2, U2, U2, U2, __, __, __, __, __, __, U2, U2, __},
    /*U2*/ {__, __, __, __, __, __, __, __, __, __, __, __, __, __, U3, U3,
            U3, U3, U3, U3, U3, U3, __, __, __, __, __, __, U3, U3, __},
    /*U3*/ {__, __, __, __, __, __, __, __, __, __, __, __, __, __, U4, U4,
            U4, U4, U4, U4, U4, U4, __, __, __, __, __, __, U4, U4, __},
    /*U4*/ {__, __, __, __, __, __, __, __, __, __, __, __, __, __, ST, ST,
            ST, ST, ST, ST, ST, ST, __, __, __, __, __, __, ST, ST, __},
    /*MI*/ {__, __, __, __, __, __, __, __, __, __, __, __, __, __, ZE, IN,
            __, __, __, __, __, __, __, __, __, __, __, __, __, __, __},
    /*ZE*/ {OK, OK, __, -8, __, -7, __, -3, __, __, __, __, __, FR, __, __,
            __, __, __, __, E1, __, __, __, __, __, __, __, __, E1, __},
    /*IN*/ {OK, OK, __, -8, __, -7, __, -3, __, __, __, __, __, FR, IN, IN,
            __, __, __, __, E1, __, __, __, __, __, __, __, __, E1, __},
    /*FR*/ {__, __, __, __, __, __, __, __, __, __, __, __, __, __, FS, FS,
            __, __, __, __, __, __, __, __, __, __, __, __, __, __, __},
    /*FS*/ {OK, OK, __, -8, __, -7, __, -3, __, __, __, __, __, __, FS, FS,
            __, __, __, __, E1, __, __, __, __, __, __, __, __, E1, __},
    /*E1*/ {__, __, __, __, __, __, __, __, __, __, __, E2, E2, __, E3, E3,
            __, __, __, __, __, __, __, __, __, __, __, __, __, __, __},
    /*E2*/ {__, __, __, __, __, __, __, __, __, __, __, __, __, __, E3, E3,
            __, __, __, __, __, __, __, __, __, __, __, __, __, __, __},
    /*E3*/ {OK, OK, __, -8, __, -7, __, -3, __, __, __, __, __, __, E3, E3,
            __, __, __, __, __, __, __, __, __, __, __, __, __, __, __},
    /*T1*/ {__, __, __, __, __, __, __, __, __, __, __, __, __, __, __, __,
            __, __, __, __, __, __, __, __, T2, __, __, __, __, __, __},
    /*T2*/ {__, __, __, __, __, __, __, __, __, __, __, __, __, __, __, __,
            __, __, __, __, __, __, __, __, __, __, __, T3, __, __, __},
    /*T3*/ {__, __, __, __, __, __, __, __, __, __, __, __, __, __, __, __,
            __, __, __, __, OK, __, __, __, __, __, __, __, __, __, __},
    /*F1*/ {__, __, __, __, __, __, __, __, __, __, __, __, __, __, __, __,
            F2, __, __, __, __, __, __, __, __, __, __, __, __, __, __},
    /*F2*/ {__, __, __, __, __, __, __, __, __, __, __, __, __, __, __, __,
            __, __, __, __, __, __, F3, __, __, __, __, __, __, __, __},
    /*F3*/ {__, __, __, __, __, __, __, __, __, __, __, __, __, __, __, __,
            __, __, __, __, __, __, __, __, __, F4, __, __, __, __, __},
    /*F4*/ {__, __, __, __, __, __, __, __, __, __, __, __, __, __, __, __,
            __, __, __, __, OK, __, __, __, __, __, __, __, __, __, __},
    /*N1*/ {__, __, __, __, __, __, __, __, __, __, __, __, __, __, __, __,
            __, __, __, __, __, __, __, __, __, __, __, N2, __, __, __},
    /*N2*/ {__, __, __, __, __, __, __, __, __, __, __, __, __, __, __, __,
            __, __, __, __, __, __, N3, __, __, __, __, __, __, __, __},
    /*N3*/ {__, __, __, __, __, __, __, __, __, __, __, __, __, __, __, __,
            __, __, __, __, __, __, OK, __, __, __, __, __, __, __, __},
};

// Kind names for the debug dump, by JSON_type_t.
constexpr const char* type_string[] = {
    "STRING", "INT",       "INT64", "REAL",  "OBJECT", "OBJECT_END",
    "ARRAY",  "ARRAY_END", "TRUE",  "FALSE", "NULL",   "UNKNOWN",
};

// Written for a surrogate without its partner; it takes three UTF-8 bytes in the text buffer.
constexpr U32 REPLACEMENT_CHARACTER = 0xFFFD;
// scan refuses the 1024th character, so s_acNumber can always take its NUL at s_nNumber.
constexpr int NUMBER_SIZE = 1024;  // longest number text, with its NUL

// ---------------------------------------------------------------------------
// Scanner state, one set for the module: one decode runs at a time.

char key[JSON_TEXT_SIZE];      // the string being scanned, decoded, key or value
// Index of the next free byte; appendByte keeps it at 1023 or less, so key[key_count] can always
// take the NUL.
int key_count;                 // bytes in key
// Built one nibble per hex digit, the first digit ending up highest.
U32 s_u32Unicode;              // the \u escape being scanned
// 0 can mean "none" because every high surrogate is 0xD800 or more.
U32 s_u32HighSurrogate;        // a high surrogate waiting for its low half, or 0
char s_acNumber[NUMBER_SIZE];  // the text of the number being scanned
// Characters in s_acNumber, including sign, point and exponent.
int s_nNumber;                 // bytes in s_acNumber
// Once bRealValue is set, later digits do not set this back, so only one of the two is ever set.
int bIntegerValue;             // a number without point or exponent is pending
int bRealValue;                // a number with point or exponent is pending
// Set on the literal's first letter; they only say which literal it is, because the table already
// checks its letters.
int bBooleanValueTrue;         // the literals pending
int bBooleanValueFalse;
int bNullValue;

// Allocates nodes, value blocks, strings, the checker and its stack; all of them are later
// released with free, so a replacement allocator must hand out blocks that free can release.
void* (*s_pfAlloc)(size_t) = malloc;

// ---------------------------------------------------------------------------
// Static functions

JSON_decoder newNode(JSON_type_t type, JSON_decoder parent) {
  // A parent holding 200 children refuses the 201st; the check comes before the allocation, so a
  // refusal allocates nothing.
  if (parent != nullptr && parent->iCount >= JSON_MAX_CHILDREN) {
    return nullptr;
  }
  JSON_decoder jo = static_cast<JSON_decoder>(s_pfAlloc(sizeof(JSON_decoder_value_s)));
  if (jo == nullptr) {
    return nullptr;
  }
  // Zeroing gives an empty key, no children, no parent and empty slots.
  memset(jo, 0, sizeof *jo);
  jo->type = type;
  if (parent != nullptr) {
    jo->parent = parent;
    // The child's slot index: a parent's third child gets 2.
    jo->iDepth = parent->iCount;
    parent->value[parent->iCount++] = jo;
  }
  return jo;
}

// Called once per checker: by JSON_checker_char on a rejection, or by new_JSON_decoder when every
// character was accepted.
void releaseChecker(JSON_checker jc) {
  jc->valid = 0;
  free(jc->stack);
  jc->stack = nullptr;
  free(jc);
}

// The bottom entry holds MODE_DONE, so with depth 200 tops 1..199 are free: at top 199, 199 + 1 >=
// 200 refuses the 200th nested container.
bool push(JSON_checker jc, int mode) {
  if (jc->top + 1 >= jc->depth) {
    return false;
  }
  jc->stack[++jc->top] = mode;
  return true;
}

// Refuses to pop the MODE_DONE bottom and refuses a mode that does not match, so ']' cannot close
// an object nor '}' an array.
bool pop(JSON_checker jc, int mode) {
  if (jc->top < 1 || jc->stack[jc->top] != mode) {
    return false;
  }
  jc->top -= 1;
  return true;
}

// Stops at 1023 bytes, leaving key[1023] for the NUL that A_QUOTE writes.
bool appendByte(U8 u8) {
  if (key_count >= JSON_TEXT_SIZE - 1) {
    return false;
  }
  key[key_count++] = static_cast<char>(u8);
  return true;
}

// Encodes one code point as UTF-8, one to four bytes by range. Example U+00E9: 0xC0 | (0xE9 >> 6)
// = 0xC3, then 0x80 | 0x29 = 0xA9. A sequence that does not fit may leave its first bytes in the
// buffer, but the false result rejects the whole decode.
bool appendCodePoint(U32 u32) {
  if (u32 < 0x80) {
    return appendByte(static_cast<U8>(u32));
  }
  if (u32 < 0x800) {
    return appendByte(static_cast<U8>(0xC0 | (u32 >> 6))) && appendByte(static_cast<U8>(0x80 | (u32 & 0x3F)));
  }
  if (u32 < 0x10000) {
    return appendByte(static_cast<U8>(0xE0 | (u32 >> 12))) &&
           appendByte(static_cast<U8>(0x80 | ((u32 >> 6) & 0x3F))) &&
           appendByte(static_cast<U8>(0x80 | (u32 & 0x3F)));
  }
  // Reached only through a surrogate pair, so the code point lies in 0x10000 .. 0x10FFFF.
  return appendByte(static_cast<U8>(0xF0 | (u32 >> 18))) &&
         appendByte(static_cast<U8>(0x80 | ((u32 >> 12) & 0x3F))) &&
         appendByte(static_cast<U8>(0x80 | ((u32 >> 6) & 0x3F))) &&
         appendByte(static_cast<U8>(0x80 | (u32 & 0x3F)));
}

// A high surrogate that is not followed by its low half stands alone.
bool flushSurrogate() {
  if (s_u32HighSurrogate == 0) {
    return true;
  }
  s_u32HighSurrogate = 0;
  return appendCodePoint(REPLACEMENT_CHARACTER);
}

// The code unit of a finished \u escape.
bool takeCodeUnit(U32 u32) {
  if (u32 == 0) {
    return false;  // texts end at their NUL: one inside cannot be kept
  }
  const bool bHigh = u32 >= 0xD800 && u32 <= 0xDBFF;
  const bool bLow = u32 >= 0xDC00 && u32 <= 0xDFFF;
  if (s_u32HighSurrogate != 0 && bLow) {
    // Example D83D then DE00: (0x3D << 10) = 0xF400, plus 0x200, plus 0x10000 gives U+1F600.
    const U32 u32Pair = 0x10000 + ((s_u32HighSurrogate - 0xD800) << 10) + (u32 - 0xDC00);
    s_u32HighSurrogate = 0;
    return appendCodePoint(u32Pair);
  }
  // A waiting high surrogate followed by anything but a low one is written as U+FFFD before this
  // unit is taken.
  if (!flushSurrogate()) {
    return false;
  }
  // With two high surrogates in a row, the first becomes U+FFFD and the second waits.
  if (bHigh) {
    s_u32HighSurrogate = u32;
    return true;
  }
  // A low surrogate without a high one before it becomes U+FFFD.
  return appendCodePoint(bLow ? REPLACEMENT_CHARACTER : u32);
}

// The table lets only hex digits reach this, so a character that is neither a decimal digit nor
// a-f must be A-F.
int hexDigit(int c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return c - 'A' + 10;
}

// The ES row lets only quote, backslash, slash and b, f, n, r, t through to ST ('u' goes to U1),
// so the default returns one of the first three.
char decodedEscape(int c) {
  switch (c) {
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return static_cast<char>(c);  // quote, backslash, slash
  }
}

// True while a number or literal has been scanned but not yet stored.
bool pending() {
  return bIntegerValue || bRealValue || bBooleanValueTrue || bBooleanValueFalse || bNullValue;
}

// Reads the pending number's text into an 8-byte block; false when it is out
// of range or memory runs out.
bool numberBlock(JSON_type_t* pType, void** ppBlock) {
  // Ends the text for strtod_l; from_chars reads the same bytes by their bounds.
  s_acNumber[s_nNumber] = '\0';
  if (bIntegerValue) {
    // The sign is handled here because from_chars into an unsigned type does not take a '-'.
    const bool bNegative = s_acNumber[0] == '-';
    const char* pFirst = s_acNumber + (bNegative ? 1 : 0);
    U64 u64 = 0;
    const auto result = std::from_chars(pFirst, s_acNumber + s_nNumber, u64);
    // Refuses magnitudes above 2^64-1 (result_out_of_range) and any character left unread.
    if (result.ec != std::errc() || result.ptr != s_acNumber + s_nNumber) {
      return false;
    }
    if (bNegative) {
      // A magnitude up to 2^63 is kept: "-9223372036854775808" gives 2^63, which wraps to
      // 0x8000000000000000.
      if (u64 > (U64{1} << 63)) {
        return false;
      }
      // Two's complement by unsigned wrap: "-1" gives 2^64-1.
      u64 = U64{0} - u64;
    }
    U64* pu64 = static_cast<U64*>(s_pfAlloc(sizeof(U64)));
    if (pu64 == nullptr) {
      return false;
    }
    *pu64 = u64;
    *pType = JSON_TYPE_INT;
    *ppBlock = pu64;
    return true;
  }
  // The nearest double to the text, whatever the process's locale; a value
  // beyond the double range has none and is refused, one below its
  // smallest step is the nearest, 0 or a subnormal.
  static locale_t s_cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  // Cleared so that ERANGE can only come from this call.
  errno = 0;
  char* pEnd = nullptr;
  const double d = strtod_l(s_acNumber, &pEnd, s_cLocale);
  // Only overflow (an infinite result) is refused: "1e400" fails, while "1e-400" keeps the nearest
  // value, 0.
  if (pEnd != s_acNumber + s_nNumber || (errno == ERANGE && std::isinf(d))) {
    return false;
  }
  double* pd = static_cast<double*>(s_pfAlloc(sizeof(double)));
  if (pd == nullptr) {
    return false;
  }
  *pd = d;
  *pType = JSON_TYPE_REAL;
  *ppBlock = pd;
  return true;
}

// Puts a scalar into the node that holds the current member (in an object) or
// into a new element of the current array. pBlock is owned here.
bool storeScalar(JSON_checker jc, JSON_decoder* pjo, JSON_type_t type, void* pBlock) {
  // In an object, *pjo is the member node made at the key's closing quote: the scalar goes into it
  // and the current node moves back to the object above. In an array a new element is appended.
  // Any other mode leaves target empty.
  JSON_decoder jo = *pjo;
  JSON_decoder target = nullptr;
  if (jc->stack[jc->top] == MODE_OBJECT) {
    target = jo;
    *pjo = jo->parent;
  } else if (jc->stack[jc->top] == MODE_ARRAY) {
    target = newNode(type, jo);
  }
  // pBlock is freed on every failure, so callers never free it themselves.
  if (target == nullptr || *pjo == nullptr) {
    free(pBlock);
    return false;
  }
  // Replaces the OBJECT kind the member node got when its key closed.
  target->type = type;
  target->value[0] = pBlock;
  target->iCount = 1;
  return true;
}

// Stores a pending number or literal and resets the number and literal state.
bool storePending(JSON_checker jc, JSON_decoder* pjo) {
  // A number or literal has no closing character, so it is stored only when ',', '}' or ']' ends
  // it; whitespace after it moves to OK and leaves it pending.
  if (!pending()) {
    return true;
  }
  // null is stored with this kind and an empty slot 0.
  JSON_type_t type = JSON_TYPE_NULL;
  void* pBlock = nullptr;
  bool bOk = true;
  if (bIntegerValue || bRealValue) {
    bOk = numberBlock(&type, &pBlock);
  } else if (bBooleanValueTrue) {
    type = JSON_TYPE_BOOLEAN_TRUE;
  } else if (bBooleanValueFalse) {
    type = JSON_TYPE_BOOLEAN_FALSE;
  }
  // The number and literal state is cleared whether or not the value could be read.
  JSON_clear_value();
  return bOk && storeScalar(jc, pjo, type, pBlock);
}

// After a container closed: the current node becomes the container that holds
// it as a value (an object's member holder is left for its own container).
void leaveContainer(JSON_checker jc, JSON_decoder* pjo, JSON_decoder closed) {
  // When the outermost container has just closed, the current node climbs back to the root.
  const int mode = jc->stack[jc->top];
  if (mode == MODE_DONE) {
    while ((*pjo)->parent != nullptr) {
      *pjo = (*pjo)->parent;
    }
    return;
  }
  JSON_decoder holder = closed->parent;
  // In {"a":[1]} the array is a child of member "a", which is a child of the root, so after ']'
  // two steps up reach the object that holds "a". An object value is the member node itself, so
  // one step up is enough.
  if (mode == MODE_OBJECT && closed->type == JSON_TYPE_ARRAY) {
    holder = holder->parent;  // the array hangs below its member's node
  }
  *pjo = holder;
}

bool performAction(JSON_checker jc, int action, JSON_decoder* pjo) {
  // Read before any push or pop: this is the mode of the container around the character.
  const int mode = jc->stack[jc->top];
  switch (action) {
    case A_OPEN_OBJECT: {
      JSON_decoder container = *pjo;
      // Inside an array a new OBJECT element is made; otherwise the object is the current node,
      // that is the member made at its key, or the root at the top.
      if (mode == MODE_ARRAY) {
        container = JSON_new_object(*pjo);
        if (container == nullptr) {
          return false;
        }
      }
      if (!push(jc, MODE_KEY)) {
        return false;
      }
      *pjo = container;
      jc->state = OB;
      return true;
    }
    case A_OPEN_ARRAY: {
      // The array node becomes the root's child at the top level, a child of the member node
      // inside an object, or an element inside an array.
      if (!push(jc, MODE_ARRAY)) {
        return false;
      }
      JSON_decoder array = JSON_new_array(*pjo);
      if (array == nullptr) {
        return false;
      }
      *pjo = array;
      jc->state = AR;
      return true;
    }
    case A_QUOTE: {
      if (!flushSurrogate()) {
        return false;
      }
      key[key_count] = '\0';
      bool bOk = false;
      if (mode == MODE_KEY) {
        JSON_decoder member = nullptr;
        // key_count below 64 keeps the key and its NUL inside member->key, so keys of at most 63
        // bytes are kept.
        if (key_count < JSON_KEY_SIZE) {
          member = JSON_new_object(*pjo);
        }
        if (member != nullptr) {
          memcpy(member->key, key, static_cast<size_t>(key_count) + 1);
          *pjo = member;
          jc->state = CO;
          bOk = true;
        }
      } else if (mode == MODE_OBJECT || mode == MODE_ARRAY) {
        // MODE_OBJECT here means a ':' came first, so the string is a member's value; in
        // MODE_ARRAY it is an element.
        char* pText = static_cast<char*>(s_pfAlloc(static_cast<size_t>(key_count) + 1));
        if (pText != nullptr) {
          memcpy(pText, key, static_cast<size_t>(key_count) + 1);
          bOk = storeScalar(jc, pjo, JSON_TYPE_STRING, pText);
          jc->state = OK;
        }
      }
      JSON_clear_key(key, &key_count);
      return bOk;
    }
    case A_COLON:
      if (mode != MODE_KEY) {
        return false;
      }
      // MODE_OBJECT means a member's value is expected; the next ',' turns it back into MODE_KEY.
      jc->stack[jc->top] = MODE_OBJECT;
      jc->state = VA;
      return true;
    case A_COMMA:
      if (!storePending(jc, pjo)) {
        return false;
      }
      JSON_clear_key(key, &key_count);
      // KE, unlike OB, has no way out on '}', so a comma before '}' is rejected.
      if (mode == MODE_OBJECT) {
        jc->stack[jc->top] = MODE_KEY;
        jc->state = KE;
        return true;
      }
      if (mode == MODE_ARRAY) {
        // VA, unlike AR, has no way out on ']', so "[1,]" is rejected.
        jc->state = VA;
        return true;
      }
      return false;
    case A_CLOSE_OBJECT:
      // The pending value is stored before the pop, while the top still says which container it
      // belongs to.
      if (mode != MODE_OBJECT || !storePending(jc, pjo) || !pop(jc, MODE_OBJECT)) {
        return false;
      }
      leaveContainer(jc, pjo, *pjo);
      jc->state = OK;
      return true;
    case A_CLOSE_EMPTY:
      // Reached only from OB, where the top is the MODE_KEY that '{' pushed.
      if (!pop(jc, MODE_KEY)) {
        return false;
      }
      leaveContainer(jc, pjo, *pjo);
      jc->state = OK;
      return true;
    case A_CLOSE_ARRAY:
      if (mode != MODE_ARRAY || !storePending(jc, pjo) || !pop(jc, MODE_ARRAY)) {
        return false;
      }
      leaveContainer(jc, pjo, *pjo);
      jc->state = OK;
      return true;
    default:
      return false;
  }
}

// Scans one character that moves the grammar to next_state.
bool scan(int state, int next_state, int next_char) {
  // Feeds the scanner one character that the grammar accepted, by the state it moves to.
  switch (next_state) {
    case ST:
      if (state == ST) {
        return flushSurrogate() && appendByte(static_cast<U8>(next_char));
      }
      if (state == ES) {
        return flushSurrogate() && appendByte(static_cast<U8>(decodedEscape(next_char)));
      }
      // The fourth hex digit finishes the unit, e.g. "00e9": 0x00E after three digits, then 0xE9.
      if (state == U4) {
        return takeCodeUnit((s_u32Unicode << 4) | static_cast<U32>(hexDigit(next_char)));
      }
      // Reaching ST from any other state means the opening quote: a new text starts.
      JSON_clear_key(key, &key_count);  // the opening quote
      s_u32HighSurrogate = 0;
      return true;
    case U1:
      // Entered from ES on 'u'.
      s_u32Unicode = 0;
      return true;
    case U2:
    case U3:
    case U4:
      s_u32Unicode = (s_u32Unicode << 4) | static_cast<U32>(hexDigit(next_char));
      return true;
    case MI:
    case ZE:
    case IN:
    case FR:
    case FS:
    case E1:
    case E2:
    case E3:
      // Copies the number's characters as they stand: sign, digits, point, 'e' and exponent sign.
      if (s_nNumber >= NUMBER_SIZE - 1) {
        return false;
      }
      s_acNumber[s_nNumber++] = static_cast<char>(next_char);
      // "12.5": '1' and '2' make an integer, '.' (FR) turns it into a real, '5' (FS) keeps it
      // real.
      if (next_state == FR || next_state == E1) {
        bIntegerValue = 0;
        bRealValue = 1;
      } else if (!bRealValue) {
        bIntegerValue = 1;
      }
      return true;
    case T1:
    case T2:
    case T3:
      bBooleanValueTrue = 1;
      return true;
    case F1:
    case F2:
    case F3:
    case F4:
      bBooleanValueFalse = 1;
      return true;
    case N1:
    case N2:
    case N3:
      bNullValue = 1;
      return true;
    // The states reached here (GO, OK, OB, KE, CO, VA, AR) need no scanning; a number or literal
    // followed by whitespace reaches OK and stays pending.
    default:
      return true;
  }
}

void resetScanner() {
  JSON_clear_key(key, &key_count);
  JSON_clear_value();
  s_u32Unicode = 0;
  s_u32HighSurrogate = 0;
}

// Visits only containers and does nothing at each node.
void walk(JSON_decoder jo) {
  if (jo == nullptr || (jo->type != JSON_TYPE_OBJECT && jo->type != JSON_TYPE_ARRAY)) {
    return;
  }
  for (int i = 0; i < jo->iCount; i++) {
    walk(static_cast<JSON_decoder>(jo->value[i]));
  }
}

// A node's address as an int, used only to label nodes in the dump.
int identity(const void* p) { return static_cast<int>(reinterpret_cast<intptr_t>(p)); }

// One tab per level, so a deeper node is printed further right.
void printTabs(int level) {
  for (int i = 0; i < level; i++) {
    log_me("\t");
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Public functions

JSON_checker new_JSON_checker(int depth, JSON_decoder jo) {
  // jo is not read.
  JSON_checker jc = static_cast<JSON_checker>(s_pfAlloc(sizeof(JSON_checker_struct)));
  if (jc == nullptr) {
    return nullptr;
  }
  jc->valid = JSON_VALID;
  jc->state = GO;
  jc->depth = depth;
  jc->top = 0;
  // A depth of 0 or less still gets one entry so that stack is never empty; JSON_checker_char
  // rejects every character of such a checker.
  const size_t nEntries = depth > 0 ? static_cast<size_t>(depth) : 1;
  jc->stack = static_cast<int*>(s_pfAlloc(nEntries * sizeof(int)));
  if (jc->stack == nullptr) {
    free(jc);
    return nullptr;
  }
  memset(jc->stack, 0, nEntries * sizeof(int));
  if (depth > 0) {
    jc->stack[0] = MODE_DONE;
  }
  return jc;
}

int JSON_checker_char(JSON_checker jc, int next_char, JSON_decoder* pjo) {
  if (jc == nullptr || jc->valid != JSON_VALID) {
    return 0;
  }
  int next_class = C_ETC;
  // A negative character, a missing current node or a checker without stack entries is rejected,
  // and the checker is released.
  if (next_char < 0 || pjo == nullptr || *pjo == nullptr || jc->depth < 1) {
    next_class = __;
  } else if (next_char < 128) {
    next_class = ascii_class[next_char];
  }
  const int next_state = next_class < 0 ? __ : state_transition_table[jc->state][next_class];
  bool bOk = false;
  // A state scans its character and becomes current; an action works on the tree; a rejection (-1)
  // leaves bOk false.
  if (next_state >= 0) {
    bOk = scan(jc->state, next_state, next_char);
    jc->state = next_state;
  } else if (next_state < __) {
    bOk = performAction(jc, next_state, pjo);
  }
  // Any failure releases the checker, so the caller must not use it again.
  if (!bOk) {
    releaseChecker(jc);
    return 0;
  }
  return 1;
}

JSON_decoder new_JSON_decoder(char* json_in) {
  if (json_in == nullptr) {
    log_me("vorrel [%d] %s json_in == NULL", __LINE__, __func__);
    return nullptr;
  }
  // A decode never inherits what an earlier, broken-off one left behind.
  resetScanner();
  // The root is an OBJECT node even for a top-level array, which becomes its one child.
  JSON_decoder root = newNode(JSON_TYPE_OBJECT, nullptr);
  if (root == nullptr) {
    log_me("vorrel [%d] %s  jo = NULL", __LINE__, __func__);
    return nullptr;
  }
  JSON_checker jc = new_JSON_checker(JSON_MAX_DEPTH, root);
  bool bOk = jc != nullptr;
  JSON_decoder jo = root;
  // Bytes are read as unsigned so 128-255 reach JSON_checker_char as positive values.
  for (const U8* p = reinterpret_cast<const U8*>(json_in); bOk && *p != '\0'; p++) {
    bOk = JSON_checker_char(jc, *p, &jo) == 1;
  }
  // Only a text whose outermost container has closed is whole.
  if (bOk) {
    // "{}" ends in OK with top 0; "{" ends in OB with top 1 and is refused; "{}{}" is rejected at
    // the second '{' because OK has no way out on '{'.
    bOk = jc->state == OK && jc->top == 0;
    releaseChecker(jc);
  }
  // On a rejection JSON_checker_char has already released the checker, so only the tree is
  // released here.
  if (!bOk) {
    log_me("vorrel [%d] %s ERROR", __LINE__, __func__);
    JSON_decoder_done(root);
    // Clears the scanner of the broken-off text.
    resetScanner();
    return nullptr;
  }
  return root;
}

// Releases depth-first: children before their parent, and each scalar's value block before its
// node.
int JSON_decoder_done(JSON_decoder jo) {
  if (jo == nullptr) {
    return 0;
  }
  switch (jo->type) {
    case JSON_TYPE_OBJECT:
    case JSON_TYPE_ARRAY:
      for (int i = 0; i < jo->iCount; i++) {
        JSON_decoder_done(static_cast<JSON_decoder>(jo->value[i]));
      }
      break;
    // A scalar has one slot; true, false and null have no block in slot 0 and fall to the default.
    case JSON_TYPE_STRING:
    case JSON_TYPE_INT:
    case JSON_TYPE_REAL:
      for (int i = 0; i < jo->iCount; i++) {
        free(jo->value[i]);
      }
      break;
    default:
      break;
  }
  free(jo);
  return 0;
}

JSON_decoder JSON_new_object(JSON_decoder parent) { return newNode(JSON_TYPE_OBJECT, parent); }

JSON_decoder JSON_new_array(JSON_decoder parent) { return newNode(JSON_TYPE_ARRAY, parent); }

// Clears the whole 1024-byte buffer, not just its used bytes.
void JSON_clear_key(char* pKey, int* pKeyCount) {
  *pKeyCount = 0;
  memset(pKey, 0, JSON_TEXT_SIZE);
}

void JSON_clear_value(void) {
  s_nNumber = 0;
  bIntegerValue = 0;
  bRealValue = 0;
  bBooleanValueTrue = 0;
  bBooleanValueFalse = 0;
  bNullValue = 0;
}

// No check for a missing node: these accessors need jo to be a node.
JSON_type_t JSON_util_get_type(JSON_decoder jo) { return jo->type; }

int JSON_util_get_child_count(JSON_decoder jo) { return jo->iCount; }

char* JSON_util_get_key(JSON_decoder jo) { return jo->key; }

JSON_decoder JSON_util_get_child(JSON_decoder jo, int i) {
  if (i < 0 || i >= jo->iCount) {
    return nullptr;
  }
  return static_cast<JSON_decoder>(jo->value[i]);
}

char* JSON_util_get_string(JSON_decoder jo) {
  return jo->type == JSON_TYPE_STRING ? static_cast<char*>(jo->value[0]) : nullptr;
}

// Keeps the low 32 bits: 2^32 + 5 gives 5, and -1, stored as 2^64-1, gives -1.
int JSON_util_get_int(JSON_decoder jo) { return static_cast<int>(static_cast<U32>(JSON_util_get_int64(jo))); }

U64 JSON_util_get_int64(JSON_decoder jo) {
  return jo->type == JSON_TYPE_INT ? *static_cast<U64*>(jo->value[0]) : 0;
}

double JSON_util_get_real(JSON_decoder jo) {
  return jo->type == JSON_TYPE_REAL ? *static_cast<double*>(jo->value[0]) : 0.0;
}

// Prints a container's line, then one line per child; an OBJECT or ARRAY child is also printed in
// full one level deeper, while true, false and null children print only their tabs.
void JSON_util_print(JSON_decoder jo, int level) {
  if (jo == nullptr || (jo->type != JSON_TYPE_OBJECT && jo->type != JSON_TYPE_ARRAY)) {
    return;
  }
  printTabs(level);
  // type_string is indexed by the node's kind.
  log_me("Obj=%d   type=%s, key=%s children=%d", identity(jo), type_string[jo->type], jo->key, jo->iCount);
  const bool bArray = jo->type == JSON_TYPE_ARRAY;
  for (int i = 0; i < jo->iCount; i++) {
    const JSON_decoder child = static_cast<JSON_decoder>(jo->value[i]);
    printTabs(level);
    const char* zType = type_string[child->type];
    switch (child->type) {
      case JSON_TYPE_OBJECT:
      case JSON_TYPE_ARRAY:
        log_me("child %d ==> obj=%d   type=%s, key=%s", i, identity(child), zType, child->key);
        JSON_util_print(child, level + 1);
        break;
      case JSON_TYPE_STRING:
        // Array elements carry no key, so their lines print an empty key and no value block
        // address.
        if (bArray) {
          log_me("child %d ==> obj=%d   type=%s, key=%s value=%s", i, identity(child), zType, child->key,
                 JSON_util_get_string(child));
        } else {
          log_me("child %d ==> obj=%d   type=%s, key=%s, valueobj=%d  value=%s", i, identity(child), zType,
                 child->key, identity(child->value[0]), JSON_util_get_string(child));
        }
        break;
      case JSON_TYPE_INT:
        if (bArray) {
          log_me("child %d ==> obj=%d   type=%s, key=%s value=%d", i, identity(child), zType, child->key,
                 JSON_util_get_int(child));
        } else {
          log_me("child %d ==> obj=%d   type=%s, key=%s,  valueobj=%d value=%d", i, identity(child), zType,
                 child->key, identity(child->value[0]), JSON_util_get_int(child));
        }
        break;
      case JSON_TYPE_REAL:
        if (bArray) {
          log_me("child %d ==> obj=%d   type=%s, key=%s value=%f", i, identity(child), zType, child->key,
                 JSON_util_get_real(child));
        } else {
          log_me("child %d ==> obj=%d   type=%s, key=%s,  valueobj=%d value=%f", i, identity(child), zType,
                 child->key, identity(child->value[0]), JSON_util_get_real(child));
        }
        break;
      default:
        break;
    }
  }
}

// Runs walk over the tree; nothing is printed.
void JSON_print(JSON_decoder jo) { walk(jo); }

// A NULL argument restores malloc.
void JSON_vSetAllocator(void* (*pfAlloc)(size_t)) { s_pfAlloc = pfAlloc != nullptr ? pfAlloc : malloc; }

S32 U_JSON_s32FindDeviceNumber(char* pEncrypTxt) { return -1; }

// Prints its message on standard output and leaves *ppProductIdList unchanged.
BOOLEAN U_JSON_bGetProductIds(char* sDeviceId, JSON_product_id_ptr* ppProductIdList) {
  printf("[%d]%s: card with specified cid is not in slot(s)\n", __LINE__, __func__);
  return FALSE;
}

// Prints its message and returns JSON_DISABLE_CARD_NOT_FOUND, that is -1.
S32 U_JSON_s32DisableProductId(char* pcDeviceId, char* pcProductId) {
  printf("[%d]%s: card not found\n", __LINE__, __func__);
  return JSON_DISABLE_CARD_NOT_FOUND;
}

// No argument is read.
char* U_JSON_pcCreateMMCEntry(char* pcDeviceId, char* pcProductId, char* cDownloadDir, char* pcPath) {
  return nullptr;
}
