/*
 * Writes a decoded JSON tree back out as compact JSON text and, while walking it, adds a line to
 * the caller's problem string for each node that breaks the tree layout. SUPPORT_JsonFromTree
 * checks the root, then appendValue dispatches on each node's type, recursing through appendObject
 * and appendArray. These call check for every child slot, so a malformed tree still yields text
 * alongside its list of problems. The rest of the file gives tests a scratch directory, a Python
 * reference run over files, and a whole-file reader.
 */
#include "json_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void appendString(std::string& s, const char* z) {
  s += '"';
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(z); *p != 0; p++) {
    if (*p == '"' || *p == '\\') {
      s += '\\';
      s += static_cast<char>(*p);
    } else if (*p < 0x20) {
      char ac[8];
      snprintf(ac, sizeof ac, "\\u%04x", *p);
      s += ac;
    } else {
      s += static_cast<char>(*p);
    }
  }
  s += '"';
}

// A child is linked when it points back to this parent and its iDepth equals its slot index; a
// null child is reported rather than dereferenced.
void check(JSON_decoder parent, int i, std::string* pProblems) {
  JSON_decoder child = JSON_util_get_child(parent, i);
  if (child == nullptr || child->parent != parent || child->iDepth != i) {
    *pProblems +=
        "child " + std::to_string(i) + " of node with key '" + parent->key + "' is not linked to its slot\n";
  }
}

void appendValue(std::string& s, JSON_decoder jo, std::string* pProblems);

void appendObject(std::string& s, JSON_decoder jo, std::string* pProblems) {
  s += '{';
  for (int i = 0; i < JSON_util_get_child_count(jo); i++) {
    check(jo, i, pProblems);
    JSON_decoder child = JSON_util_get_child(jo, i);
    if (i > 0) {
      s += ',';
    }
    appendString(s, JSON_util_get_key(child));
    s += ':';
    appendValue(s, child, pProblems);
  }
  s += '}';
}

void appendArray(std::string& s, JSON_decoder jo, std::string* pProblems) {
  s += '[';
  for (int i = 0; i < JSON_util_get_child_count(jo); i++) {
    check(jo, i, pProblems);
    JSON_decoder child = JSON_util_get_child(jo, i);
    // Array elements must carry an empty key; one with a key is reported but still written.
    if (child->key[0] != '\0') {
      *pProblems += "array element " + std::to_string(i) + " has a key\n";
    }
    if (i > 0) {
      s += ',';
    }
    appendValue(s, child, pProblems);
  }
  s += ']';
}

void appendValue(std::string& s, JSON_decoder jo, std::string* pProblems) {
  const JSON_type_t type = JSON_util_get_type(jo);
  const bool bScalar = type != JSON_TYPE_OBJECT && type != JSON_TYPE_ARRAY;
  // In this layout a scalar counts itself as its one child, so any count other than 1 is reported.
  if (bScalar && JSON_util_get_child_count(jo) != 1) {
    *pProblems +=
        "scalar with key '" + std::string(jo->key) + "' has count " + std::to_string(jo->iCount) + "\n";
  }
  char ac[64];
  switch (type) {
    case JSON_TYPE_STRING:
      appendString(s, JSON_util_get_string(jo));
      break;
    case JSON_TYPE_INT:
      // The cast to unsigned means a stored -1 prints as 18446744073709551615.
      snprintf(ac, sizeof ac, "%llu", static_cast<unsigned long long>(JSON_util_get_int64(jo)));
      s += ac;
      break;
    case JSON_TYPE_REAL: {
      // %.17g keeps every digit of a double, but 3.0 prints as "3", so ".0" is appended to keep it
      // a real; "1e+20" already has an 'e' and is left alone.
      snprintf(ac, sizeof ac, "%.17g", JSON_util_get_real(jo));
      std::string sNumber = ac;
      if (sNumber.find_first_of(".e") == std::string::npos) {
        sNumber += ".0";
      }
      s += sNumber;
      break;
    }
    case JSON_TYPE_BOOLEAN_TRUE:
    case JSON_TYPE_BOOLEAN_FALSE:
    case JSON_TYPE_NULL:
      if (jo->value[0] != nullptr) {
        *pProblems += "literal with key '" + std::string(jo->key) + "' has a value block\n";
      }
      s += type == JSON_TYPE_BOOLEAN_TRUE ? "true" : type == JSON_TYPE_BOOLEAN_FALSE ? "false" : "null";
      break;
    case JSON_TYPE_OBJECT: {
      // A member whose value is an array holds the ARRAY node as its one child.
      JSON_decoder first = JSON_util_get_child(jo, 0);
      if (JSON_util_get_child_count(jo) == 1 && JSON_util_get_type(first) == JSON_TYPE_ARRAY) {
        check(jo, 0, pProblems);
        appendArray(s, first, pProblems);
      } else {
        appendObject(s, jo, pProblems);
      }
      break;
    }
    case JSON_TYPE_ARRAY:
      appendArray(s, jo, pProblems);
      break;
    default:
      *pProblems += "node of kind " + std::to_string(type) + "\n";
      break;
  }
}

}  // namespace

std::string SUPPORT_JsonFromTree(JSON_decoder root, std::string* pProblems) {
  std::string s;
  // Only the root may have no parent and an empty key.
  if (root->parent != nullptr || root->key[0] != '\0') {
    *pProblems += "root has a parent or a key\n";
  }
  appendValue(s, root, pProblems);
  return s;
}

SUPPORT_TempDir::SUPPORT_TempDir() {
  // mkdtemp fills in the XXXXXX in place; on failure m_sPath stays empty, so the destructor
  // removes nothing.
  std::string s = (std::filesystem::temp_directory_path() / "sh_json_XXXXXX").string();
  if (mkdtemp(s.data()) != nullptr) {
    m_sPath = s;
  }
}

SUPPORT_TempDir::~SUPPORT_TempDir() {
  if (!m_sPath.empty()) {
    std::error_code ec;
    // The error_code overload reports failure through ec, so the destructor does not throw.
    std::filesystem::remove_all(m_sPath, ec);
  }
}

std::string SUPPORT_TempDir::write(const std::string& sName, const std::string& sBytes) const {
  const std::string sPath = m_sPath + "/" + sName;
  // trunc replaces any earlier file of that name, and binary writes the bytes without newline
  // translation.
  std::ofstream(sPath, std::ios::binary | std::ios::trunc) << sBytes;
  return sPath;
}

std::vector<std::string> SUPPORT_JsonOracle(const std::string& sMode, const std::vector<std::string>& files) {
  std::vector<std::string> args = {sMode};
  // The mode goes first, then the files in the order given, as the script's arguments.
  args.insert(args.end(), files.begin(), files.end());
  return SUPPORT_Python("tests/accessories/json_oracle.py", args);
}

std::string SUPPORT_ReadFile(const std::string& sPath) {
  std::ifstream in(sPath, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
