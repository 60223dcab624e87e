// Where the CAD thumbnail handler is registered for the current user.
#pragma once
#include <string>

namespace lirvosetup {

// The class id of lirvothumb.dll's thumbnail provider.
inline const wchar_t kThumbClsid[] = L"{6B3C1F0A-4E2D-4C8B-9A51-2F7D3E8C1A94}";
// The shell's IThumbnailProvider handler slot.
inline const wchar_t kThumbSlot[] = L"{E357FCCD-A995-4576-B01F-234630154E96}";
inline const wchar_t* const kThumbExtensions[] = {L".dwg", L".dxf"};

inline std::wstring ThumbClsidKey() { return std::wstring(L"Software\\Classes\\CLSID\\") + kThumbClsid; }
inline std::wstring ThumbSlotKey(const std::wstring& extension) {
    return L"Software\\Classes\\" + extension + L"\\ShellEx\\" + kThumbSlot;
}

}  // namespace lirvosetup
