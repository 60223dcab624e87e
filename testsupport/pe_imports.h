// Reads the names of the DLLs that a PE image imports (normal and delay-load tables).
#pragma once
#include <string>
#include <vector>

bool ReadImportedDlls(const std::string& image, std::vector<std::string>& dlls, std::string& error);
