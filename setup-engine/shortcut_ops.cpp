/*
 * Creates and reads shell link files through the shell's link object. SaveShortcut fills an
 * IShellLinkW from a ShortcutSpec and saves it through IPersistFile; ReadShortcutTarget loads a
 * link and recovers its target path. Both create a fresh COM object on each call and release every
 * interface they obtained before returning.
 */
#include "shortcut_ops.h"

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace lirvosetup {

// Each setter runs only while hr is still a success, so the caller gets the HRESULT of the first
// failing step, and empty optional fields are never set. Example: if SetWorkingDirectory fails,
// the icon, description and save are skipped and its HRESULT is returned.
HRESULT SaveShortcut(const std::wstring& path, const ShortcutSpec& spec) {
    IShellLinkW* link = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link));
    if (FAILED(hr)) return hr;
    hr = link->SetPath(spec.target.c_str());
    if (SUCCEEDED(hr) && !spec.arguments.empty()) hr = link->SetArguments(spec.arguments.c_str());
    if (SUCCEEDED(hr) && !spec.workingDir.empty()) hr = link->SetWorkingDirectory(spec.workingDir.c_str());
    if (SUCCEEDED(hr) && !spec.iconPath.empty()) hr = link->SetIconLocation(spec.iconPath.c_str(), 0);
    if (SUCCEEDED(hr) && !spec.description.empty()) hr = link->SetDescription(spec.description.c_str());
    IPersistFile* file = nullptr;
    if (SUCCEEDED(hr)) hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(hr)) {
        // TRUE makes the saved file the link object's current file.
        hr = file->Save(path.c_str(), TRUE);
        file->Release();
    }
    link->Release();
    return hr;
}

bool ReadShortcutTarget(const std::wstring& path, std::wstring& target) {
    target.clear();
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return false;
    bool ok = false;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
            // The item id list keeps the full Unicode name; GetPath can answer from the
            // link's ANSI field (Wine does), losing characters outside the code page.
            wchar_t buffer[MAX_PATH * 2] = {};
            PIDLIST_ABSOLUTE ids = nullptr;
            if (SUCCEEDED(link->GetIDList(&ids)) && ids) {
                // The buffer holds MAX_PATH * 2 characters, and both calls are given that same
                // count in characters.
                if (SHGetPathFromIDListEx(ids, buffer, MAX_PATH * 2, GPFIDL_DEFAULT)) target = buffer;
                CoTaskMemFree(ids);
            }
            // The raw stored path is used only when the id list gave nothing; SLGP_RAWPATH leaves
            // environment variables in it unexpanded.
            if (target.empty() && SUCCEEDED(link->GetPath(buffer, MAX_PATH * 2, nullptr, SLGP_RAWPATH))) target = buffer;
            // An empty target counts as failure even when the link loaded.
            ok = !target.empty();
        }
        file->Release();
    }
    link->Release();
    return ok;
}

}  // namespace lirvosetup
