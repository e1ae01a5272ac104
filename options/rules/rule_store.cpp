/*
 * Reads and clears rule values in the settings section keys::SectionPlovanex, where a value's name
 * starts with a rule key in decimal digits followed by a stem word. Names are parsed without
 * raising: a prefix that is not plain digits fitting 32 bits yields no key, and that value is
 * skipped. A rule's contact values are found by their kind (name or tag) and a trailing index, and
 * are either read back in index order or deleted above a count.
 */
#include "options/rules/rule_store.h"

#include <charconv>
#include <exception>
#include <map>
#include <system_error>
#include <vector>

#include "common/settings_keys.h"
#include "common/vb_convert.h"
#include "core/globals.h"
#include "platform/settings/settings_store.h"

namespace plovanex {

namespace keys = common::keys;

namespace {

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A whole number in decimal digits that fits 32 bits, or nothing.
std::optional<std::int32_t> WholeNumber(std::string_view text) {
    // Signs, spaces and empty text are refused before from_chars, which would otherwise accept a
    // leading minus.
    if (!AllDigits(text)) {
        return std::nullopt;
    }
    std::int32_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Digits that overflow 32 bits set an error: "2147483647" is a number and "2147483648" is not,
    // while "007" gives 7.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

// The rule key of a name, or nothing, without raising.
std::optional<std::int32_t> KeyOf(std::string_view name, std::string_view stemWord) {
    const auto pos = name.find(stemWord);
    // Only the first occurrence of the stem counts; a name that starts with the stem has an empty
    // prefix and so no key.
    return pos == std::string_view::npos ? std::nullopt : WholeNumber(name.substr(0, pos));
}

}  // namespace

std::optional<std::int32_t> RuleKeyOf(std::string_view name, std::string_view stemWord) {
    const auto pos = name.find(stemWord);
    // The digit check matches KeyOf's, but the conversion is left to vb::ToLong rather than
    // from_chars.
    if (pos == std::string_view::npos || !AllDigits(name.substr(0, pos))) {
        return std::nullopt;
    }
    return vb::ToLong(name.substr(0, pos));
}

std::set<std::int32_t> RuleKeysInUse(std::string_view stemWord) {
    std::set<std::int32_t> used;
    auto all =
        platform::settings::GetAllSettings(Helper().SettingsAppName(), keys::SectionPlovanex);
    // With no settings found the set is empty; a key seen on many values is kept once.
    if (!all) {
        return used;
    }
    for (const auto& setting : *all) {
        if (auto key = KeyOf(setting.key, stemWord)) {
            used.insert(*key);
        }
    }
    return used;
}

void DeleteSettingQuiet(const std::string& key) {
    try {
        platform::settings::DeleteSetting(Helper().SettingsAppName(), keys::SectionPlovanex, key);
    } catch (const std::exception&) {
        // A value that is not there is no error.
    }
}

namespace {

// Calls `entry` with each contact value of the rule, its kind
// (AssocContactName or AssocContactTag) and its index.
template <class Entry>
void ForEachContactEntry(const std::vector<platform::settings::Setting>& all, std::int32_t ruleKey,
                         Entry entry) {
    for (const auto& setting : all) {
        // A name without the stem, or with another rule's key, gives a different optional and is
        // skipped.
        if (KeyOf(setting.key, keys::AssocStem) != ruleKey) {
            continue;
        }
        const std::string_view name = setting.key;
        const std::string_view stem = name.substr(name.find(keys::AssocStem));
        for (std::string_view kind : {keys::AssocContactName, keys::AssocContactTag}) {
            if (!stem.starts_with(kind)) {
                continue;
            }
            // The tail after the kind must be plain digits, so the kind followed by 3 gives index
            // 3; any other tail is skipped.
            if (const auto index = WholeNumber(stem.substr(kind.size()))) {
                entry(setting, kind, *index);
            }
        }
    }
}

std::optional<std::vector<platform::settings::Setting>> AllRuleValues() {
    return platform::settings::GetAllSettings(Helper().SettingsAppName(), keys::SectionPlovanex);
}

}  // namespace

void DeleteContactsBeyond(const std::string& ruleKey, std::int32_t count) {
    const auto key = WholeNumber(ruleKey);
    const auto all = AllRuleValues();
    if (!key || !all) {
        return;
    }
    // Names are collected first and then deleted one by one with the quiet delete.
    std::vector<std::string> beyond;
    ForEachContactEntry(
        *all, *key,
        [&](const platform::settings::Setting& setting, std::string_view, std::int32_t index) {
            // With count 2, indices 3 and up are deleted; with count 0, every index from 1 up
            // goes.
            if (index > count) {
                beyond.push_back(setting.key);
            }
        });
    for (const auto& name : beyond) {
        DeleteSettingQuiet(name);
    }
}

std::vector<StoredContact> StoredContacts(const std::string& ruleKey) {
    std::vector<StoredContact> contacts;
    const auto key = WholeNumber(ruleKey);
    const auto all = AllRuleValues();
    if (!key || !all) {
        return contacts;
    }
    const std::int32_t count =
        WholeNumber(GetSetting(ruleKey + keys::AssocContactCount, "0")).value_or(0);
    std::map<std::int32_t, StoredContact> byIndex;
    ForEachContactEntry(
        *all, *key,
        [&](const platform::settings::Setting& setting, std::string_view kind, std::int32_t index) {
            // Values whose index is 0 or above the count are ignored.
            if (index < 1 || index > count) {
                return;
            }
            // The map joins a name and a tag with the same index into one contact and orders
            // contacts by index; gaps close up, so indices 1 and 3 with count 3 give two contacts.
            auto& contact = byIndex[index];
            (kind == keys::AssocContactName ? contact.name : contact.tag) = setting.value;
        });
    for (auto& [index, contact] : byIndex) {
        contacts.push_back(std::move(contact));
    }
    return contacts;
}

}  // namespace plovanex
