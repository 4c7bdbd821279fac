// Power driver of the board.
#pragma once

// Ends the process with status 10 (the exit line names this driver).
[[noreturn]] void DD_POWER_vShutdown();

// Nothing to set up on this board.
void DD_POWER_vSetupPins();
