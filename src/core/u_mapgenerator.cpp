// Map-generator utility of a feature this unit leaves out.
#include "core/u_mapgenerator.h"

#include "core/h_database.h"

void U_MAPGENERATOR_bSetDwlUpdated(void) {
  H_DATABASE_bUpdateValueU32(DBID_CACD, TRUE, P_NORMAL);
  H_DATABASE_bUpdateValueU32(DBID_CALL, TRUE, P_NORMAL);
}
