// Power-off of the unit (host layer).
#pragma once

// Powers the unit off: DD_POWER_vShutdown (status 10). Never returns.
[[noreturn]] void H_SHUTDOWN_vShutdown();
