// JSON encoder: writes a text item by item to an open stream, one item per
// line, indented three spaces per level, " : " between a name and its value.
#include "accessories/u_json.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int INDENT = 3;  // spaces per level

// Appends text as the inside of a JSON string: quote, backslash and the
// control characters escaped, every other byte (also 128-255) as it stands.
void appendEscaped(std::string& s, const char* zText) {
  // The bytes are read as U8 so that 128-255 stay above 0x20 and pass through unchanged; as plain
  // char they could compare as negative and be escaped.
  for (const U8* p = reinterpret_cast<const U8*>(zText); *p != '\0'; p++) {
    switch (*p) {
      case '"':
        s += "\\\"";
        break;
      case '\\':
        s += "\\\\";
        break;
      case '\b':
        s += "\\b";
        break;
      case '\f':
        s += "\\f";
        break;
      case '\n':
        s += "\\n";
        break;
      case '\r':
        s += "\\r";
        break;
      case '\t':
        s += "\\t";
        break;
      default:
        if (*p < 0x20) {
          char acHex[8];
          snprintf(acHex, sizeof acHex, "\\u%04X", *p);
          s += acHex;
        } else {
          s += static_cast<char>(*p);
        }
        break;
    }
  }
}

void appendQuoted(std::string& s, const char* zText) {
  s += '"';
  // A null text is written as the empty string "".
  appendEscaped(s, zText != nullptr ? zText : "");
  s += '"';
}

void appendLineReturn(std::string& s, int top) {
  s += '\n';
  // A new line, then three spaces per level: top 2 gives a line break and six spaces, and a top of
  // 0 or below gives no indentation.
  s.append(static_cast<size_t>(top > 0 ? top * INDENT : 0), ' ');
}

void write(const std::string& s, FILE* fp) { fwrite(s.data(), 1, s.size(), fp); }

// The value part of a scalar item; false when the value is missing.
bool appendValue(std::string& s, int type, void* value) {
  // 48 bytes hold the widest result: a float near 3.4e38 prints as 39 digits, a sign and ".0000",
  // which is 45 characters plus the terminator.
  char ac[48];
  switch (type) {
    case JSON_TYPE_STRING:
      if (value == nullptr) {
        return false;
      }
      appendQuoted(s, static_cast<const char*>(value));
      return true;
    case JSON_TYPE_INT:
      if (value == nullptr) {
        return false;
      }
      snprintf(ac, sizeof ac, "%d", static_cast<int>(*static_cast<S32*>(value)));
      break;
    case JSON_TYPE_INT64:
      if (value == nullptr) {
        return false;
      }
      snprintf(ac, sizeof ac, "%llu", static_cast<unsigned long long>(*static_cast<U64*>(value)));
      break;
    case JSON_TYPE_REAL:
      if (value == nullptr) {
        return false;
      }
      // The float is widened and printed with four decimals: 2.5 gives "2.5000".
      snprintf(ac, sizeof ac, "%.4f", static_cast<double>(*static_cast<float*>(value)));
      break;
    // Opening items need no value pointer; JSON_encode pushes the new level after the bracket is
    // added.
    case JSON_TYPE_OBJECT:
      snprintf(ac, sizeof ac, "{");
      break;
    case JSON_TYPE_ARRAY:
      snprintf(ac, sizeof ac, "[");
      break;
    case JSON_TYPE_BOOLEAN_TRUE:
      snprintf(ac, sizeof ac, "true");
      break;
    case JSON_TYPE_BOOLEAN_FALSE:
      snprintf(ac, sizeof ac, "false");
      break;
    default:
      snprintf(ac, sizeof ac, "null");
      break;
  }
  s += ac;
  return true;
}

}  // namespace

JSON_encoder new_JSON_encoder(FILE* fp, JSON_type_t eType) {
  if (fp == nullptr) {
    return nullptr;
  }
  // The root bracket is written at once; stack[0] holds MODE_DONE below the root level at
  // stack[1], so top starts at 1 and root items are indented three spaces.
  JSON_encoder jc = static_cast<JSON_encoder>(malloc(sizeof(JSON_encoder_struct)));
  if (jc == nullptr) {
    return nullptr;
  }
  jc->stack = static_cast<int*>(calloc(JSON_MAX_DEPTH, sizeof(int)));
  if (jc->stack == nullptr) {
    free(jc);
    return nullptr;
  }
  jc->valid = JSON_VALID;
  jc->state = STATE_GO;
  jc->depth = JSON_MAX_DEPTH;
  const bool bObject = eType == JSON_TYPE_OBJECT;
  jc->stack[0] = MODE_DONE;
  jc->stack[1] = bObject ? MODE_OBJECT : MODE_ARRAY;
  jc->top = 1;
  write(bObject ? "{" : "[", fp);
  return jc;
}

int JSON_encode(JSON_encoder jc, int type, const char* objName, void* value, FILE* fp) {
  if (jc == nullptr || jc->valid != JSON_VALID || fp == nullptr) {
    return 0;
  }
  std::string s;
  // A finished item or a closed level before this one needs a comma; STATE_GO, just after an
  // opening bracket, needs none, and any other state writes nothing.
  if (jc->state == STATE_KEY || jc->state == STATE_OBJECT_END || jc->state == STATE_ARRAY_END) {
    s = ",";
  } else if (jc->state != STATE_GO) {
    return 0;
  }

  if (type == JSON_TYPE_OBJECT_END || type == JSON_TYPE_ARRAY_END) {
    // A closing bracket stands on a line of its own, level with its
    // opening line, and never follows a comma.
    const bool bObject = type == JSON_TYPE_OBJECT_END;
    // The level is popped only when its mode matches the bracket, so a mismatched bracket is
    // written at the current level.
    if (jc->top > 0 && jc->stack[jc->top] == (bObject ? MODE_OBJECT : MODE_ARRAY)) {
      jc->top -= 1;
    }
    s.clear();
    appendLineReturn(s, jc->top);
    s += bObject ? "}" : "]";
    jc->state = bObject ? STATE_OBJECT_END : STATE_ARRAY_END;
    write(s, fp);
    return 0;
  }

  const bool bOpening = type == JSON_TYPE_OBJECT || type == JSON_TYPE_ARRAY;
  // stack has depth entries and the push goes to index top + 1, so an opening item is refused once
  // that index would reach depth; nothing is written and the state stays.
  if (bOpening && jc->top + 1 >= jc->depth) {
    return -1;
  }
  appendLineReturn(s, jc->top);
  const bool bKnown = type >= JSON_TYPE_STRING && type < JSON_TYPE_UNKNOWN;
  if (bKnown) {
    std::string sItem;
    if (jc->stack[jc->top] != MODE_ARRAY) {
      appendQuoted(sItem, objName);
      sItem += " : ";
    }
    // A missing value returns -1 before anything is written and leaves the state as it was, so the
    // next item still gets the right comma.
    if (!appendValue(sItem, type, value)) {
      return -1;
    }
    s += sItem;
    // An opening item moves one level deeper with STATE_GO, so its first member gets no comma; a
    // scalar sets STATE_KEY, so the next item gets one.
    if (bOpening) {
      jc->stack[++jc->top] = type == JSON_TYPE_OBJECT ? MODE_OBJECT : MODE_ARRAY;
      jc->state = STATE_GO;
    } else {
      jc->state = STATE_KEY;
    }
  }
  write(s, fp);
  return 0;
}

int JSON_encoder_done(JSON_encoder jc, FILE* fp, JSON_type_t eType) {
  if (jc == nullptr || jc->valid != JSON_VALID) {
    return 0;
  }
  if (fp != nullptr) {
    // The closing bracket follows eType, not the stack, and levels still open are not closed here.
    write(eType == JSON_TYPE_OBJECT ? "\n}\n" : "\n]\n", fp);
  }
  jc->valid = 0;
  free(jc->stack);
  free(jc);
  return 0;
}

// Appends a line break and the current indentation to s with strcat, so s must be terminated and
// have room for 1 + 3 * top more characters.
void JSON_LineReturn(JSON_encoder jc, char* s) {
  std::string sLine;
  appendLineReturn(sLine, jc->top);
  strcat(s, sLine.c_str());
}
