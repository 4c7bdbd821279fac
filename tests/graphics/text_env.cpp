// The system around the text tests: the kernel (message heap and locks)
// and the settings database that hold the model and the language.
#include "core/h_database.h"
#include "core/h_dbids.h"
#include "graphics/u_wstring.h"
#include "support/db_support.h"
#include "text_env.h"

namespace {

void Boot() {
  static const bool booted = [] {
    DB_SUPPORT_vSetUp();
    return true;
  }();
  (void)booted;
}

}  // namespace

void TEXTENV_vSetModel(bool bDomestic) {
  Boot();
  // 592 is the default model, with the wide face; 471 stands for no model,
  // which counts as domestic.
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SMDL"), bDomestic ? 471 : 592, P_HIGHEST);
}

void TEXTENV_vSetLanguage(int nLanguage) {
  Boot();
  H_DATABASE_bUpdateValueU32(H_DBIDS_Id("SLNG"), U32(nLanguage), P_HIGHEST);
  U_WSTRING_vUpdateCurrentLanguage();
}
