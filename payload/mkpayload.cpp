// Packaging step run on the build machine: packs the product's files into the payload
// resource that the wizard carries as RCDATA 301.
//
//   mkpayload OUTPUT FILE...
//
// Each member is named after its file's last path component. The result is read back
// through the wizard's own validation before it is written.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "crc32.h"
#include "payload_build.h"
#include "payload_index.h"

namespace {

// Reads a file as raw bytes. Success is judged from the input stream's state, with end of file
// accepted.
bool ReadWhole(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    bytes = buffer.str();
    return static_cast<bool>(in) || in.eof();
}

// Only '/' separates components. A backslash stays in the name, and BuildPayload's
// IsPayloadNameAllowed then refuses it.
std::string LastComponent(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    // Exit code 2 means usage; every other failure exits with 1.
    if (argc < 3) {
        std::fprintf(stderr, "usage: mkpayload OUTPUT FILE...\n");
        return 2;
    }
    std::vector<PayloadSource> members;
    // Command-line order becomes index order.
    for (int i = 2; i < argc; ++i) {
        PayloadSource m;
        m.nameUtf8 = LastComponent(argv[i]);
        if (!ReadWhole(argv[i], m.bytes)) {
            std::fprintf(stderr, "mkpayload: cannot read %s\n", argv[i]);
            return 1;
        }
        members.push_back(std::move(m));
    }
    std::string payload, error;
    if (!BuildPayload(members, payload, error)) {
        std::fprintf(stderr, "mkpayload: %s\n", error.c_str());
        return 1;
    }

    std::vector<PayloadIndexEntry> entries;
    std::wstring message;
    const auto* bytes = reinterpret_cast<const unsigned char*>(payload.data());
    // The built bytes go through the wizard's own ValidatePayload, and the entry count must match,
    // so a payload the wizard would refuse is never written.
    if (std::wstring(ValidatePayload(bytes, payload.size(), entries, message)) != payload_status::kOk ||
        entries.size() != members.size()) {
        std::fprintf(stderr, "mkpayload: the written payload does not validate\n");
        return 1;
    }
    for (const auto& e : entries) {
        // CRCs are recomputed from the built bytes here, because ValidatePayload does not compare
        // them.
        if (Crc32(bytes + e.offset, e.size) != e.crc32) {
            std::fprintf(stderr, "mkpayload: CRC mismatch for %s\n", e.nameUtf8.c_str());
            return 1;
        }
    }

    // The payload is written to OUTPUT.tmp and closed at the end of the block. OUTPUT then changes
    // only by a rename of a complete file.
    std::string temporary = std::string(argv[1]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(payload.data(), static_cast<std::streamsize>(payload.size()));
        if (!out) {
            std::fprintf(stderr, "mkpayload: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[1]) != 0) {
        std::fprintf(stderr, "mkpayload: cannot move %s into place\n", argv[1]);
        return 1;
    }
    for (const auto& e : entries)
        std::printf("mkpayload: %-20s %10u bytes  crc32 %08X  at %llu\n", e.nameUtf8.c_str(), e.size, e.crc32,
                    static_cast<unsigned long long>(e.offset));
    std::printf("mkpayload: %zu members, %zu bytes -> %s\n", entries.size(), payload.size(), argv[1]);
    return 0;
}
