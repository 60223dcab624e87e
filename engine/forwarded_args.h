// The GUI-mode command-line arguments other than --gui, each quoted, joined by single
// spaces. Written once at start-up before any other thread exists; read-only after.
#pragma once
#include <string>

extern std::wstring ForwardedArgs;
