// Reading and writing the manifest file of an install folder.
#pragma once
#include <windows.h>

#include <string>

#include "manifest.h"

namespace lirvosetup {

enum class ManifestState {
    Missing,     // no manifest in the folder: nothing of ours is installed there
    Unreadable,  // present but cannot be opened, or not our format
    Ok,
};

ManifestState ReadManifestFile(const std::wstring& path, Manifest& manifest);

// Replaces the manifest by one that lists what `manifest` says (written beside and renamed
// into place, so a reader never sees half of it).
bool RewriteManifestFile(const std::wstring& path, const Manifest& manifest, DWORD& error);

}  // namespace lirvosetup
