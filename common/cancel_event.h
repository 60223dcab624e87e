// How the wizard asks a running engine to stop: an inheritable manual-reset event whose
// handle value the engine finds in its environment. The engine looks at it between
// install steps and, once it is set, rolls back and exits with EngineExit::Cancelled.
#pragma once
#include <windows.h>

#include <string>

constexpr wchar_t kCancelEventVariable[] = L"LIRVO_CANCEL_EVENT";

// The handle value as the variable carries it: decimal digits.
std::wstring HandleValueText(HANDLE handle);
// The handle a value names; nullptr for anything but plain decimal digits of a non-zero
// value that fits a handle.
HANDLE ParseHandleValue(const std::wstring& text);

// A Unicode environment block (NAME=value\0...\0\0): `block` (nullptr: empty) with every
// entry of `name` (any case) replaced by name=value.
std::wstring EnvironmentBlockWith(const wchar_t* block, const std::wstring& name, const std::wstring& value);
