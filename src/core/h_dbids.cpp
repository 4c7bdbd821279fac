// The settings-ID registry as a table, for tests and tools that list ids,
// and the look-up of an id the system knows.

#include "core/h_dbids.h"

#include <algorithm>
#include <array>

const H_DBIDS_ROW H_DBIDS_aRegistry[] = {
#define H_DBIDS_ROW_OF(name, what) {DBID_##name, #name, what},
    H_DBIDS_LIST(H_DBIDS_ROW_OF)
#undef H_DBIDS_ROW_OF
};

const std::size_t H_DBIDS_nRegistry = sizeof H_DBIDS_aRegistry / sizeof H_DBIDS_aRegistry[0];

namespace {

// The registry's ids in order, for a binary search.
using SORTED_IDS = std::array<FOURCHARID, sizeof H_DBIDS_aRegistry / sizeof H_DBIDS_aRegistry[0]>;

SORTED_IDS s_sortedIds() {
  SORTED_IDS ids{};
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = H_DBIDS_aRegistry[i].Id;
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace

BOOLEAN H_DBIDS_bKnown(FOURCHARID id) {
  static const SORTED_IDS s_ids = s_sortedIds();
  return std::binary_search(s_ids.begin(), s_ids.end(), id) ? TRUE : FALSE;
}
