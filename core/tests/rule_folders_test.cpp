/*
 * Checks that a keyword rule and a contact rule, each with two folders whose second has ids that
 * find nothing, file the mail into their first folder and stop there. Each case runs one mode with
 * MoveWanted on or off, and compares which folders hold the mail. The default folder sits at
 * Order2, so the mail would reach it only if the rule did not count as having filed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/tests/rule_fixture.h"

namespace processor_test {
namespace {

namespace keys = common::keys;

// A rule of two folders whose second is gone (its ids find nothing), with
// the default folder in the next slot: the rule filed the mail into its
// first folder, so the mail stops there.
TEST_F(RuleTest, ARuleThatFiledIntoOneOfItsFoldersHasFiled) {
    const auto globex = IdsOf(kGlobex);
    const Settings defaultFolder = {{"Order2", "1"},
                                    {"PromptOutlookFolder", "False"},
                                    {"MoveToFolderName", kGlobex.substr(2)},
                                    {"MoveToFolderEntryId", globex.entryId},
                                    {"MoveToFolderStoreId", globex.storeId}};
    // Builds one rule: its match settings, a folder count of 2, kAcme as folder 1, and a folder 2
    // whose entry and store ids are "00DEAD".
    const auto rule = [&](int key, const std::string& stem, const Settings& match) {
        return Join({match,
                     {{keys::RuleValueName(key, stem + "FolderCount"), "2"}},
                     RuleFolder(key, stem, 1, kAcme),
                     {{keys::RuleValueName(key, stem + "FolderName", 2), "Personal Folders\\Gone"},
                      {keys::RuleValueName(key, stem + "FolderEntryId", 2), "00DEAD"},
                      {keys::RuleValueName(key, stem + "FolderStoreId", 2), "00DEAD"}}});
    };
    const Settings keyword = rule(8, "Keyword", {{"8Keywords", "Acme"}});
    const Settings contact =
        rule(9, "Assoc", {{"9AssocContactCount", "1"}, {"9AssocContactName1", "Project Lead"}});
    struct Case {
        std::string name;
        std::string mode;
        Settings rule;
        std::string moveWanted;
        std::vector<std::string> holders;
    };
    // MoveWanted "1" moves the mail, so only kAcme holds it; "0" copies it, so kSent keeps it as
    // well.
    const Case cases[] = {
        {"KeywordMoves", "2", keyword, "1", {kAcme}},
        {"KeywordCopies", "2", keyword, "0", {kAcme, kSent}},
        {"ContactMoves", "3", contact, "1", {kAcme}},
        {"ContactCopies", "3", contact, "0", {kAcme, kSent}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The subject "Acme" meets the keyword rule and the recipient meets the contact rule.
        const auto [result, id] =
            Run(c.mode, Join({defaultFolder, {{"MoveWanted", c.moveWanted}}, c.rule}),
                {.subject = "Acme", .to = "lead@example.com"});
        EXPECT_TRUE(result);
        EXPECT_EQ(Holders(id), c.holders);
        const auto texts = Texts();
        // The kNoFolder text must appear exactly once, for the one folder whose ids find nothing.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), kNoFolder), 1);
    }
}

}  // namespace
}  // namespace processor_test
