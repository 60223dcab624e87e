#include "stage.h"

#include <windows.h>

#include <cwchar>
#include <memory>
#include <vector>

#include "crc32.h"
#include "image_file.h"
#include "payload.h"
#include "trace.h"

namespace st = payload_status;

namespace {

// Members go out in sequential writes of a mebibyte. A member of a mebibyte or more is read
// from the program's own file where the resource lies in it; a smaller one (and any piece
// the file cannot give) comes from the mapped resource, which costs less than opening the
// file for it. The read-back goes through one small buffer, whatever the member's size.
constexpr DWORD kWritePiece = OwnImageReader::kPiece;
constexpr uint32_t kReadFromFileAtLeast = OwnImageReader::kPiece;
constexpr DWORD kReadPiece = 65536;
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

// The same bytes either way: a piece the file cannot give comes from the mapping.
bool WriteMember(HANDLE file, const unsigned char* data, uint32_t size, OwnImageReader& image) {
    uint32_t done = 0;
    while (done < size) {
        DWORD piece = size - done > kWritePiece ? kWritePiece : size - done;
        const unsigned char* from = size >= kReadFromFileAtLeast ? image.Read(data + done, piece) : nullptr;
        if (!from) from = data + done;
        DWORD written = 0;
        if (!WriteFile(file, from, piece, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

// Runs the CRC over the first size bytes; false on a short read.
bool ReadMemberCrc(HANDLE file, uint32_t size, uint32_t& crc) {
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kReadPiece]);
    crc = 0;
    uint32_t done = 0;
    while (done < size) {
        DWORD piece = size - done > kReadPiece ? kReadPiece : size - done;
        DWORD got = 0;
        if (!ReadFile(file, buffer.get(), piece, &got, nullptr) || got == 0) return false;
        crc = Crc32Update(crc, buffer.get(), got);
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

const wchar_t* VerifyStagedFile(const std::wstring& path, uint32_t size, uint32_t expectedCrc, uint32_t& computed) {
    computed = 0;
    bool complete;
    {
        FileHandle in(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        if (!in.valid()) return st::kReadback;
        complete = ReadMemberCrc(in.get(), size, computed);
    }
    if (!complete) {
        computed = 0;
        return st::kShortRead;
    }
    return computed == expectedCrc ? st::kOk : st::kCrc;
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

    OwnImageReader image(PayloadState.bytes.data(), PayloadState.bytes.size());
    for (const PayloadMember& member : PayloadState.members) {
        const std::wstring path = dir + L"\\" + member.name;
        {
            FileHandle out(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
            if (!out.valid()) {
                message = L"写不进临时目录：" + member.name;
                return st::kCreate;
            }
            if (!WriteMember(out.get(), PayloadState.bytes.data() + member.offset, member.size, image)) {
                message = L"写到一半就断了：" + member.name;
                return st::kWrite;
            }
        }

        uint32_t computed = 0;
        const wchar_t* verdict = VerifyStagedFile(path, member.size, member.crc32, computed);
        if (SameStatus(verdict, st::kReadback)) {
            message = L"写完读不回来：" + member.name;
            return st::kReadback;
        }
        if (!SameStatus(verdict, st::kOk)) {
            message = L"释放出来的文件和包里的对不上：" + member.name + CrcMismatchText(computed, member.crc32);
            return verdict;
        }
        TraceWrite("setupgui payload staged %s size=%u", member.nameUtf8.c_str(), member.size);
    }

    PayloadState.stagedDir = dir;
    return st::kOk;
}
