// pe_delay_directory FILE: records a linked program's delay-import descriptors in its PE
// header (data directory 13), where tools and the loader's readers look for them.
//
// dlltool's delay import libraries put one 32-byte descriptor per DLL in the input section
// .text$2, and ld of this toolchain does not fill the directory itself. The linker sorts
// .text$* by name, so the descriptors lie together, followed by the zero descriptor that
// delay_import_end.cpp places in .text$3. This tool finds that one run of descriptors (each
// field checked: RVA-based, a DLL name, handle and tables inside the image, nothing bound),
// insists on the zero descriptor after it, writes the directory and recomputes the header's
// checksum when the linker had set one. Anything else is an error, and the build stops.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Section {
    uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
};

uint32_t Get32(const std::string& s, size_t at) {
    if (at > s.size() || s.size() - at < 4) return 0;
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}
uint16_t Get16(const std::string& s, size_t at) {
    if (at > s.size() || s.size() - at < 2) return 0;
    return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}
void Put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char((v >> (8 * i)) & 0xff);
}

bool InImage(const std::vector<Section>& sections, uint32_t rva) {
    for (const auto& s : sections) {
        const uint32_t extent = s.virtualSize ? s.virtualSize : s.rawSize;
        if (rva >= s.virtualAddress && rva - s.virtualAddress < extent) return true;
    }
    return false;
}

bool RvaToOffset(const std::vector<Section>& sections, uint32_t rva, size_t& offset) {
    for (const auto& s : sections) {
        const uint32_t extent = s.virtualSize ? s.virtualSize : s.rawSize;
        if (rva >= s.virtualAddress && rva - s.virtualAddress < extent && rva - s.virtualAddress < s.rawSize) {
            offset = size_t(s.rawOffset) + (rva - s.virtualAddress);
            return true;
        }
    }
    return false;
}

bool IsDllName(const std::string& image, const std::vector<Section>& sections, uint32_t rva) {
    size_t at = 0;
    if (!RvaToOffset(sections, rva, at)) return false;
    std::string name;
    while (at < image.size() && image[at] != '\0' && name.size() < 260) name += image[at++];
    if (name.size() < 5 || at >= image.size() || image[at] != '\0') return false;
    for (char c : name) {
        if (!(isalnum(uint8_t(c)) || c == '_' || c == '-' || c == '.')) return false;
    }
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = char(tolower(uint8_t(c)));
    return ext == ".dll";
}

// A delay-import descriptor as dlltool writes it: attributes 1 (RVAs), name, module
// handle, address table, name table; no bound table, no unload table, no time stamp.
bool IsDescriptor(const std::string& image, const std::vector<Section>& sections, size_t at) {
    if (Get32(image, at) != 1) return false;
    for (int field = 1; field <= 4; ++field) {
        if (!InImage(sections, Get32(image, at + 4 * field))) return false;
    }
    return Get32(image, at + 20) == 0 && Get32(image, at + 24) == 0 && Get32(image, at + 28) == 0 &&
           IsDllName(image, sections, Get32(image, at + 4));
}

bool IsZero(const std::string& image, size_t at, size_t size) {
    if (at > image.size() || image.size() - at < size) return false;
    for (size_t i = 0; i < size; ++i) {
        if (image[at + i] != '\0') return false;
    }
    return true;
}

// The PE checksum: the file's 16-bit words summed with carries folded (the checksum field
// itself counted as zero), plus the file's length.
uint32_t PeChecksum(const std::string& image, size_t checksumAt) {
    uint64_t sum = 0;
    for (size_t i = 0; i < image.size(); i += 2) {
        if (i == checksumAt || i == checksumAt + 2) continue;
        uint32_t word = uint8_t(image[i]);
        if (i + 1 < image.size()) word |= uint32_t(uint8_t(image[i + 1])) << 8;
        sum += word;
        sum = (sum & 0xffff) + (sum >> 16);
    }
    sum = (sum & 0xffff) + (sum >> 16);
    return uint32_t(sum + image.size());
}

int Fail(const std::string& file, const std::string& why) {
    std::fprintf(stderr, "pe_delay_directory: %s: %s\n", file.c_str(), why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pe_delay_directory FILE\n");
        return 2;
    }
    const std::string file = argv[1];
    std::string image;
    {
        std::ifstream in(file, std::ios::binary);
        if (!in) return Fail(file, "cannot read");
        image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const uint32_t peAt = Get32(image, 0x3c);
    if (image.size() < 64 || image[0] != 'M' || image[1] != 'Z' || Get32(image, peAt) != 0x00004550)
        return Fail(file, "not a PE image");
    const size_t fileHeader = peAt + 4;
    const size_t optional = fileHeader + 20;
    const uint16_t sectionCount = Get16(image, fileHeader + 2);
    const uint16_t optionalSize = Get16(image, fileHeader + 16);
    if (Get16(image, optional) != 0x20b) return Fail(file, "not a 64-bit image");
    const size_t checksumAt = optional + 64;
    const size_t directoryCountAt = optional + 108;
    const size_t delayDirectoryAt = optional + 112 + 8 * 13;
    if (Get32(image, directoryCountAt) <= 13 || delayDirectoryAt + 8 > optional + optionalSize)
        return Fail(file, "no room for the delay-import directory");

    std::vector<Section> sections;
    for (size_t i = 0; i < sectionCount; ++i) {
        const size_t at = optional + optionalSize + 40 * i;
        if (at + 40 > image.size()) return Fail(file, "truncated section table");
        sections.push_back({Get32(image, at + 12), Get32(image, at + 8), Get32(image, at + 20), Get32(image, at + 16)});
    }

    // The one run of descriptors, anywhere in the file's section data, 16-byte aligned.
    uint32_t tableRva = 0;
    size_t count = 0, runs = 0;
    for (const auto& s : sections) {
        for (uint32_t off = 0; off + 32 <= s.rawSize; off += 16) {
            if (!IsDescriptor(image, sections, s.rawOffset + off)) continue;
            ++runs;
            if (runs > 1) return Fail(file, "delay-import descriptors in more than one place");
            tableRva = s.virtualAddress + off;
            while (off + 32 <= s.rawSize && IsDescriptor(image, sections, s.rawOffset + off)) {
                ++count;
                off += 32;
            }
            if (!IsZero(image, s.rawOffset + off, 32))
                return Fail(file, "the delay-import descriptors are not followed by a zero descriptor");
        }
    }
    if (count == 0) return Fail(file, "no delay-import descriptors: nothing is delay-loaded");

    const uint32_t size = uint32_t(32 * (count + 1));
    const uint32_t oldRva = Get32(image, delayDirectoryAt), oldSize = Get32(image, delayDirectoryAt + 4);
    if (oldRva == tableRva && oldSize == size) return 0;
    if (oldRva != 0) return Fail(file, "the delay-import directory is set already, elsewhere");
    Put32(image, delayDirectoryAt, tableRva);
    Put32(image, delayDirectoryAt + 4, size);
    if (Get32(image, checksumAt) != 0) Put32(image, checksumAt, PeChecksum(image, checksumAt));

    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(image.data(), std::streamsize(image.size()));
    if (!out) return Fail(file, "cannot write");
    return 0;
}
