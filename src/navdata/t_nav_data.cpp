// The navigation-data transfer stream.
#include "navdata/t_nav_data.h"

void T_NAV_DATA_vFixBadStaymarkIcon(U16 u16Index, U8 u8Version) {
  (void)u16Index;
  (void)u8Version;
}
