#include "stage.h"

#include <windows.h>

#include <cwchar>
#include <vector>

#include "crc32.h"
#include "payload.h"
#include "trace.h"

namespace st = payload_status;

namespace {

constexpr DWORD kPiece = 65536;
// Names tried for the staging folder: AILirvoSetup_<pid>, then _1 to _99 behind it.
constexpr unsigned kStagingNameTries = 100;

class FileHandle {
public:
    explicit FileHandle(HANDLE h) : h_(h) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }
    void Close() {
        if (valid()) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

bool WriteMember(HANDLE file, const unsigned char* data, uint32_t size) {
    uint32_t done = 0;
    while (done < size) {
        DWORD piece = size - done > kPiece ? kPiece : size - done;
        DWORD written = 0;
        if (!WriteFile(file, data + done, piece, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

// False on a short read.
bool ReadMember(HANDLE file, unsigned char* buffer, uint32_t size) {
    uint32_t done = 0;
    while (done < size) {
        DWORD piece = size - done > kPiece ? kPiece : size - done;
        DWORD got = 0;
        if (!ReadFile(file, buffer + done, piece, &got, nullptr) || got == 0) return false;
        done += got;
    }
    return true;
}

}  // namespace

std::wstring StagingDirectoryFor(const std::wstring& tempPath, unsigned long processId, unsigned attempt) {
    std::wstring dir = tempPath;
    if (!dir.empty() && dir.back() == L'\\') dir.pop_back();
    dir += L"\\AILirvoSetup_" + std::to_wstring(processId);
    if (attempt > 0) dir += L"_" + std::to_wstring(attempt);
    return dir;
}

bool CreateStagingDirectory(const std::wstring& tempPath, unsigned long processId, std::wstring& dir) {
    for (unsigned attempt = 0; attempt < kStagingNameTries; ++attempt) {
        dir = StagingDirectoryFor(tempPath, processId, attempt);
        // Only a folder made here and now is used: one that exists already may be a
        // leftover of a killed run with the same process id, or planted.
        if (CreateDirectoryW(dir.c_str(), nullptr)) return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
        TraceWrite("setupgui stage_dir_taken %s", ToUtf8(dir).c_str());
    }
    return false;
}

std::wstring CrcMismatchText(unsigned long computed, unsigned long expected) {
    wchar_t text[64];
    swprintf(text, 64, L"（算出 %08lX，应有 %08lX）", computed, expected);
    return text;
}

const wchar_t* StagePayload(std::wstring& message) {
    if (!PayloadState.stagedDir.empty()) return st::kOk;
    if (PayloadState.members.empty()) {
        message = L"载荷还没解析，没有东西可释放";
        return st::kNoMembers;
    }

    std::vector<wchar_t> temp(4096, L'\0');
    DWORD tempLength = GetTempPathW(4096, temp.data());
    if (tempLength == 0 || tempLength > 4095) {
        message = L"拿不到临时目录（GetTempPath 失败）";
        return st::kNoTempPath;
    }
    // The temporary folder itself must exist: creating it (and its parents) here would
    // leave folders behind that nobody removes.
    std::wstring dir;
    if (!CreateStagingDirectory(std::wstring(temp.data(), tempLength), GetCurrentProcessId(), dir)) {
        message = L"临时目录建不出来：" + dir;
        return st::kMkdir;
    }

    for (const PayloadMember& member : PayloadState.members) {
        const std::wstring path = dir + L"\\" + member.name;
        {
            FileHandle out(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                       nullptr));
            if (!out.valid()) {
                message = L"写不进临时目录：" + member.name;
                return st::kCreate;
            }
            if (!WriteMember(out.get(), PayloadState.bytes.data() + member.offset, member.size)) {
                message = L"写到一半就断了：" + member.name;
                return st::kWrite;
            }
        }

        std::vector<unsigned char> back(member.size, 0);
        bool complete;
        {
            FileHandle in(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!in.valid()) {
                message = L"写完读不回来：" + member.name;
                return st::kReadback;
            }
            complete = ReadMember(in.get(), back.data(), member.size);
        }
        uint32_t computed = complete ? Crc32(back.data(), back.size()) : 0;
        if (!complete || computed != member.crc32) {
            message = L"释放出来的文件和包里的对不上：" + member.name + CrcMismatchText(computed, member.crc32);
            return complete ? st::kCrc : st::kShortRead;
        }
        TraceWrite("setupgui payload staged %s size=%u", member.nameUtf8.c_str(), member.size);
    }

    PayloadState.stagedDir = dir;
    return st::kOk;
}
