/*
 * Checks the uninstall message texts by searching them for key fragments. The question must name
 * the root and say what goes and what stays, and each exit code's outcome must contain its own
 * fragment.
 */
#include "uninstall_dialog.h"

#include <gtest/gtest.h>

#include "exit_codes.h"

using namespace lirvosetup;

TEST(UninstallDialog, QuestionSaysWhatGoesWhatStaysAndWhere) {
    const std::wstring q = UninstallQuestion(L"D:\\AI 澜眸");
    for (const wchar_t* piece : {L"D:\\AI 澜眸", L"快捷方式", L"缩略图", L"卸载信息", L"您自己放进这个目录的文件会保留",
                                 L"回收站"})
        EXPECT_NE(q.find(piece), std::wstring::npos) << std::wstring(piece).size();
}

TEST(UninstallDialog, OutcomeForEachEnding) {
    struct Case {
        EngineExit code;
        const wchar_t* piece;
    };
    // RegistryFailed has no text of its own, so it falls to the default branch that shows the
    // numeric code, which this test expects to be 4.
    const Case cases[] = {
        {EngineExit::Ok, L"已卸载"},
        {EngineExit::FilesLeft, L"D:\\x\\lirvo.exe"},   // names what stayed
        {EngineExit::NothingInstalled, L"没有找到"},
        {EngineExit::ManifestUnreadable, L"什么也没有改动"},
        {EngineExit::Busy, L"正在进行"},
        {EngineExit::RegistryFailed, L"代码 4"},
    };
    for (const Case& c : cases) {
        const std::wstring text = UninstallOutcome(ToInt(c.code), L"D:\\x", L"D:\\x\\lirvo.exe\n");
        EXPECT_NE(text.find(c.piece), std::wstring::npos) << ToInt(c.code);
    }
}
