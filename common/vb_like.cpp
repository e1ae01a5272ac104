/*
 * Decides whether a text matches a wildcard pattern, comparing characters exactly with no case
 * folding. A pattern of plain ASCII with no `*`, `?`, `#` or `[` is compared byte for byte.
 * Otherwise CodePoints decodes both strings to code points, and Compile turns the pattern into
 * Tokens, raising std::runtime_error on an unclosed list or a reversed range. A greedy loop then
 * matches tokens to characters, going back only to the latest star when a step fails.
 */
#include "common/vb_like.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/utf8.h"

namespace vb {
namespace {

// A byte that is no valid UTF-8 counts as one character of its own code.
std::vector<char32_t> CodePoints(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const common::Utf8Char c = common::DecodeUtf8(s, i);
        // An invalid byte gets its own byte value as its code, so 0xFF decodes to 0xFF, the same
        // code as U+00FF.
        out.push_back(c.length == 0 ? static_cast<unsigned char>(s[i]) : c.code);
        i += c.length == 0 ? 1 : c.length;
    }
    return out;
}

// One item of a compiled pattern.
struct Token {
    enum Kind { kStar, kAny, kDigit, kList, kChar };
    explicit Token(Kind k, char32_t c = 0) : kind(k), ch(c) {}

    Kind kind;
    char32_t ch;
    // Only a kList token uses this field and ranges; `!` right after `[` sets it.
    bool negated = false;
    // Holds inclusive bounds; a single character is stored as a pair of itself, so `[a-cx]` holds
    // (a,c) and (x,x).
    std::vector<std::pair<char32_t, char32_t>> ranges;

    bool Matches(char32_t c) const {
        switch (kind) {
            case kAny:
                return true;
            case kDigit:
                return c >= '0' && c <= '9';
            case kChar:
                return c == ch;
            case kList: {
                bool in = false;
                for (const auto& [lo, hi] : ranges) {
                    in = in || (c >= lo && c <= hi);
                }
                // Negation flips membership: with `[!abc]` and `d`, in is false and negated is
                // true, so the token matches.
                return in != negated;
            }
            // A star is never matched here; the loop in Like consumes it before calling Matches.
            case kStar:
                break;
        }
        return false;
    }
};

[[noreturn]] void InvalidPattern() {
    throw std::runtime_error("Invalid pattern string");
}

std::vector<Token> Compile(const std::vector<char32_t>& p) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < p.size()) {
        const char32_t c = p[i++];
        if (c == '*') {
            // Runs of stars collapse into one, so `a**b` compiles like `a*b` and the match loop
            // meets fewer star tokens.
            if (tokens.empty() || tokens.back().kind != Token::kStar) {
                tokens.emplace_back(Token::kStar);
            }
        } else if (c == '?') {
            tokens.emplace_back(Token::kAny);
        } else if (c == '#') {
            tokens.emplace_back(Token::kDigit);
        } else if (c != '[') {
            tokens.emplace_back(Token::kChar, c);
        } else {
            Token list(Token::kList);
            if (i < p.size() && p[i] == '!') {
                list.negated = true;
                ++i;
            }
            // Marks the list's first item, so a `-` there, as in `[-a]` or `[!-a]`, is taken as a
            // literal dash.
            const std::size_t first = i;
            while (i < p.size() && p[i] != ']') {
                const char32_t lo = p[i++];
                char32_t hi = lo;
                // A `-` that is not first never starts a range; with `[a-]`, the `a` finds `]`
                // after its dash, so both `a` and `-` become single items.
                if (lo != '-' || i - 1 == first) {
                    // Needs both a dash and a following character before the end. In `*[a-` the
                    // dash is last, so no range forms and the end check below raises.
                    if (i + 1 < p.size() && p[i] == '-' && p[i + 1] != ']') {
                        hi = p[i + 1];
                        i += 2;
                        // A reversed range such as `[z-a]` is refused rather than matching
                        // nothing.
                        if (hi < lo) {
                            InvalidPattern();
                        }
                    }
                }
                list.ranges.emplace_back(lo, hi);
            }
            // The list ran to the end of the pattern without a `]`.
            if (i == p.size()) {
                InvalidPattern();
            }
            ++i;
            // An empty list matches no character: it drops out.
            if (!list.ranges.empty() || list.negated) {
                tokens.push_back(std::move(list));
            }
        }
    }
    return tokens;
}

}  // namespace

// A pattern that raises in Compile raises only past the fast path, so a malformed pattern is
// always reported.
bool Like(std::string_view text, std::string_view pattern) {
    // An ASCII pattern without wildcards matches only its own bytes: every
    // other byte of a text is or starts a character past ASCII.
    if (std::all_of(pattern.begin(), pattern.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80 && c != '*' && c != '?' && c != '#' &&
                   c != '[';
        })) {
        return text == pattern;
    }
    // The pattern is compiled before the text is decoded, so a malformed pattern raises whatever
    // the text is.
    const std::vector<Token> tokens = Compile(CodePoints(pattern));
    const std::vector<char32_t> t = CodePoints(text);
    // Every token but `*` takes exactly one character, so the last `*` seen is
    // the only one that needs to take more when the rest fails.
    std::size_t ti = 0;
    std::size_t pi = 0;
    // A value of tokens.size() means no star has been seen yet, so a mismatch fails at once.
    std::size_t starToken = tokens.size();
    std::size_t starText = 0;
    while (ti < t.size()) {
        if (pi < tokens.size() && tokens[pi].kind == Token::kStar) {
            // The star first takes no characters; starText records where its run begins.
            starToken = pi++;
            starText = ti;
        } else if (pi < tokens.size() && tokens[pi].Matches(t[ti])) {
            ++pi;
            ++ti;
        } else if (starToken < tokens.size()) {
            // The latest star takes one more character and the tokens after it start again. With
            // `abcbd` against `a*b?`, the first try reaches the pattern end at `c`, and the retry
            // from the second `b` succeeds.
            pi = starToken + 1;
            ti = ++starText;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest of the text.
    while (pi < tokens.size() && tokens[pi].kind == Token::kStar) {
        ++pi;
    }
    // True only when every token was used, so `ab` against `ab?` fails.
    return pi == tokens.size();
}

}  // namespace vb
