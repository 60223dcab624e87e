/*
 * Holds the process-wide payload record and fills it from the program's own RCDATA resource.
 * ParsePayload finds and locks the resource and passes its bytes to ValidatePayload. It turns each
 * index entry into a PayloadMember with a UTF-16 name and stores the members and a non-owning view
 * of the resource in PayloadState. A non-empty members list marks a finished parse, so later calls
 * return "ok" at once. Status words are compared by text with SameStatus.
 */
#include "payload.h"

#include <windows.h>

#include <cwchar>

#include "payload_format.h"
#include "trace.h"

namespace st = payload_status;

PayloadStateRecord PayloadState;

// A null on either side counts as different.
bool SameStatus(const wchar_t* a, const wchar_t* b) { return a && b && std::wcscmp(a, b) == 0; }

std::wstring PayloadNameToWide(const std::string& utf8) {
    if (utf8.empty()) return {};
    // The first call measures and the second fills. A result of n <= 0 means the conversion failed
    // and gives an empty name.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

const wchar_t* ParsePayload(std::wstring& message) {
    if (!PayloadState.members.empty()) {
        message.clear();
        return st::kOk;
    }

    wchar_t switchValue[4] = {};
    // A value too long for the buffer still returns a nonzero length, so any non-empty value trips
    // the switch.
    DWORD switchLength = GetEnvironmentVariableW(L"LIRVO_X05_NO_PAYLOAD", switchValue, 4);
    if (switchLength != 0) {
        message = L"载荷被工装开关 LIRVO_X05_NO_PAYLOAD 关掉了（这本来就该让「哪一半缺了」那条断言变红）";
        return st::kMutant;
    }

    HMODULE self = GetModuleHandleW(nullptr);
    // Type 10 is RT_RCDATA.
    HRSRC resource = FindResourceW(self, MAKEINTRESOURCEW(payload_format::kResourceId), MAKEINTRESOURCEW(10));
    if (!resource) {
        message = L"这个安装器里没有 IDR_LIRVOPAY 载荷（打包时没跑 _dev\\mkpayload？）";
        return st::kNoResource;
    }
    DWORD size = SizeofResource(self, resource);
    HGLOBAL loaded = LoadResource(self, resource);
    const auto* data = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);

    std::vector<PayloadIndexEntry> entries;
    // When locking fails, size is passed as 0, so validation reports kShort instead of reading.
    const wchar_t* status = ValidatePayload(data, data ? size : 0, entries, message);
    if (!SameStatus(status, st::kOk)) return status;

    std::vector<PayloadMember> members;
    members.reserve(entries.size());
    for (auto& e : entries) {
        PayloadMember m;
        // The name is converted before nameUtf8 is moved out of e; the reverse order would convert
        // an emptied string.
        m.name = PayloadNameToWide(e.nameUtf8);
        m.nameUtf8 = std::move(e.nameUtf8);
        m.size = e.size;
        m.crc32 = e.crc32;
        m.offset = e.offset;
        members.push_back(std::move(m));
    }
    // A loaded resource stays mapped until the module is unloaded, which for the program's
    // own image is never: the record can point into it instead of holding a copy.
    PayloadState.bytes = PayloadBytes{data, size};
    // Members are set last, so a failed parse leaves the record empty and the next call tries
    // again.
    PayloadState.members = std::move(members);
    TraceWrite("setupgui payload parsed members=%u bytes=%lu", static_cast<unsigned>(PayloadState.members.size()),
               static_cast<unsigned long>(size));
    message.clear();
    return st::kOk;
}
