/*
 * Finds where a range of the running program's mapped image lies in its executable file, by
 * walking the PE section table, and reads pieces of that range with ReadFile instead of through
 * the mapping. ImageFileOffset reads the DOS header, NT signature, file header and section headers
 * from a bounded buffer. OwnImageReader calls it once at construction with the image base as the
 * headers and keeps the file offset. It opens the module's file at the first Read, and each Read
 * seeks to that offset plus the distance from first_, filling one kPiece buffer that the next Read
 * overwrites.
 */
#include "image_file.h"

#include <cstring>

#include "paths.h"

namespace {

template <typename T>
bool ReadAt(const unsigned char* base, size_t size, uint64_t at, T& value) {
    // Subtracting instead of adding keeps the test from wrapping: at = 0xFFFFFFFFFFFFFFF0 fails
    // `at > size` rather than becoming a small at + sizeof(T).
    if (at > size || sizeof(T) > size - at) return false;
    // memcpy copies the structure no matter how the offset is aligned.
    std::memcpy(&value, base + at, sizeof(T));
    return true;
}

}  // namespace

bool ImageFileOffset(const unsigned char* headers, size_t headersSize, uint64_t rva, uint64_t length,
                     uint64_t& offset) {
    IMAGE_DOS_HEADER dos;
    if (!headers || !ReadAt(headers, headersSize, 0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return false;
    // Going through uint32_t turns a negative e_lfanew into a large offset that ReadAt rejects,
    // instead of sign-extending it.
    const uint64_t nt = static_cast<uint32_t>(dos.e_lfanew);
    DWORD signature = 0;
    IMAGE_FILE_HEADER file;
    if (!ReadAt(headers, headersSize, nt, signature) || signature != IMAGE_NT_SIGNATURE ||
        !ReadAt(headers, headersSize, nt + sizeof(DWORD), file))
        return false;
    // The optional header's size comes from the file header. In the test headers that gives 0x80 +
    // 4 + 20 + 0xF0 = 0x188. A SizeOfOptionalHeader of 0xFFFF only lands past headersSize.
    const uint64_t sections = nt + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER) + file.SizeOfOptionalHeader;
    for (WORD i = 0; i < file.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER section;
        if (!ReadAt(headers, headersSize, sections + uint64_t(i) * sizeof(section), section)) return false;
        // Beyond its file data a section is zeros the loader made, not bytes of the file.
        const uint64_t start = section.VirtualAddress;
        // .text with VirtualSize 0x800 and raw 0x400 gives 0x400. .rsrc with 0x1800 and raw 0x2000
        // gives 0x1800, which leaves out the file's padding.
        const uint64_t inFile = section.SizeOfRawData < section.Misc.VirtualSize || section.Misc.VirtualSize == 0
                                    ? section.SizeOfRawData
                                    : section.Misc.VirtualSize;
        // rva 0x1010 with length 0x10 in .text passes both tests and gives offset 0x400 + 0x10 =
        // 0x410. The `<=` lets a zero-length range sit at the section's end.
        if (rva >= start && rva - start <= inFile && length <= inFile - (rva - start)) {
            offset = uint64_t(section.PointerToRawData) + (rva - start);
            return true;
        }
    }
    return false;
}

OwnImageReader::OwnImageReader(const unsigned char* first, uint64_t length) : first_(first), length_(length) {
    const auto* image = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
    // When the check fails, placed_ stays false, so usable() is false.
    if (!image || !first || first < image) return;
    // The headers fill at least the image's first page.
    placed_ = ImageFileOffset(image, 4096, static_cast<uint64_t>(first - image), length, fileOffset_);
}

OwnImageReader::~OwnImageReader() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
}

bool OwnImageReader::Open() {
    if (file_ != INVALID_HANDLE_VALUE) return true;
    const std::wstring path = ModulePath();
    if (!path.empty())
        file_ = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) {
        // failed_ is never cleared, so later Reads return nullptr without trying to open the file
        // again.
        failed_ = true;
        return false;
    }
    // The buffer is allocated once, together with the handle.
    buffer_.reset(new unsigned char[kPiece]);
    return true;
}

const unsigned char* OwnImageReader::Read(const unsigned char* from, DWORD size) {
    // Open comes last, so a request outside the range never opens the file. With length_ 100, from
    // = first_ + 90 and size 20 fail because 20 > 10.
    if (!usable() || size > kPiece || from < first_ || static_cast<uint64_t>(from - first_) > length_ ||
        size > length_ - static_cast<uint64_t>(from - first_) || !Open())
        return nullptr;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(fileOffset_ + static_cast<uint64_t>(from - first_));
    DWORD got = 0;
    // A short read counts as failure, so callers never get a partly filled buffer.
    if (!SetFilePointerEx(file_, at, nullptr, FILE_BEGIN) || !ReadFile(file_, buffer_.get(), size, &got, nullptr) ||
        got != size)
        return nullptr;
    return buffer_.get();
}
