// Shared pieces of the tests that run the built lirvo-setup.exe: a package folder made
// from the build's product files, the registry and shortcut look-ups, and clean-up.
#pragma once
#include <windows.h>
#include <shlobj.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testsupport.h"

namespace enginetest {

extern const wchar_t* const kPackageFiles[];  // the four viewer files beside the engine

// Which engine a package carries: the shipped one, or its test build that understands
// LIRVO_X05_FAIL_AT (tests\lirvo-setup-faults.exe, copied in as lirvo-setup.exe).
enum class EngineBuild { Shipped, Faults };

// A package folder with lirvo-setup.exe and the product files, as the wizard stages it.
struct Package {
    explicit Package(bool withViewer = true, EngineBuild build = EngineBuild::Shipped);
    std::unique_ptr<testsupport::TempDir> dir;
    std::wstring Engine() const { return *dir / L"lirvo-setup.exe"; }
};

// The uninstall entry of an install for appId, its values and whether it is there.
std::wstring InstallArgs(const std::wstring& root, const std::wstring& appId);
std::wstring UninstallArgs(const std::wstring& root, const std::wstring& appId);

// Runs the engine of a package with the given argument text.
testsupport::RunResult RunEngine(const std::wstring& engine, const std::wstring& args,
                                 const testsupport::RunOptions& options = {});

std::wstring UniqueAppId();
std::wstring UninstallKey(const std::wstring& appId);

struct RegValue {
    DWORD type = 0;
    std::string data;
    bool operator==(const RegValue& o) const { return type == o.type && data == o.data; }
};
using RegValues = std::map<std::wstring, RegValue>;

bool KeyExists(const std::wstring& subKey);  // below HKCU
RegValues ReadValues(const std::wstring& subKey);
std::wstring ReadString(const std::wstring& subKey, const std::wstring& name);
DWORD ReadDword(const std::wstring& subKey, const std::wstring& name, DWORD missing = 0xFFFFFFFF);
void WriteString(const std::wstring& subKey, const std::wstring& name, const std::wstring& value);
void DeleteKeyTree(const std::wstring& subKey);

std::wstring KnownFolder(REFKNOWNFOLDERID id);
std::wstring DesktopLink();    // Desktop\AI 澜眸.lnk
std::wstring StartMenuLink();  // Programs\AI 澜眸.lnk

// Target path and arguments stored in a .lnk; empty target when it is not a link.
std::pair<std::wstring, std::wstring> LinkTarget(const std::wstring& path);

// Thumbnail registration keys of this product.
extern const wchar_t kThumbClsidKey[];
std::wstring ThumbSlotKey(const std::wstring& extension);

// Lines of the output, converted to UTF-16, for messages on failure.
std::wstring Text(const std::string& utf8);
bool OutputHas(const testsupport::RunResult& r, const std::wstring& piece);

// Removes what an install for appId may have left: its uninstall entry, both shortcuts
// and the thumbnail registration.
struct InstallCleanup {
    explicit InstallCleanup(std::wstring id) : appId(std::move(id)) { Clean(); }
    ~InstallCleanup() { Clean(); }
    void Clean();
    std::wstring appId;
};

// Every file below dir with its content, as relative name -> bytes.
std::map<std::wstring, std::string> Snapshot(const std::wstring& dir);

// Wine puts recycled files into the Unix user's XDG trash ("" when it cannot be found).
std::wstring TrashDir();
// Takes the files recycled from a folder of this name out of the trash again.
void EmptyTrashOf(const std::string& folderName);

// Clears, at the end of a test, what its uninstall moved to the trash.
struct TrashCleanup {
    explicit TrashCleanup(const std::wstring& dir) : folder(testsupport::Utf8(dir.substr(dir.find_last_of(L'\\') + 1))) {}
    ~TrashCleanup() { EmptyTrashOf(folder); }
    std::string folder;
};

}  // namespace enginetest
