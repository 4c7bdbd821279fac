// The settings-ID registry as a table, for tests and tools that list ids.

#include "core/h_dbids.h"

const H_DBIDS_ROW H_DBIDS_aRegistry[] = {
#define H_DBIDS_ROW_OF(name, what) {DBID_##name, #name, what},
    H_DBIDS_LIST(H_DBIDS_ROW_OF)
#undef H_DBIDS_ROW_OF
};

const std::size_t H_DBIDS_nRegistry = sizeof H_DBIDS_aRegistry / sizeof H_DBIDS_aRegistry[0];
