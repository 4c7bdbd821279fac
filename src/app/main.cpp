/*
 * Runs Main through L_UTILS_main with the command line, returning its result.
 */
#include "app/h_main.h"
#include "kernel/l_utils.h"

int main(int argc, char** argv) { return L_UTILS_main(argc, argv, Main); }
