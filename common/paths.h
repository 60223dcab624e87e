// Small path helpers both programs use.
#pragma once
#include <string>

// Everything before the last backslash or slash; empty when the path has neither.
std::wstring FolderOfPath(const std::wstring& path);

// The full path of this program's own executable, of any length; empty on failure.
std::wstring ModulePath();
