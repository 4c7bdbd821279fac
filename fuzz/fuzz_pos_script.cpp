// Fuzz target of the point-of-sale demo's script interpreter: the input is a
// script put in place of the built-in one and stepped through the test
// substitute (no timer runs, no task is asked) for the set-up, the preamble
// and 60 steps, drawing the demo's layer after each. Whatever the script,
// the player plays on or stops with one of its errors, its chapter stack
// stays within its five chapters, its balloon text ends inside its buffer,
// and it never reads or writes outside its buffers.
//
// scripts/fuzz: 3000 runs (each input plays and draws 68 steps).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/h_database.h"
#include "graphics/g_buffers.h"
#include "graphics/g_truetype.h"
#include "kernel/l_utils.h"
#include "ui/t_keyboard.h"

namespace {

std::string s_sRoot;
BITMAP* s_pBitmap = nullptr;
std::vector<uint32_t> s_pixels(800 * 480 / 2);

void s_vTimer(TICKS) {}
LAYER_ID s_eView(char* zName) {
  return std::strcmp(zName, "SONAR VIEW") == 0 ? SONAR_VIEW_PRIORITY : UNKNOWN_VIEW;
}
void s_vKey(U32, CURSOR_POSITION) {}
void s_vReset() {}
BOOLEAN s_bPhoto(BITMAP**, char*) { return TRUE; }
const T_KEYBOARD_POS_HOOKS s_hooks = {s_vTimer, s_eView, s_vKey, s_vReset, s_bPhoto};

void s_vCheck(const T_KEYBOARD_POS_STATE& s) {
  if (s.eError > ERR_NO_PHOTO) abort();
  if (s.s32StackTop < -1 || s.s32StackTop > 4) abort();
  if (s.s32ActiveChapter < -1 || s.s32ActiveChapter > s.s32StackTop) abort();
  if (std::memchr(s.acBalloonTitle, 0, sizeof s.acBalloonTitle) == nullptr) abort();
  for (const auto& acName : s.acChapterName) {
    if (std::memchr(acName, 0, sizeof acName) == nullptr) abort();
  }
  if (s.u32BalloonWidth > 800) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  s_sRoot = (std::filesystem::temp_directory_path() / "sh_fuzz_pos_XXXXXX").string();
  if (mkdtemp(s_sRoot.data()) == nullptr) abort();
  std::atexit([] { std::filesystem::remove_all(s_sRoot); });
  // An empty root: no photo is found anywhere.
  setenv("SONARHEAD_ROOT", s_sRoot.c_str(), 1);
  L_UTILS_vInitKernel();
  H_DATABASE_vInit();
  if (!G_TRUETYPE_bInit()) abort();
  s_pBitmap = G_BUFFERS_pCreateFullScreenBitmapHeader();
  s_pBitmap->pBuffer = s_pixels.data();
  T_KEYBOARD_vSetPOSHooks(&s_hooks);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  // The script's bytes live only as long as the input: a copy of its own.
  const std::vector<U8> script(pData, pData + nSize);
  T_KEYBOARD_vSetPOSScript(script.empty() ? reinterpret_cast<const U8*>("") : script.data(),
                           static_cast<U32>(script.size()));
  T_KEYBOARD_vRestartTutorial();
  WINDOW_SPECIFICATION window{};
  for (int i = 0; i < 68; ++i) {
    T_KEYBOARD_vPOSTick();
    T_KEYBOARD_vDrawPOSMessage(s_pBitmap, &window);
    s_vCheck(T_KEYBOARD_sPOSState());
  }
  T_KEYBOARD_vSetPOSScript(nullptr, 0);
  return 0;
}
