/*
 * Writes and reads the install manifest. The manifest is UTF-8 text: a fixed header line, then one
 * tab-separated record per line for the app id, each file, each shortcut and each thumbnail slot
 * with its previous value. Parsing accepts LF or CRLF line ends and skips blank lines, but rejects
 * the whole manifest on any unknown, malformed or second appid line, and also when no appid is
 * present.
 */
#include "manifest.h"

#include "setup_args.h"

namespace lirvosetup {
namespace {

const char kHeader[] = "LIRVO-SETUP-MANIFEST 1";

// There is always at least one field; a trailing tab gives a final empty field, so "thumb\t.dwg\t"
// yields three fields with an empty previous value.
std::vector<std::wstring> SplitTabs(const std::wstring& line) {
    std::vector<std::wstring> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find(L'\t', start);
        fields.push_back(line.substr(start, tab == std::wstring::npos ? std::wstring::npos : tab - start));
        if (tab == std::wstring::npos) break;
        start = tab + 1;
    }
    return fields;
}

}  // namespace

// Names with separators, a colon, "." or ".." are rejected, so every listed file stays directly in
// the root.
bool IsPlainFileName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..") return false;
    return name.find_first_of(L"\\/:") == std::wstring::npos;
}

std::string FormatManifest(const Manifest& manifest) {
    std::wstring text;
    // appid is written first, though the parser accepts the records in any order.
    text += L"appid\t" + manifest.appId + L"\r\n";
    for (const auto& f : manifest.files) text += L"file\t" + f + L"\r\n";
    for (const auto& s : manifest.shortcuts) text += L"shortcut\t" + s + L"\r\n";
    for (const auto& t : manifest.thumbs) text += L"thumb\t" + t.extension + L"\t" + t.previousValue + L"\r\n";
    return std::string(kHeader) + "\r\n" + ToUtf8(text);
}

bool ParseManifest(const std::string& utf8, Manifest& out) {
    // Resetting first means a rejected manifest leaves out partly filled, never holding stale
    // content.
    out = Manifest{};
    std::wstring text = FromUtf8(utf8);
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t lf = text.find(L'\n', start);
        std::wstring line = text.substr(start, lf == std::wstring::npos ? std::wstring::npos : lf - start);
        // Removing the CR makes CRLF and bare LF files parse alike.
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        lines.push_back(line);
        if (lf == std::wstring::npos) break;
        start = lf + 1;
    }
    if (lines.empty() || lines[0] != FromUtf8(kHeader)) return false;
    bool haveAppId = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        std::vector<std::wstring> f = SplitTabs(lines[i]);
        // A second appid line fails this test, falls to the else branch and rejects the manifest.
        if (f[0] == L"appid" && f.size() == 2 && IsValidAppId(f[1]) && !haveAppId) {
            out.appId = f[1];
            haveAppId = true;
        } else if (f[0] == L"file" && f.size() == 2 && IsPlainFileName(f[1])) {
            out.files.push_back(f[1]);
        } else if (f[0] == L"shortcut" && f.size() == 2 && !f[1].empty()) {
            out.shortcuts.push_back(f[1]);
        } else if (f[0] == L"thumb" && f.size() == 3 && f[1].size() > 1 && f[1][0] == L'.' &&
                   f[1].find(L'\\') == std::wstring::npos) {
            out.thumbs.push_back({f[1], f[2]});
        } else {
            return false;
        }
    }
    // A manifest with only the header, or with records but no appid, is rejected.
    return haveAppId;
}

}  // namespace lirvosetup
