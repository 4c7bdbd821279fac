#pragma once

// Where this build tree's checkout and outputs lie, and the project's
// programs that a test program starts. CMake writes them into files of
// their own (support_paths.cpp for the tree, test_NAME_programs.cpp for each
// test program), not onto the case files' compile lines: a path of the
// checkout there would make every case file's object differ from one
// checkout to the next, and a new clone would find none of them in the
// compiler cache.

// The checkout's top folder, without a trailing slash.
const char* SUPPORT_zSourceDir();

// The build tree's top folder, without a trailing slash.
const char* SUPPORT_zBinaryDir();

// The file to start for the project's program zName ("nvpeek", "nvpoke",
// "sonarhead", ...), as the test program's folder names it among its
// programs; the test fails, and an empty string comes back, for any other.
const char* SUPPORT_zProgram(const char* zName);
