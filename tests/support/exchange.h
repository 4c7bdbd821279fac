// The exchange of persistent files between two builds of the unit (the
// host's and the unit processor's, scripts/cross-test): a test writes the
// files its build makes from fixed content into a folder, and the other
// build's same test reads them there, as a unit reads what another unit or
// an older program left. The environment chooses: SH_EXCHANGE "write" or
// "read", SH_EXCHANGE_DIR the folder. Without them the exchange tests skip.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "kernel/l_types.h"

enum class SUPPORT_EXCHANGE { NONE, WRITE, READ };

// The mode the environment asks for (NONE when either variable is unset
// or the mode word is neither "write" nor "read").
SUPPORT_EXCHANGE SUPPORT_eExchange();

// The files of one kind (sKind: "store", "nav", ...) by name relative to
// the kind's folder under SH_EXCHANGE_DIR: written anew (the kind's folder
// emptied first), or read back whole (empty when the folder is missing).
void SUPPORT_vExchangeWrite(const std::string& sKind, const std::map<std::string, std::vector<U8>>& files);
std::map<std::string, std::vector<U8>> SUPPORT_exchangeRead(const std::string& sKind);
