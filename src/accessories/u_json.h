// JSON codec of the anchor protocol: a checker whose state machine encodes
// the grammar and whose actions build a tree of nodes (u_json_decoder), and
// an encoder that writes a text item by item in the protocol's layout
// (u_json_encoder). Results are ints, 0 for success and -1 for failure,
// unless a call says otherwise.
//
// The decoder's scanner is module-wide: one decode runs at a time. Nothing in
// the codec locks; its one client, the anchor protocol, runs on one thread.
#pragma once

#include <cstddef>
#include <cstdio>

#include "kernel/l_types.h"

// The kind of a decoded node, and the kind of an encoded item.
typedef enum {
  JSON_TYPE_STRING = 0,
  JSON_TYPE_INT = 1,    // decoded: every integer, in 64 bits
  JSON_TYPE_INT64 = 2,  // encoder only: an unsigned 64-bit value
  JSON_TYPE_REAL = 3,
  JSON_TYPE_OBJECT = 4,
  JSON_TYPE_OBJECT_END = 5,  // encoder only
  JSON_TYPE_ARRAY = 6,
  JSON_TYPE_ARRAY_END = 7,  // encoder only
  JSON_TYPE_BOOLEAN_TRUE = 8,
  JSON_TYPE_BOOLEAN_FALSE = 9,
  JSON_TYPE_NULL = 10,
  JSON_TYPE_UNKNOWN = 11
} JSON_type_t;

// Modes of the checker's and the encoder's stacks.
enum modes { MODE_ARRAY = 0, MODE_DONE = 1, MODE_KEY = 2, MODE_OBJECT = 3 };

constexpr U32 JSON_VALID = 0xBABAB00E;  // `valid` of a live checker or encoder
constexpr int JSON_MAX_DEPTH = 200;     // stack entries; MODE_DONE takes one
constexpr int JSON_MAX_CHILDREN = 200;  // slots of a node
constexpr int JSON_KEY_SIZE = 64;       // a key of at most 63 bytes
constexpr int JSON_TEXT_SIZE = 1024;    // a string of at most 1023 bytes

// ---------------------------------------------------------------------------
// Decoder

typedef struct JSON_checker_struct {
  U32 valid;   // JSON_VALID while the checker lives, 0 once released
  int state;   // the current state of the grammar
  int depth;   // capacity of the mode stack
  int top;     // index of the top entry of the mode stack
  int* stack;  // `depth` modes, MODE_DONE at the bottom
} * JSON_checker;

// One node of a decoded tree, one heap block. The root stands for the
// outermost container: the members of a top-level object are its children,
// a top-level array is its one child. A member carries its key; a scalar
// member or array element holds its value in slot 0; a member whose value is
// an object has the object's members as children (none for an empty object);
// a member whose value is an array has one child of kind ARRAY, whose
// children are the elements (objects as OBJECT nodes, arrays as ARRAY nodes,
// scalars as keyless nodes with slot 0).
typedef struct JSON_decoder_value_s {
  JSON_type_t type;                     // the node's kind
  int iDepth;                           // its slot in the parent (0 for the root)
  char key[JSON_KEY_SIZE];              // member key, empty for the root and elements
  int iCount;                           // used slots of value
  struct JSON_decoder_value_s* parent;  // none for the root
  void* value[JSON_MAX_CHILDREN];       // children, or slot 0: the value block
} * JSON_decoder;

// Decodes one NUL-ended text (object or array at the top) into a tree. The
// root, or NULL when the text is absent, rejected or cut short, or memory
// runs out; a rejected text leaves no tree. Integers are INT nodes holding
// the value modulo 2^64 (a negative one in two's complement); a number with
// a point or an exponent is REAL, the nearest double to its text. Escapes are
// decoded (\u into UTF-8, a lone surrogate as U+FFFD); "\u0000", integers
// outside -2^63 .. 2^64-1, reals beyond the double range, keys over 63 bytes,
// strings over 1023 bytes, a 201st child and more than 199 nested containers
// are refused. Bytes 128-255 in strings are kept as they stand.
JSON_decoder new_JSON_decoder(char* json_in);
// Releases the tree below and including jo; returns 0.
int JSON_decoder_done(JSON_decoder jo);

// The checker underneath the decoder: a new checker of `depth` stack entries
// (jo is not read); NULL when memory runs out.
JSON_checker new_JSON_checker(int depth, JSON_decoder jo);
// Feeds one character (0-255) with the current node *pjo, which it moves as
// the tree grows: 1 accepted, 0 rejected (the checker is then released). A
// checker that is not live is rejected without being touched.
int JSON_checker_char(JSON_checker jc, int next_char, JSON_decoder* pjo);

// A new OBJECT or ARRAY node appended to parent (which may be NULL); NULL when
// memory runs out or parent has no free slot.
JSON_decoder JSON_new_object(JSON_decoder parent);
JSON_decoder JSON_new_array(JSON_decoder parent);

// Scanner resets: the text buffer and its count; the number and literal state.
void JSON_clear_key(char* key, int* key_count);
void JSON_clear_value(void);

// Accessors. A value accessor on a node of another kind gives 0, 0.0 or NULL;
// a child index outside 0 .. count-1 gives NULL.
JSON_type_t JSON_util_get_type(JSON_decoder jo);
int JSON_util_get_child_count(JSON_decoder jo);
char* JSON_util_get_key(JSON_decoder jo);
JSON_decoder JSON_util_get_child(JSON_decoder jo, int i);
char* JSON_util_get_string(JSON_decoder jo);
int JSON_util_get_int(JSON_decoder jo);  // the low 32 bits
U64 JSON_util_get_int64(JSON_decoder jo);
double JSON_util_get_real(JSON_decoder jo);

// Debug dump of an OBJECT or ARRAY node and everything below it to the trace.
void JSON_util_print(JSON_decoder jo, int level);
// Walks the tree below jo depth-first; has no effect.
void JSON_print(JSON_decoder jo);

// Test seam: the allocator of nodes and value blocks (NULL restores malloc).
void JSON_vSetAllocator(void* (*pfAlloc)(size_t));

// ---------------------------------------------------------------------------
// Encoder

enum state { STATE_GO = 0, STATE_OK = 1, STATE_KEY = 2, STATE_OBJECT_END = 3, STATE_ARRAY_END = 4 };

typedef struct JSON_encoder_struct {
  U32 valid;   // JSON_VALID while the encoder lives, 0 once released
  int state;   // enum state: what was written last
  int depth;   // capacity of the mode stack, 200
  int top;     // top entry of the stack, also the indentation level
  int* stack;  // modes: MODE_DONE, then MODE_OBJECT or MODE_ARRAY per open container
} * JSON_encoder;

// Opens the outermost container on fp: "{" for JSON_TYPE_OBJECT, "[" for any
// other kind. NULL when memory runs out.
JSON_encoder new_JSON_encoder(FILE* fp, JSON_type_t eType);
// Writes one item (a value, an opening or a closing) on a line of its own,
// indented three spaces per level, names and texts escaped. value is a text
// for STRING, an S32* for INT, a U64* for INT64, a float* for REAL. 0, or -1
// when an opening would nest beyond 198 levels inside the outermost container
// (nothing is written then).
int JSON_encode(JSON_encoder jc, int type, const char* objName, void* value, FILE* fp);
// Closes the outermost container ("\n}\n" or "\n]\n") and releases the
// encoder; 0. A released encoder writes nothing.
int JSON_encoder_done(JSON_encoder jc, FILE* fp, JSON_type_t eType);
// Appends a line feed and 3 spaces per level to s.
void JSON_LineReturn(JSON_encoder jc, char* s);

// ---------------------------------------------------------------------------
// Memory-card product ids: no card is ever found.

typedef struct JSON_product_id_s {
  char* cProduct_id;
  char* cVersion;
  char* cNotes;
  struct JSON_product_id_s* next;
} * JSON_product_id_ptr;

typedef enum {
  JSON_DISABLE_CARD_NOT_FOUND = -1,
  JSON_DISABLE_COMPLETE = 0,
  JSON_DISABLE_FAILED = 1
} JSON_disable_t;

S32 U_JSON_s32FindDeviceNumber(char* pEncrypTxt);                                      // -1
BOOLEAN U_JSON_bGetProductIds(char* sDeviceId, JSON_product_id_ptr* ppProductIdList);  // FALSE
S32 U_JSON_s32DisableProductId(char* pcDeviceId, char* pcProductId);                   // -1
char* U_JSON_pcCreateMMCEntry(char* pcDeviceId, char* pcProductId, char* cDownloadDir,
                              char* pcPath);  // NULL
