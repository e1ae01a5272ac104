/*
 * Checks SettingsHelper through its public calls: a parameter table for TextMatches, then fixture
 * tests for folder-name transformation, the data folder, and loading and finding help texts. The
 * fixture derives from testkit::HomeTest, whose home.Path() the data folder test compares against.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ostrevane/settings_helper.h"
#include "platform/testkit/testkit.h"

namespace {

struct MatchCase {
    const char* text;
    const char* pattern;
    bool matches;
};

// gtest finds this by argument lookup and names a failing case by its text and pattern.
void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.text << " ~ " << c.pattern;
}

class TextMatchesTest : public testing::TestWithParam<MatchCase> {};

TEST_P(TextMatchesTest, Table) {
    const auto& c = GetParam();
    // A fresh helper each time; TextMatches is const and keeps no state.
    EXPECT_EQ(ostrevane::SettingsHelper().TextMatches(c.text, c.pattern), c.matches)
        << '"' << c.text << "\" against \"" << c.pattern << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextMatchesTest,
    testing::Values(MatchCase{"bob@example.com", "bob@example.com", true},
                    MatchCase{"Bob@Example.COM", "bob@example.com", true},
                    MatchCase{"bob@example.com", "bob@example.co", false},
                    MatchCase{"bob@example.com", "*@example.com", true},
                    MatchCase{"bob@example.com", "*@EXAMPLE.*", true},
                    MatchCase{"bob@example.com", "b?b@*", true},
                    MatchCase{"bb@example.com", "b?b@*", false}, MatchCase{"", "*", true},
                    MatchCase{"", "", true}, MatchCase{"x", "", false},
                    MatchCase{"abc", "a*b*c*", true},
                    MatchCase{"aaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*c", false},
                    // Nothing but * and ? is special.
                    MatchCase{"a.c", "a.c", true}, MatchCase{"abc", "a.c", false},
                    MatchCase{"a[b]c", "a[b]c", true}, MatchCase{"abc", "a[b]c", false},
                    MatchCase{"a#c", "a#c", true}, MatchCase{"a1c", "a#c", false},
                    // Case is folded for every script; ? is one character.
                    MatchCase{"JOSÉ GARCÍA", "josé*", true}, MatchCase{"Zoë", "ZO?", true},
                    MatchCase{"Zoë", "zo??", false}, MatchCase{"ΣΊΣΥΦΟΣ", "σίσυφος", true},
                    MatchCase{"caf\xE9", "CAF?", true},
                    MatchCase{"Müller@Example.DE", "mÜLLER@*.de", true}));

class SettingsHelperTest : public testkit::HomeTest {};

TEST_F(SettingsHelperTest, TransformFolderNameReplacesEveryBackslash) {
    ostrevane::SettingsHelper helper;
    // The literal "\\\\" is two backslashes, so it becomes two replacements, "--".
    EXPECT_EQ(helper.TransformFolderName("Clients\\Acme\\\\2024", "-"), "Clients-Acme--2024");
    EXPECT_EQ(helper.TransformFolderName("Plain / name", "-"), "Plain / name");
    // An empty replacement deletes each backslash.
    EXPECT_EQ(helper.TransformFolderName("a\\b", ""), "ab");
}

TEST_F(SettingsHelperTest, DataFolderIsCreatedUnderHome) {
    auto folder = ostrevane::SettingsHelper().GetDataFolder(0);
    // Built with operator/, so the string has no trailing separator, as the next check requires.
    EXPECT_EQ(folder, (home.Path() / "data").string());
    EXPECT_NE(folder.back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// The options page asks for these numbers; the rest have no text.
TEST_F(SettingsHelperTest, HelpTextsOfTheProductByNumber) {
    ostrevane::SettingsHelper helper;
    ostrevane::HelpTexts source;
    // LoadHelpTexts adds each number of the product as its decimal text key.
    helper.LoadHelpTexts(source, "Plovanex");
    for (int number : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 13, 15, 25, 28, 29}) {
        EXPECT_FALSE(helper.GetHelpText(source, std::to_string(number)).empty()) << number;
    }
    for (int number : {8, 12, 14, 16, 24, 26, 27, 30}) {
        EXPECT_EQ(helper.GetHelpText(source, std::to_string(number)), "") << number;
    }
    // A key that is not a number of the product finds nothing and gives "".
    EXPECT_EQ(helper.GetHelpText(source, "AssocFrame1"), "");

    // The earlier texts are cleared first, so a product with no texts leaves Count at 0.
    helper.LoadHelpTexts(source, "Another product");
    EXPECT_EQ(source.Count(), 0u);
}

TEST_F(SettingsHelperTest, HelpTextKeysIgnoreCaseAndAreTakenOnce) {
    ostrevane::HelpTexts texts;
    texts.Add("Grid help", "grdKeywords");
    // Keys are case folded both on Add and on Find.
    EXPECT_EQ(ostrevane::SettingsHelper().GetHelpText(texts, "GRDKEYWORDS"), "Grid help");
    // Equal to the first key once folded, so Add throws.
    EXPECT_THROW(texts.Add("Again", "grdkeywords"), std::exception);
}

}  // namespace
