/*
 * Checks that each exit code's text appears in the README as a table row of the form "| code |
 * meaning |", and that both tables run from 0 without gaps.
 */
#include "exit_codes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// The source tree as this Windows program sees it under Wine (drive Z: is the root).
std::string ReadReadme() {
    // LIRVO_SOURCE_DIR gets the Z: prefix and its slashes turned to backslashes; an unreadable
    // file leaves the text empty, which the test's ASSERT_FALSE catches.
    std::string path = std::string("Z:") + LIRVO_SOURCE_DIR + "/README.md";
    for (char& c : path)
        if (c == '/') c = '\\';
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

template <size_t N>
void ExpectEveryRowInReadme(const std::string& readme, const ExitCodeText (&table)[N]) {
    for (size_t i = 0; i < N; ++i) {
        EXPECT_EQ(table[i].code, static_cast<int>(i)) << "codes are listed in order, without gaps";
        // One space on each side of every pipe, exactly as the README's rows must be written.
        const std::string row = "| " + std::to_string(table[i].code) + " | " + table[i].meaning + " |";
        EXPECT_NE(readme.find(row), std::string::npos) << "README lacks the row: " << row;
    }
}

TEST(ExitCodes, TheReadmeTablesSayWhatTheCodesMean) {
    const std::string readme = ReadReadme();
    ASSERT_FALSE(readme.empty());
    ExpectEveryRowInReadme(readme, kEngineExitTexts);
    ExpectEveryRowInReadme(readme, kWizardExitTexts);
    EXPECT_EQ(kEngineExitTexts[ToInt(EngineExit::Declined)].code, 11);
    EXPECT_EQ(kWizardExitTexts[ToInt(WizardExit::NoEngine)].code, 3);
}

}  // namespace
