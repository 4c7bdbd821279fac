// The nvpoke program: its entry, apart so that the tests can run the tool's
// code through a recorded file layer.
#include "nvpoke.h"

int main(int argc, char** argv) { return nvpoke_main(argc, argv); }
