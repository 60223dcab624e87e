/*
 * Lists the DLL names in a PE image's import and delay-import tables, working on the file bytes
 * and not on a loaded image. The parse runs as follows. The offset at 0x3c leads to the "PE\0\0"
 * signature. The file header gives the section count and the optional-header size. The optional
 * header's magic places the data directories. The section table then maps each table's RVA to a
 * file offset, and the descriptors are walked until one has a zero name RVA.
 */
#include "pe_imports.h"

#include <cstdint>
#include <cstring>

namespace {

struct Section {
    uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
};

bool Read32(const std::string& s, size_t at, uint32_t& v) {
    // The bounds check is written as a subtraction so that at + 4 cannot overflow. Bytes are read
    // little-endian.
    if (at > s.size() || s.size() - at < 4) return false;
    v = uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
        uint32_t(uint8_t(s[at + 3])) << 24;
    return true;
}

bool Read16(const std::string& s, size_t at, uint16_t& v) {
    if (at > s.size() || s.size() - at < 2) return false;
    v = uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
    return true;
}

bool RvaToOffset(const std::vector<Section>& sections, uint32_t rva, size_t& offset) {
    for (const auto& s : sections) {
        // A section's virtual size is used, or its raw size when the virtual size is zero. The RVA
        // must also fall within the raw data so that its bytes exist in the file. For a section at
        // 0x1000 with raw data at 0x400, RVA 0x1234 maps to offset 0x634.
        uint32_t extent = s.virtualSize ? s.virtualSize : s.rawSize;
        if (rva >= s.virtualAddress && rva < s.virtualAddress + extent && rva - s.virtualAddress < s.rawSize) {
            offset = size_t(s.rawOffset) + (rva - s.virtualAddress);
            return true;
        }
    }
    return false;
}

bool ReadName(const std::string& image, size_t at, std::string& name) {
    name.clear();
    while (at < image.size() && image[at] != '\0') name += image[at++];
    // The name must be non-empty and end in a NUL inside the image.
    return at < image.size() && !name.empty();
}

}  // namespace

bool ReadImportedDlls(const std::string& image, ImportedDlls& dlls, std::string& error) {
    // dlls is reset on entry. On failure it may still hold the names read before the error.
    dlls = {};
    uint32_t peAt = 0, signature = 0;
    if (image.size() < 64 || image[0] != 'M' || image[1] != 'Z' || !Read32(image, 0x3c, peAt) ||
        !Read32(image, peAt, signature) || signature != 0x00004550) {
        error = "not a PE image";
        return false;
    }
    uint16_t sectionCount = 0, optionalSize = 0, magic = 0;
    const size_t fileHeader = peAt + 4;
    // The file header follows the 4-byte signature and is 20 bytes long. The section count sits at
    // +2 and the optional-header size at +16.
    const size_t optional = fileHeader + 20;
    if (!Read16(image, fileHeader + 2, sectionCount) || !Read16(image, fileHeader + 16, optionalSize) ||
        !Read16(image, optional, magic)) {
        error = "truncated headers";
        return false;
    }
    // Magic 0x20b marks a PE32+ image, whose data directories begin 112 bytes into the optional
    // header; any other magic is read as PE32, at 96.
    const size_t directories = optional + (magic == 0x20b ? 112 : 96);
    std::vector<Section> sections;
    for (size_t i = 0; i < sectionCount; ++i) {
        // Section headers are 40 bytes each and follow the optional header, with the virtual size
        // at +8 and the raw offset at +20.
        size_t at = optional + optionalSize + 40 * i;
        Section s{};
        if (!Read32(image, at + 8, s.virtualSize) || !Read32(image, at + 12, s.virtualAddress) ||
            !Read32(image, at + 16, s.rawSize) || !Read32(image, at + 20, s.rawOffset)) {
            error = "truncated section table";
            return false;
        }
        sections.push_back(s);
    }
    // Directory 1: imports (20-byte descriptors, name at +12); 13: delay imports (32 bytes, name at +4).
    const struct {
        int index;
        size_t stride, nameAt;
        std::vector<std::string>* names;
    } tables[] = {{1, 20, 12, &dlls.direct}, {13, 32, 4, &dlls.delayed}};
    for (const auto& table : tables) {
        uint32_t rva = 0;
        // Each directory entry is 8 bytes, RVA then size, and only the RVA is read. For imports
        // (index 1) that is directories + 8, and an RVA of 0 means the image has no such table.
        if (!Read32(image, directories + 8 * table.index, rva)) {
            error = "truncated data directories";
            return false;
        }
        if (rva == 0) continue;
        size_t at = 0;
        if (!RvaToOffset(sections, rva, at)) {
            error = "import table outside every section";
            return false;
        }
        for (;; at += table.stride) {
            uint32_t nameRva = 0;
            if (!Read32(image, at + table.nameAt, nameRva)) {
                error = "import table runs off the image";
                return false;
            }
            // Only the name field of a descriptor is checked, so a zero name ends the table even
            // if its other fields are set.
            if (nameRva == 0) break;
            size_t nameAt = 0;
            std::string name;
            if (!RvaToOffset(sections, nameRva, nameAt) || !ReadName(image, nameAt, name)) {
                error = "bad import name";
                return false;
            }
            table.names->push_back(name);
        }
    }
    return true;
}
