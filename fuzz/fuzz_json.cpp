// Fuzz target of the JSON decoder and the anchor protocol's messages: the
// input, NUL-ended, is framed, decoded (the tree walked and released) and
// parsed as a message. Every message the parser accepts is composed and
// parsed again (it must give the same message and compose to the same text)
// and then executed, with a few requests waiting for answers and a hook that
// records what the unit sends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "accessories/u_bluetooth_vorrel.h"
#include "accessories/u_json.h"

namespace {

std::string s_sRoot;
int s_nSent = 0;

int recordHook(vorrelMessage* pMsg, void*) {
  std::vector<U8> buffer(1 << 16);
  if (U_BLUETOOTH_VORREL_nComposeVorrelMessage(pMsg, buffer.data(), static_cast<int>(buffer.size())) <= 0) {
    abort();  // the unit's own messages always compose
  }
  s_nSent += 1;
  return 0;
}

int onResult(vorrelAddress*, U32, vorrelMsgType, vorrelMethod, vorrelResultCode, void*) { return 0; }

// A few requests to the peer the seeds answer (the address the input comes
// from), ids from 1001 as the seeds use them.
void registerRequests(vorrelAddress* pPeer) {
  void* pf = reinterpret_cast<void*>(onResult);
  U_BLUETOOTH_VORREL_nClearAllCallbacks(pPeer);
  for (int i = 0; i < 3; i++) {
    U_BLUETOOTH_VORREL_nAddCallback(pPeer, 1001 + static_cast<U32>(i), vorrelMethodSetVorrelMode,
                                    vorrelCallbackTypeResult, pf, nullptr, TRUE);
  }
  U_BLUETOOTH_VORREL_nGetVorrelMode(pPeer, nullptr, nullptr);
  U_BLUETOOTH_VORREL_nNotifyVorrelDepth(pPeer, TRUE, nullptr, nullptr);
  U_BLUETOOTH_VORREL_nGetDeviceInfo(pPeer, nullptr, nullptr);
}

size_t walk(JSON_decoder jo) {
  size_t n = strlen(JSON_util_get_key(jo));
  switch (JSON_util_get_type(jo)) {
    case JSON_TYPE_STRING:
      n += strlen(JSON_util_get_string(jo));
      break;
    case JSON_TYPE_INT:
      n += static_cast<size_t>(JSON_util_get_int64(jo) & 1);
      break;
    case JSON_TYPE_REAL:
      n += JSON_util_get_real(jo) > 0.0 ? 1 : 0;
      break;
    case JSON_TYPE_OBJECT:
    case JSON_TYPE_ARRAY:
      for (int i = 0; i < JSON_util_get_child_count(jo); i++) {
        JSON_decoder child = JSON_util_get_child(jo, i);
        if (child == nullptr || child->parent != jo) {
          abort();
        }
        n += walk(child);
      }
      break;
    default:
      break;
  }
  return n;
}

std::string compose(vorrelMessage* pMsg) {
  std::vector<U8> buffer(1 << 16);
  const int n =
      U_BLUETOOTH_VORREL_nComposeVorrelMessage(pMsg, buffer.data(), static_cast<int>(buffer.size()));
  if (n <= 0) {
    abort();  // every parsed message has names for all it carries
  }
  return std::string(buffer.begin(), buffer.begin() + n);
}

void sameHeader(const vorrelMessage& a, const vorrelMessage& b) {
  if (a.eVorrelHeaderMask != b.eVorrelHeaderMask || a.u32ApiVer != b.u32ApiVer || a.u32MsgId != b.u32MsgId ||
      a.eMsgType != b.eMsgType || a.eVorrelMethod != b.eVorrelMethod || a.eVorrelResult != b.eVorrelResult ||
      a.sVorrelParams.eVorrelParamMask != b.sVorrelParams.eVorrelParamMask) {
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  s_sRoot = (std::filesystem::temp_directory_path() / "sh_fuzz_json_XXXXXX").string();
  if (mkdtemp(s_sRoot.data()) == nullptr) {
    abort();
  }
  std::filesystem::create_directories(s_sRoot + "/tmp/varnoth");
  setenv("SONARHEAD_ROOT", s_sRoot.c_str(), 1);
  U_BLUETOOTH_VORREL_nSetVorrelControlMsgCallback(recordHook, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  std::vector<U8> text(pData, pData + nSize);
  text.push_back('\0');

  int nStart = 0;
  int nLength = 0;
  if (U_BLUETOOTH_VORREL_bCompleteVorrelMessage(text.data(), static_cast<int>(nSize), &nStart, &nLength) &&
      (nStart < 0 || nLength <= 0 || static_cast<size_t>(nStart) + static_cast<size_t>(nLength) > nSize)) {
    abort();
  }

  JSON_decoder root = new_JSON_decoder(reinterpret_cast<char*>(text.data()));
  if (root != nullptr) {
    walk(root);
    JSON_print(root);
    JSON_decoder_done(root);
  }

  vorrelAddress sSource = {{1, 2, 3, 4, 5, 6}, 1};
  vorrelMessage msg;
  if (U_BLUETOOTH_VORREL_nParseVorrelMessage(&sSource, text.data(), static_cast<int>(nSize), &msg) == 0) {
    const std::string sFirst = compose(&msg);
    vorrelMessage again;
    if (U_BLUETOOTH_VORREL_nParseVorrelMessage(&sSource, reinterpret_cast<const U8*>(sFirst.c_str()),
                                               static_cast<int>(sFirst.size()), &again) != 0) {
      abort();
    }
    sameHeader(msg, again);
    if (compose(&again) != sFirst) {
      abort();
    }
    registerRequests(&sSource);
    U_BLUETOOTH_VORREL_nExecuteVorrelMessage(&msg);
    for (int i = 0; i < 21; i++) {
      U_BLUETOOTH_VORREL_vTimerTick();
    }
  }
  return 0;
}
