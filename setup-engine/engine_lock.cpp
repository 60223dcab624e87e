/*
 * Gives each engine run a per-user, per-session named mutex, so that only one install or uninstall
 * runs at a time. The name is made from the process token's user SID, or from the account name if
 * the SID cannot be read. Acquire creates or opens that mutex and waits up to the given time, and
 * the destructor releases it only if Acquire actually took it. If the mutex cannot be created at
 * all, Acquire reports success and the run goes ahead without a lock.
 */
#include "engine_lock.h"

#include <sddl.h>

#include <vector>

namespace lirvosetup {
namespace {

// Returns an empty string on any failure: token, size query, info read or SID conversion.
std::wstring UserSidText() {
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken)) return {};
    UniqueHandle token(rawToken);
    DWORD size = 0;
    // This first call passes no buffer. It fails on purpose and only fills in size with the number
    // of bytes TokenUser needs.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size == 0) return {};
    std::vector<BYTE> buffer(size);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) return {};
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return {};
    std::wstring sid = text;
    // ConvertSidToStringSidW allocates the text with LocalAlloc, so it is copied into sid and then
    // freed.
    LocalFree(text);
    return sid;
}

}  // namespace

std::wstring EngineLockName() {
    std::wstring user = UserSidText();
    if (user.empty()) {
        // 257 is UNLEN + 1. On success n counts the terminating null, so n - 1 characters are
        // kept, and n > 1 rejects an empty name.
        wchar_t name[257];
        DWORD n = 257;
        if (GetUserNameW(name, &n) && n > 1) user.assign(name, n - 1);
    }
    for (auto& c : user)
        if (c == L'\\') c = L'_';
    return L"Local\\AiLirvoSetup.Engine." + user;
}

bool EngineLock::Acquire(DWORD waitMs) {
    // A second call on a lock this process already holds does not wait again.
    if (held_) return true;
    mutex_.reset(CreateMutexW(nullptr, FALSE, EngineLockName().c_str()));
    if (!mutex_) return true;  // no lock to be had: do not stop the user for it
    DWORD r = WaitForSingleObject(mutex_.get(), waitMs);
    // WAIT_ABANDONED still hands over ownership, so a run that died holding the lock does not
    // block the next run. On a timeout held_ stays false.
    held_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
    return held_;
}

EngineLock::~EngineLock() {
    // When Acquire timed out or never got a mutex, held_ is false and there is nothing to release.
    if (held_) ReleaseMutex(mutex_.get());
}

}  // namespace lirvosetup
