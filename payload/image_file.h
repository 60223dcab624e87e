// Bytes of this program's own image, read from its file. A large member read with ReadFile
// costs a copy from the file cache; read through the mapping it costs a page fault for every
// 4 KiB page (under Wine that is most of the time of staging a 200 MB payload).
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>

// Where the bytes at rva..rva+length of an image lie in its file, from the image's PE
// headers (headersSize bytes of them readable): true, with offset set, only when the whole
// range lies in the file data of one section.
bool ImageFileOffset(const unsigned char* headers, size_t headersSize, uint64_t rva, uint64_t length,
                     uint64_t& offset);

// Reads pieces of the running program's own file that back a range of its mapped image.
class OwnImageReader {
public:
    static constexpr DWORD kPiece = 1u << 20;

    // For the range that starts at first and runs length bytes; when the range is not plain
    // file data of the image the reader is not usable and every Read fails. The file is
    // opened at the first Read; when it cannot be, the reader is not usable from then on.
    OwnImageReader(const unsigned char* first, uint64_t length);
    ~OwnImageReader();
    OwnImageReader(const OwnImageReader&) = delete;
    OwnImageReader& operator=(const OwnImageReader&) = delete;

    bool usable() const { return placed_ && !failed_; }
    // The size bytes (at most kPiece) at address from the file, in a buffer of the reader's;
    // nullptr when from lies outside the range or the file gives fewer bytes.
    const unsigned char* Read(const unsigned char* from, DWORD size);

private:
    bool Open();

    bool placed_ = false;  // the range is file data of the image
    bool failed_ = false;  // the file could not be opened
    HANDLE file_ = INVALID_HANDLE_VALUE;
    const unsigned char* first_ = nullptr;
    uint64_t length_ = 0;
    uint64_t fileOffset_ = 0;
    std::unique_ptr<unsigned char[]> buffer_;
};
