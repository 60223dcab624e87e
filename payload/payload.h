// The payload carried inside the wizard: the process-wide record and its parser.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "payload_index.h"

struct PayloadMember {
    std::string nameUtf8;  // name bytes as stored, for trace lines
    std::wstring name;     // the same name in UTF-16, for paths and messages
    uint32_t size = 0;
    uint32_t crc32 = 0;
    uint64_t offset = 0;   // position in the resource and in bytes
};

// A read-only range of bytes owned elsewhere.
struct PayloadBytes {
    const unsigned char* begin = nullptr;
    size_t length = 0;
    const unsigned char* data() const { return begin; }
    size_t size() const { return length; }
    bool empty() const { return length == 0; }
};

struct PayloadStateRecord {
    std::wstring stagedDir;                           // set only when every member was written and verified
    const wchar_t* parseStatus = payload_status::kNotParsed;
    const wchar_t* stageStatus = payload_status::kNotStaged;
    std::vector<PayloadMember> members;               // non-empty exactly after a successful parse
    PayloadBytes bytes;                               // view of the locked resource, mapped for the life of the process
};

extern PayloadStateRecord PayloadState;

// Validates the wizard's own RCDATA 301 and fills members and bytes (no copy is made). Returns a status
// word; message gets the user's text ("" on "ok").
const wchar_t* ParsePayload(std::wstring& message);

// UTF-8 bytes to UTF-16; invalid sequences become the system's replacement character.
std::wstring PayloadNameToWide(const std::string& utf8);

// True when two status words are the same word.
bool SameStatus(const wchar_t* a, const wchar_t* b);
