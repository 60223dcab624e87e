/*
 * Loads and saves an install folder's manifest through ParseManifest and FormatManifest. Reading
 * sorts every outcome into Missing, Unreadable or Ok, and writing goes through a sibling temporary
 * file that is then renamed over the old one.
 */
#include "manifest_file.h"

#include "file_ops.h"
#include "unique_handle.h"

namespace lirvosetup {

ManifestState ReadManifestFile(const std::wstring& path, Manifest& manifest) {
    manifest = Manifest{};
    UniqueHandle h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!h) {
        DWORD error = GetLastError();
        // Only a missing file or folder counts as Missing; any other open failure, such as denied
        // access, is Unreadable.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ManifestState::Missing
                                                                              : ManifestState::Unreadable;
    }
    std::string bytes;
    char buffer[65536];
    DWORD got = 0;
    for (;;) {
        if (!ReadFile(h.get(), buffer, sizeof(buffer), &got, nullptr)) return ManifestState::Unreadable;
        if (got == 0) break;
        bytes.append(buffer, got);
        // Checked after each append, so at most one buffer past the cap is ever held.
        if (bytes.size() > (16u << 20)) return ManifestState::Unreadable;  // no manifest of ours is that long
    }
    return ParseManifest(bytes, manifest) ? ManifestState::Ok : ManifestState::Unreadable;
}

bool RewriteManifestFile(const std::wstring& path, const Manifest& manifest, DWORD& error) {
    const std::wstring temp = path + kNewSuffix;
    if (!WriteWholeFile(temp, FormatManifest(manifest), error)) {
        DeleteFileW(temp.c_str());
        return false;
    }
    if (!MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Taken before DeleteFileW, which would otherwise overwrite the last error.
        error = GetLastError();
        DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace lirvosetup
