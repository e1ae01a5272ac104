/*
 * Tests FlexString only through its public setters and result readers. A table of Case values
 * drives one parameterized test, which sets case, text and pattern and then checks Error(),
 * MatchCount() and each MatchText(). Separate fixture tests cover tag texts and the exception
 * codes, reruns after a setter changes, invalid bytes in the text, and the bound on pattern
 * length.
 */
#include "platform/flexstring/flexstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testkit/testkit.h"

namespace {

using platform::FlexString;

// One table row. `error` is the expected Error() code, with 0 for none, 2 to 4 for pattern errors
// and 6 for no match. `caseSensitive` defaults to false, so rows ignore case unless they set it,
// which is the opposite of FlexString's own default.
struct Case {
    const char* name;
    std::string pattern;
    std::string text;
    int error;
    std::vector<std::string> matches;  // the texts matched, in order
    bool caseSensitive = false;
};

// gtest prints a failing parameter through this, so a failure shows the case name rather than the
// struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << c.name;
}

// Each Case in kCases becomes its own test, named by the generator lambda given to
// INSTANTIATE_TEST_SUITE_P.
class FlexStringCases : public testkit::HomeTest, public ::testing::WithParamInterface<Case> {};

TEST_P(FlexStringCases, ErrorCountAndMatches) {
    const Case& c = GetParam();
    FlexString fs;
    fs.SetCaseSensitive(c.caseSensitive);
    fs.SetText(c.text);
    fs.SetPattern(c.pattern);
    // Error() and MatchCount() both run the search lazily on first read, so their order here does
    // not matter.
    EXPECT_EQ(fs.Error(), c.error);
    // ASSERT rather than EXPECT: if the counts differ, the loop below would index c.matches out of
    // range.
    ASSERT_EQ(fs.MatchCount(), static_cast<int>(c.matches.size()));
    for (int i = 0; i < fs.MatchCount(); ++i) {
        EXPECT_EQ(fs.MatchText(i), c.matches[static_cast<std::size_t>(i)]) << "match " << i;
    }
}

// clang-format off
const Case kCases[] = {
    // literals, case
    {"literal", "cat", "a cat, a Cat, a CAT", 0, {"cat", "Cat", "CAT"}},
    {"literal_case_sensitive", "cat", "a cat, a Cat", 0, {"cat"}, true},
    {"literal_non_ascii_folds", "élan", "ÉLAN élan", 0, {"ÉLAN", "élan"}},
    {"no_overlap", "aa", "aaaaa", 0, {"aa", "aa"}},
    {"no_overlap_folded", "aA", "AaAaA", 0, {"Aa", "Aa"}},
    {"word_at_the_end", "Yz", "x xyZ", 0, {"yZ"}},
    {"word_case_sensitive", "Ab", "ab AB Ab", 0, {"Ab"}, true},
    {"word_in_pieces", "abc", "ab bc", 6, {}},
    {"word_with_punctuation", "Alpha-1 (v2)", "x ALPHA-1 (V2) alpha-1 (v2)", 0, {"ALPHA-1 (V2)", "alpha-1 (v2)"}},
    {"ascii_word_folds_beyond_ascii", "sk", "\u017F\u212A sk SK", 0, {"\u017F\u212A", "sk", "SK"}},
    {"no_match", "dog", "a cat", 6, {}},
    {"empty_text", "a", "", 6, {}},
    // any character
    {"dot", "c.t", "cat cut c\nt ct", 0, {"cat", "cut", "c\nt"}},
    {"dot_takes_code_point", "x.y", "xéy", 0, {"xéy"}},
    // classes
    {"class", "[bc]at", "bat cat hat", 0, {"bat", "cat"}},
    {"negated_class", "[^bc]at", "bat cat hat", 0, {"hat"}},
    {"range", "[0-9]+", "a12b345", 0, {"12", "345"}},
    {"range_folds", "[a-c]+", "xABCx", 0, {"ABC"}},
    {"class_dash_literal", "[-a]+", "x-a-x", 0, {"-a-"}},
    {"class_escapes", "[\\]\\\\]+", "a]\\]b", 0, {"]\\]"}},
    {"class_brackets_and_specials", "[[(|.*]+", "a[(|.*b", 0, {"[(|.*"}},
    {"class_control_escape", "[\\t\\n]", "a\tb\nc", 0, {"\t", "\n"}},
    {"empty_class_matches_nothing", "a[]", "a", 6, {}},
    {"empty_negated_class_any", "a[^]", "ab", 0, {"ab"}},
    {"reversed_range", "[z-a]", "abc", 4, {}},
    // quantifiers: greedy, leftmost
    {"question", "colou?r", "color colour colouur", 0, {"color", "colour"}},
    {"star", "ab*", "a ab abbb", 0, {"a", "ab", "abbb"}},
    {"plus", "ab+", "a ab abbb", 0, {"ab", "abbb"}},
    {"greedy_dot_star", "<.*>", "<a> <b>", 0, {"<a> <b>"}},
    {"stacked_quantifiers", "ab+?c", "ac abc abbc", 0, {"ac", "abc", "abbc"}},
    // empty matches: one per position, the next search one character on
    {"empty_matches", "x*", "ab", 0, {"", "", ""}},
    {"empty_after_match", "a*", "baa", 0, {"", "aa", ""}},
    {"empty_steps_code_points", "x*", "é", 0, {"", ""}},
    // anchors
    {"start_anchor", "^ab", "abab", 0, {"ab"}},
    {"start_anchor_only_at_start", "^b", "ab", 6, {}},
    {"end_anchor", "ab$", "abab", 0, {"ab"}},
    {"end_anchor_not_before_newline", "ab$", "ab\n", 6, {}},
    {"both_anchors", "^a.*b$", "a\nxb", 0, {"a\nxb"}},
    {"anchor_alone", "$", "abc", 0, {""}},
    // escapes
    {"escaped_specials", "\\[\\]\\{\\}\\.\\*\\+\\?\\^\\$\\\\", "[]{}.*+?^$\\", 0, {"[]{}.*+?^$\\"}},
    {"escaped_dot_is_literal", "a\\.b", "axb a.b", 0, {"a.b"}},
    {"escaped_letter", "\\q", "q", 0, {"q"}},
    {"control_escapes", "\\a\\b\\f\\n\\r\\t\\v", "\a\b\f\n\r\t\v", 0, {"\a\b\f\n\r\t\v"}},
    // characters special to RE2 but literal here
    {"parentheses_literal", "(a)", "a (a)", 0, {"(a)"}},
    {"bar_literal", "a|b", "a b a|b", 0, {"a|b"}},
    {"re2_flag_text_literal", "(?i)x", "(i)x", 0, {"(i)x"}},
    {"re2_escape_text_literal", "\\(\\?i\\)\\d", "5 (?i)d", 0, {"(?i)d"}},
    {"non_capture_text", "a(?:x)", "a:x) a(:x)", 0, {"a:x)", "a(:x)"}},
    {"braces_with_digits", "a\\{2\\}", "aa a{2}", 0, {"a{2}"}},
    {"nul_character", std::string("a\0b", 3), std::string("xa\0b", 4), 0, {std::string("a\0b", 3)}},
    // tags match nothing themselves
    {"tag", "{ab}c", "abc", 0, {"abc"}},
    {"nested_tags", "{a{b}}c", "xabc", 0, {"abc"}},
    {"empty_tag", "a{}b", "ab", 0, {"ab"}},
    // errors
    {"unclosed_square", "[abc", "abc", 2, {}},
    {"stray_close_square", "abc]", "abc", 2, {}},
    {"backslash_in_open_class", "[a\\", "a", 2, {}},
    {"unclosed_curly", "{abc", "abc", 3, {}},
    {"stray_close_curly", "abc}", "abc", 3, {}},
    {"curly_order", "}a{", "a", 3, {}},
    {"empty_pattern", "", "abc", 4, {}},
    {"leading_quantifier", "*abc", "abc", 4, {}},
    {"quantifier_after_anchor", "^+a", "a", 4, {}},
    {"quantifier_after_tag_open", "{*a}", "a", 4, {}},
    {"quantifier_after_tag_close", "{a}*", "a", 4, {}},
    {"dangling_backslash", "abc\\", "abc", 4, {}},
    {"invalid_utf8_pattern", "a\xff", "a", 4, {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Patterns, FlexStringCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class FlexStringTest : public testkit::HomeTest {};

TEST_F(FlexStringTest, TagsAndIndexErrors) {
    FlexString fs;
    fs.SetText("key=one; key=two");
    // This translates to two capturing groups around `[a-z]+`. In "key=one; key=two" it matches
    // "key=one" at offset 0 and "key=two" at offset 9, with length 7.
    fs.SetPattern("{[a-z]+}={[a-z]+}");
    ASSERT_EQ(fs.MatchCount(), 2);
    ASSERT_EQ(fs.TagCount(), 2);
    EXPECT_EQ(fs.TagText(1, 0), "key");
    EXPECT_EQ(fs.TagText(1, 1), "two");
    EXPECT_EQ(fs.MatchStart(1), 9u);
    EXPECT_EQ(fs.MatchLength(1), 7u);

    // Returns the code of a FlexStringException, or -1 when the call throws nothing. Any other
    // exception type propagates and fails the test.
    const auto code = [](auto call) {
        try {
            call();
        } catch (const platform::FlexStringException& e) {
            return e.Code();
        }
        return -1;
    };
    EXPECT_EQ(code([&] { fs.MatchText(2); }), platform::flexErrInvalidMatchIndex);
    EXPECT_EQ(code([&] { fs.MatchStart(-1); }), platform::flexErrInvalidMatchIndex);
    // TagText validates the match index, through Span, before the tag index, so a bad match with a
    // good tag gives 7, not 5.
    EXPECT_EQ(code([&] { fs.TagText(2, 0); }), platform::flexErrInvalidMatchIndex);
    EXPECT_EQ(code([&] { fs.TagText(0, 2); }), platform::flexErrBadTagIndex);
}

// With an unescaped `$`, the pattern needs the last `a` at the very end of the text, and "aaa$"
// ends with '$', so nothing matches. With `\$`, the match spans "aaa$". Re-matching that span
// anchored at both ends lets greedy `a*` take "aa" and leaves "a" for the second tag.
TEST_F(FlexStringTest, TagInsideGreedyMatchTakesTheMatchParse) {
    FlexString fs;
    fs.SetText("aaa$");
    fs.SetPattern("{a*}{a}$");
    EXPECT_EQ(fs.MatchCount(), 0);  // $ is the end of the text, not a '$'
    fs.SetPattern("{a*}{a}\\$");
    ASSERT_EQ(fs.MatchCount(), 1);
    EXPECT_EQ(fs.TagText(0, 0), "aa");
    EXPECT_EQ(fs.TagText(0, 1), "a");
}

// Before any pattern, Run() returns early, so the defaults 0 and 0 are read. After that, every
// setter marks the result stale: "abc" counts 2 ignoring case, 1 with case, 0 in "xyz" (code 6),
// and 1 in "ABC" once case is ignored again.
TEST_F(FlexStringTest, ChangingTextOrCaseReruns) {
    FlexString fs;
    EXPECT_EQ(fs.Error(), 0);
    EXPECT_EQ(fs.MatchCount(), 0);
    fs.SetCaseSensitive(false);
    fs.SetText("Abc abc");
    fs.SetPattern("abc");
    EXPECT_EQ(fs.MatchCount(), 2);
    fs.SetCaseSensitive(true);
    EXPECT_EQ(fs.MatchCount(), 1);
    fs.SetText("xyz");
    EXPECT_EQ(fs.MatchCount(), 0);
    EXPECT_EQ(fs.Error(), platform::flexErrNoMatch);
    fs.SetCaseSensitive(false);
    fs.SetText("ABC");
    EXPECT_EQ(fs.MatchCount(), 1);
}

TEST_F(FlexStringTest, InvalidBytesInTextAreSkipped) {
    FlexString fs;
    // The literal is split because 'b' is a hex digit: "\xfeb" would otherwise be read as a single
    // escape.
    fs.SetText(
        "a\xff\xfe"
        "b");
    fs.SetPattern("x*");
    // The text is 4 bytes. Each invalid byte is stepped over as one character, so empty matches
    // fall at offsets 0 through 4.
    EXPECT_EQ(fs.MatchCount(), 5);  // one empty match per byte position
    fs.SetPattern("a.b");
    EXPECT_EQ(fs.MatchCount(), 0);
    fs.SetPattern("b");
    EXPECT_EQ(fs.MatchCount(), 1);
}

TEST_F(FlexStringTest, OverlongPatternIsTooComplex) {
    FlexString fs;
    fs.SetText("abc");
    std::string pattern(platform::kFlexMaxPatternLength, 'a');
    // 1024 'a's plus '?' is 1025 characters, one over kFlexMaxPatternLength. Such a pattern is
    // refused before translation, with code 1 and no matches.
    fs.SetPattern(pattern + "?");
    EXPECT_EQ(fs.Error(), platform::flexErrOutOfMemory);
    EXPECT_EQ(fs.MatchCount(), 0);
    // Exactly the bound is accepted, and it only fails to find 1024 'a's in "abc".
    fs.SetPattern(pattern);
    EXPECT_EQ(fs.Error(), platform::flexErrNoMatch);
}

}  // namespace
