// Checks the viewer files that the build stages for the payload: version resources,
// the viewer's window and icon, the thumbnail handler's COM entry points and the
// two instruction documents.
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport.h"

using namespace testsupport;

namespace {

// The build supplies this as a narrow string; it is compared with the dotted "a.b.c.d" versions
// read from each file.
const std::wstring kExpectedVersion = Utf16(LIRVO_EXPECTED_VERSION);
const std::wstring kProductName = L"AI 澜眸";

// Holds what ReadVersion extracts. present stays false without a valid fixed part, and the three
// string fields stay empty when there is no translation table.
struct VersionInfo {
    bool present = false;
    std::wstring fileVersion;     // from the fixed part, "a.b.c.d"
    std::wstring productVersion;  // from the fixed part
    DWORD fileType = 0;
    std::wstring productNameText;
    std::wstring fileVersionText;
    std::wstring fileDescription;
};

// Uses the same dotted layout as the viewer's FileVersionText, so the file's numbers and the
// window's text can be compared as strings.
std::wstring Dotted(DWORD ms, DWORD ls)
{
    return std::to_wstring(HIWORD(ms)) + L"." + std::to_wstring(LOWORD(ms)) + L"." + std::to_wstring(HIWORD(ls)) +
           L"." + std::to_wstring(LOWORD(ls));
}

// Looks up one string under a language and code page block and returns empty when it is absent.
// The length it gets back may include terminating NULs, so these are trimmed to keep the equality
// checks exact.
std::wstring QueryString(const std::vector<unsigned char>& block, const std::wstring& langCp, const wchar_t* name)
{
    wchar_t* value = nullptr;
    UINT length = 0;
    std::wstring key = L"\\StringFileInfo\\" + langCp + L"\\" + name;
    if (!VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<LPVOID*>(&value), &length) || value == nullptr) {
        return std::wstring();
    }
    std::wstring text(value, length);
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

// Reads the whole version block. The fixed part must pass the size and signature checks before
// present is set, and strings are read from the first listed translation only.
VersionInfo ReadVersion(const std::wstring& path)
{
    VersionInfo info;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0) return info;
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return info;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<LPVOID*>(&fixed), &fixedSize) || fixed == nullptr ||
        fixedSize < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != VS_FFI_SIGNATURE) {
        return info;
    }
    info.present = true;
    info.fileVersion = Dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    info.productVersion = Dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    info.fileType = fixed->dwFileType;

    struct LangCp { WORD lang; WORD cp; };
    LangCp* translations = nullptr;
    UINT translationBytes = 0;
    if (VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translations),
                       &translationBytes) && translations != nullptr && translationBytes >= sizeof(LangCp)) {
        wchar_t langCp[9];
        // Builds the key as language then code page in eight lowercase hex digits: lang 0x0804 and
        // cp 0x04b0 give "080404b0".
        wsprintfW(langCp, L"%04x%04x", translations[0].lang, translations[0].cp);
        info.productNameText = QueryString(block, langCp, L"ProductName");
        info.fileVersionText = QueryString(block, langCp, L"FileVersion");
        info.fileDescription = QueryString(block, langCp, L"FileDescription");
    }
    return info;
}

struct VersionCase {
    const wchar_t* file;
    DWORD fileType;
};

class StagedBinaryVersion : public ::testing::TestWithParam<VersionCase> {};

// Requires the fixed file and product versions and the FileVersion string to equal the expected
// version, and the file type to match the case. ProductName must match exactly, while
// FileDescription only has to contain the product name.
TEST_P(StagedBinaryVersion, CarriesTheProjectVersionAndProductName)
{
    const VersionCase& c = GetParam();
    std::wstring path = BuildPath(std::wstring(L"product\\") + c.file);
    ASSERT_TRUE(Exists(path)) << Utf8(path);
    VersionInfo info = ReadVersion(path);
    ASSERT_TRUE(info.present) << "no version resource in " << Utf8(path);
    EXPECT_EQ(Utf8(kExpectedVersion), Utf8(info.fileVersion));
    EXPECT_EQ(Utf8(kExpectedVersion), Utf8(info.productVersion));
    EXPECT_EQ(c.fileType, info.fileType);
    EXPECT_EQ(Utf8(kExpectedVersion), Utf8(info.fileVersionText));
    EXPECT_EQ(Utf8(kProductName), Utf8(info.productNameText));
    EXPECT_NE(std::wstring::npos, info.fileDescription.find(kProductName)) << Utf8(info.fileDescription);
}

INSTANTIATE_TEST_SUITE_P(Product, StagedBinaryVersion,
                         ::testing::Values(VersionCase{L"lirvo.exe", VFT_APP},
                                           VersionCase{L"lirvothumb.dll", VFT_DLL}));

// ---- lirvo.exe ---------------------------------------------------------------------

TEST(StandInViewer, IsAWindowedProgram)
{
    std::string bytes;
    ASSERT_TRUE(ReadBytes(BuildPath(L"product\\lirvo.exe"), bytes));
    ASSERT_GT(bytes.size(), sizeof(IMAGE_DOS_HEADER));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
    ASSERT_EQ(IMAGE_DOS_SIGNATURE, dos->e_magic);
    // Checks bounds before reading the NT headers at e_lfanew. The 64-bit header layout is
    // assumed, and the Machine check below then confirms an x64 image.
    ASSERT_GT(bytes.size(), static_cast<size_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS64));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(bytes.data() + dos->e_lfanew);
    ASSERT_EQ(IMAGE_NT_SIGNATURE, nt->Signature);
    EXPECT_EQ(IMAGE_FILE_MACHINE_AMD64, nt->FileHeader.Machine);
    // The GUI subsystem means starting the program opens no console.
    EXPECT_EQ(IMAGE_SUBSYSTEM_WINDOWS_GUI, nt->OptionalHeader.Subsystem);
}

#if LIRVO_EXPECT_ICON
// Compiled only when LIRVO_EXPECT_ICON is nonzero. The file is loaded as a data and resource
// image, so none of its code runs.
TEST(StandInViewer, CarriesTheApplicationIconAsResource101)
{
    HMODULE module = LoadLibraryExW(BuildPath(L"product\\lirvo.exe").c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(nullptr, module) << GetLastError();
    EXPECT_NE(nullptr, FindResourceW(module, MAKEINTRESOURCEW(101), RT_GROUP_ICON));
    // LoadImageW may scale the nearest image it has, so this checks that each size can be produced
    // and that its colour bitmap has exactly that size.
    for (int size : {16, 32, 48, 256}) {
        HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(101), IMAGE_ICON, size, size, 0));
        EXPECT_NE(nullptr, icon) << "size " << size;
        if (icon != nullptr) {
            ICONINFO iconInfo{};
            ASSERT_TRUE(GetIconInfo(icon, &iconInfo));
            BITMAP bitmap{};
            ASSERT_NE(0, GetObjectW(iconInfo.hbmColor, sizeof(bitmap), &bitmap));
            EXPECT_EQ(size, bitmap.bmWidth);
            EXPECT_EQ(size, bitmap.bmHeight);
            // GetIconInfo returns bitmaps that the caller owns, so both are deleted for every
            // size.
            if (iconInfo.hbmColor) DeleteObject(iconInfo.hbmColor);
            if (iconInfo.hbmMask) DeleteObject(iconInfo.hbmMask);
            DestroyIcon(icon);
        }
    }
    FreeLibrary(module);
}
#endif

// Carries the input and the result of the EnumWindows search: the process id to match, and the
// window found or null.
struct WindowSearch {
    DWORD processId;
    HWND found;
};

// Returns FALSE to stop the enumeration at the first visible top-level window of that process with
// the viewer's class name.
BOOL CALLBACK FindViewerWindow(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<WindowSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    // The window is listed from the moment it exists, before WM_CREATE has made its
    // labels; it is shown only once creation is complete.
    if (pid == search->processId && std::wstring(className) == L"LirvoStandInViewer" && IsWindowVisible(window)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Appends every child's text followed by a newline; a text longer than 511 characters is cut
// short.
BOOL CALLBACK CollectText(HWND window, LPARAM param)
{
    auto* text = reinterpret_cast<std::wstring*>(param);
    wchar_t buffer[512] = {};
    GetWindowTextW(window, buffer, 512);
    *text += buffer;
    *text += L"\n";
    return TRUE;
}

TEST(StandInViewer, WindowShowsNameAndOwnVersionAndClosesCleanly)
{
    // A Wine prefix without a window driver (no X display, no null driver) cannot show
    // any window at all; that says nothing about lirvo.exe.
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (probe == nullptr) {
        GTEST_SKIP() << "this environment cannot create windows (Wine without a display driver)";
    }
    DestroyWindow(probe);

    std::wstring exe = BuildPath(L"product\\lirvo.exe");
    // CreateProcessW may write into its command-line buffer, so it gets a writable std::wstring
    // rather than a literal.
    std::wstring commandLine = Arg(exe);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process))
        << GetLastError();

    // Wait for the viewer's top-level window; the bound only keeps a broken
    // program from hanging the test run.
    WindowSearch search{process.dwProcessId, nullptr};
    // Polls up to 600 times, 50 ms apart (about 30 seconds), and stops early once the window is
    // found or the process has exited.
    for (int attempt = 0; attempt < 600 && search.found == nullptr; ++attempt) {
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) break;
        EnumWindows(FindViewerWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) Sleep(50);
    }
    // The process is killed and its handles are closed before FAIL, because FAIL returns from the
    // test at once.
    if (search.found == nullptr) {
        TerminateProcess(process.hProcess, 99);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        FAIL() << "lirvo.exe showed no window";
    }

    // The title and the label texts are read while the window still exists, before it is asked to
    // close.
    wchar_t title[128] = {};
    GetWindowTextW(search.found, title, 128);
    std::wstring texts;
    EnumChildWindows(search.found, CollectText, reinterpret_cast<LPARAM>(&texts));

    // DefWindowProcW destroys the window on WM_CLOSE, and WM_DESTROY posts quit code 0. If the
    // process does not exit within 60 seconds it is killed with 99, and both checks below then
    // fail.
    PostMessageW(search.found, WM_CLOSE, 0, 0);
    DWORD waited = WaitForSingleObject(process.hProcess, 60000);
    if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    // The expectations come after the handles are closed, so a failed check leaves no process
    // running.
    EXPECT_EQ(Utf8(kProductName), Utf8(title));
    EXPECT_NE(std::wstring::npos, texts.find(kProductName)) << Utf8(texts);
    // An unreadable version would show the "unknown" line instead of the version prefix followed
    // by the version, and fail here.
    EXPECT_NE(std::wstring::npos, texts.find(L"版本：" + kExpectedVersion)) << Utf8(texts);
    EXPECT_EQ(WAIT_OBJECT_0, waited);
    EXPECT_EQ(0u, exitCode);
}

// ---- lirvothumb.dll ----------------------------------------------------------------

TEST(StandInThumbnailHandler, HasTheExactFileName)
{
    // The DLL must exist under exactly this name, and no copy with a lib prefix may stand in for
    // it.
    EXPECT_TRUE(Exists(BuildPath(L"product\\lirvothumb.dll")));
    EXPECT_FALSE(Exists(BuildPath(L"product\\liblirvothumb.dll")));
}

TEST(StandInThumbnailHandler, LoadsAndDeclinesEveryClass)
{
    // Loading runs the DLL's DllMain; both exports are then looked up by name.
    HMODULE dll = LoadLibraryW(BuildPath(L"product\\lirvothumb.dll").c_str());
    ASSERT_NE(nullptr, dll) << GetLastError();
    using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
    using CanUnloadFn = HRESULT(STDAPICALLTYPE*)();
    // The cast goes through void* to turn the FARPROC into the typed function pointer.
    auto getClassObject = reinterpret_cast<GetClassObjectFn>(
        reinterpret_cast<void*>(GetProcAddress(dll, "DllGetClassObject")));
    auto canUnload = reinterpret_cast<CanUnloadFn>(reinterpret_cast<void*>(GetProcAddress(dll, "DllCanUnloadNow")));
    ASSERT_NE(nullptr, getClassObject);
    ASSERT_NE(nullptr, canUnload);

    // Any class id will do, since the handler must turn every class down.
    const CLSID someClass = {0x3c1a2b4d, 0x5e6f, 0x4a7b, {0x8c, 0x9d, 0x0e, 0x1f, 0x2a, 0x3b, 0x4c, 0x5d}};
    // A non-null starting value lets the test see that a failed DllGetClassObject clears the out
    // pointer.
    void* object = reinterpret_cast<void*>(static_cast<uintptr_t>(0x1234));
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, getClassObject(someClass, IID_IClassFactory, &object));
    EXPECT_EQ(nullptr, object);
    // A null out pointer must give E_POINTER, not a write through null.
    EXPECT_EQ(E_POINTER, getClassObject(someClass, IID_IClassFactory, nullptr));
    EXPECT_EQ(S_OK, canUnload());
    EXPECT_TRUE(FreeLibrary(dll));
}

// ---- 使用说明 ------------------------------------------------------------------------

struct DocCase {
    const wchar_t* file;
    bool textFile;  // the .txt: BOM and CR LF for Notepad
};

class StagedInstructions : public ::testing::TestWithParam<DocCase> {};

// Each document must be valid UTF-8 and carry its format marks: a leading BOM and only CR LF line
// ends for the text file, a charset meta tag for the HTML. It must also mention every required
// phrase.
TEST_P(StagedInstructions, AreUtf8AndCoverWhatTheInstallerPromises)
{
    const DocCase& c = GetParam();
    std::string bytes;
    ASSERT_TRUE(ReadBytes(BuildPath(std::wstring(L"product\\") + c.file), bytes)) << Utf8(c.file);
    ASSERT_FALSE(bytes.empty());

    // MB_ERR_INVALID_CHARS makes the length query return 0 on any invalid byte sequence; nothing
    // is converted.
    int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                   nullptr, 0);
    ASSERT_GT(wide, 0) << "not valid UTF-8";
    // Phrases are looked for in the text a reader sees: without the HTML tags.
    std::string text;
    // For the HTML file, everything from '<' to '>' inclusive is dropped, so "<b>卸载</b>" becomes
    // "卸载". The text file is kept whole.
    bool inTag = false;
    for (char ch : bytes) {
        if (!c.textFile && ch == '<') inTag = true;
        if (!inTag) text += ch;
        if (!c.textFile && ch == '>') inTag = false;
    }

    const std::string bom = "\xEF\xBB\xBF";
    if (c.textFile) {
        // compare returns 0 only when the file's first three bytes equal bom.
        EXPECT_EQ(0u, bytes.compare(0, 3, bom)) << "missing BOM";
        // Every LF must follow a CR and every CR must precede an LF; the first bare one stops the
        // test through ASSERT.
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
            } else if (bytes[i] == '\r') {
                ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "bare CR at byte " << i;
            }
        }
    } else {
        // This is searched in the raw bytes, because the tag is stripped from text.
        EXPECT_NE(std::string::npos, bytes.find("<meta charset=\"utf-8\">"));
    }

    // These narrow literals are compared with the file's UTF-8 bytes, so they match only when the
    // compiler stores narrow strings as UTF-8.
    const char* required[] = {
        "AI 澜眸",
        "按 K",         // formats this machine supports
        "按 I",         // image information
        "快捷键",
        ".dwg",
        "不联网",
        "不改原图",
        "管理员",
        "%LOCALAPPDATA%\\Programs\\AiLirvo",
        "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\AI澜眸",
        "HKCU\\Software\\Classes",
        "卸载",
        "卸载走回收站",
        "设置 → 应用",
    };
    // EXPECT reports every missing phrase, not just the first one.
    for (const char* phrase : required) {
        EXPECT_NE(std::string::npos, text.find(phrase)) << Utf8(c.file) << " does not mention " << phrase;
    }
}

INSTANTIATE_TEST_SUITE_P(Product, StagedInstructions,
                         ::testing::Values(DocCase{L"使用说明.txt", true}, DocCase{L"使用说明.html", false}));

}  // namespace
