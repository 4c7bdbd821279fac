// Runs the repository's Python scripts (reference results, generators) from
// tests.
#pragma once

#include <string>
#include <vector>

// Runs a Python script of the repository (path from its top) with the
// arguments and returns its output lines; empty when it cannot run or fails.
std::vector<std::string> SUPPORT_Python(const std::string& sScript, const std::vector<std::string>& args);
