// Reads the names of the DLLs that a PE image imports: its import table (loaded with the
// image) and its delay-import table (loaded at the first call), as the header names them.
#pragma once
#include <string>
#include <vector>

struct ImportedDlls {
    std::vector<std::string> direct;
    std::vector<std::string> delayed;
};

bool ReadImportedDlls(const std::string& image, ImportedDlls& dlls, std::string& error);
