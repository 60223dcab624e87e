// Writes a payload resource in the shipped layout: index order, every member on a
// 16-byte boundary, zero gaps, zero-filled to a multiple of 16.
#pragma once
#include <string>
#include <vector>

struct PayloadSource {
    std::string nameUtf8;
    std::string bytes;
};

// False, with the reason in error, when a name or a size cannot be carried.
bool BuildPayload(const std::vector<PayloadSource>& members, std::string& out, std::string& error);
