// nvpoke's entry: the command line as a shell hands it over (argv[0] the
// program's name); the run's messages go to standard output. Returns 0 at
// the end of a run; a fatal error ends the process with status -1.
#pragma once

int nvpoke_main(int argc, char** argv);
