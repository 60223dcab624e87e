#include "default_root.h"

#include <windows.h>

#include <climits>
#include <vector>

#include "child_process.h"
#include "locate.h"
#include "payload.h"
#include "quote.h"
#include "utf8.h"

namespace {

constexpr wchar_t kDefaultRootKey[] = L"SETUP DEFAULT_ROOT=";
constexpr size_t kDefaultRootKeyLength = 19;
// The whole query, start to exit: an engine that hangs must not keep the window from showing.
constexpr DWORD kQueryTimeoutMs = 15000;

}  // namespace

std::wstring ExtractDefaultRoot(const std::wstring& output) {
    const size_t key = output.find(kDefaultRootKey);
    if (key == std::wstring::npos) return {};
    const size_t start = key + kDefaultRootKeyLength;
    const size_t end = output.find_first_of(L"\r\n", start);
    return output.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
}

std::wstring DefaultRootWorkingDirectory() {
    // An engine taken out of the payload runs in the staging directory, a sibling
    // engine in the wizard's own folder.
    if (!PayloadState.stagedDir.empty()) return PayloadState.stagedDir;
    return OwnDirectory();
}

void DefaultRootQuery::Start(const std::wstring& enginePath, const std::wstring& workingDir) {
    ChildOptions options;
    options.commandLine = QuoteArgument(enginePath) + L" --print-default-root";
    // An unknown folder of our own leaves the child in the wizard's current directory.
    options.workingDir = workingDir;
    options.noConsole = true;  // its answer comes down the pipe
    run_.Start(options, kQueryTimeoutMs);
}

std::wstring DefaultRootQuery::Finish() {
    const ChildResult result = run_.Finish();
    if (!result.started) return {};
    // Converted only once everything is in, so a character split between reads survives.
    return ExtractDefaultRoot(FromUtf8(result.output));
}

std::wstring RunDefaultRootQuery(const std::wstring& enginePath, const std::wstring& workingDir) {
    DefaultRootQuery query;
    query.Start(enginePath, workingDir);
    return query.Finish();
}

std::wstring QueryDefaultRoot() {
    std::wstring enginePath;
    std::wstring sourceOrMessage;
    if (!LocateEngine(enginePath, sourceOrMessage)) return {};
    return RunDefaultRootQuery(enginePath, DefaultRootWorkingDirectory());
}
