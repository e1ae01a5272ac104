// Mode 2 of the processor: filing by keyword rules.

#include <exception>
#include <string>

#include "common/error_text.h"
#include "common/settings_keys.h"
#include "common/vb_convert.h"
#include "common/vb_strings.h"
#include "core/globals.h"
#include "core/keyword_match.h"
#include "core/process_one_sent_item.h"
#include "core/processor_state.h"
#include "platform/mirelink/mirelink.h"
#include "platform/ostrevane/string_list.h"

namespace plovanex {

namespace keys = common::keys;

namespace {

constexpr char kSource[] = "ScanForKeywords";

// The setting stems for keyword rules: each one is joined after a rule's prefix, and the last
// field names the procedure for error reports.
constexpr RuleFolderStems kKeywordFolders = {keys::KeywordFolderCount, keys::KeywordFolderName,
                                             keys::KeywordFolderEntryId, keys::KeywordFolderStoreId,
                                             "KeywordsMoveToFolder"};

bool KeywordsMoveToFolder(CProcessOneSentItem& processor, const std::string& prefix,
                          outlook::ItemPtr& olItem) {
    return MoveToRuleFolders(processor, prefix, olItem, kKeywordFolders);
}

}  // namespace

bool MoveToRuleFolders(CProcessOneSentItem& processor, const std::string& prefix,
                       outlook::ItemPtr& olItem, const RuleFolderStems& stems) {
    constexpr char kRuleDefault[] = "0";
    bool result = false;
    // step records how far the body got when a setting read or a move fails.
    Trapped({common::Source(stems.procedure)}, [&](long& step) {
        step = 2;
        // The count defaults to "0", so a rule with no count setting makes the loop run zero
        // times.
        const int count = vb::ToInteger(GetSetting(prefix + stems.count, kRuleDefault));
        for (int j = 1; j <= count; ++j) {
            step = 2;
            const std::string index = std::to_string(j);
            // The folder name is read and its value dropped; only the two ids pick the folder.
            GetSetting(prefix + stems.name + index, kRuleDefault);
            std::string entryId = GetSetting(prefix + stems.entryId + index, kRuleDefault);
            std::string storeId = GetSetting(prefix + stems.storeId + index, kRuleDefault);
            step = 4;
            std::string who = stems.procedure;
            // Every folder gets its call, whatever the calls before it gave.
            if (processor.MoveIt(olItem, entryId, storeId, who)) {
                result = true;
            }
        }
    });
    // True when at least one folder's MoveIt gave true; false when every call failed or there were
    // none.
    return result;
}

bool CProcessOneSentItem::ScanForKeywords(outlook::ItemPtr& olItem) {
    return Trapped({common::Source(kSource), 1, false}, [&](long&) {
        // Every pair of the section is walked, and each key that contains the keywords stem is one
        // rule.
        const auto all = GetAllSettings();
        // The item's texts are read at the first rule and kept for the
        // others: filing by a rule changes neither.
        bool read = false;
        std::size_t bodyLength = 0;
        std::string text;
        for (const auto& [key, value] : *all) {
            const auto pos = key.find(keys::Keywords);
            if (pos == std::string::npos) {
                continue;
            }
            // The rule's prefix is what stands before the stem: a stem found at position 5 gives
            // the key's first five characters.
            const std::string prefix = key.substr(0, pos);
            ostrevane::StringList pieces;
            pieces.SetText(value);
            // The rule's value is a comma-separated keyword list, and each piece is matched as one
            // pattern.
            pieces.SetDelimiter(",");
            if (!read) {
                auto safe = mirelink::CreateSafeMailItem();
                safe->SetItem(olItem);
                const std::string body = safe->Body();
                text = safe->Subject() + " " + body;
                bodyLength = vb::Len(body);
                read = true;
            }
            WriteLogLine(common::LogSource(kSource),
                         {"Len(email.body): ", std::to_string(bodyLength)});
            const int count = pieces.Count();
            for (int i = 1; i <= count; ++i) {
                const std::string keyword = pieces.Item(i);
                // A result of 0 means no match; any other value counts as found.
                const long found = FindRegularExpressionMatch(text, keyword);
                WriteLogLine(common::LogSource(kSource),
                             {"Looking for '", keyword, "'; Result: ", std::to_string(found)});
                // The first keyword that matches and whose rule files the item ends the whole scan
                // with true. A match whose moves all fail goes on to the next keyword.
                if (found != 0 && KeywordsMoveToFolder(*this, prefix, olItem)) {
                    return true;
                }
            }
        }
        return false;
    });
}

}  // namespace plovanex
