/*
 * Thin front for the library's settings, error reports, trace lines and per-thread values. Every
 * settings call goes to platform::settings under the helper's application name and the fixed
 * Plovanex section, so callers pass only the key. Helper() and Library() each keep a static
 * PerThread holder and hand out what its Get gives. The pieced WriteLogLine joins its text in a
 * thread-local buffer, then calls the plain overload, which writes through a fresh LogWriter.
 */
#include "core/globals.h"

#include <utility>

#include "common/settings_keys.h"
#include "core/per_thread.h"
#include "platform/error.h"
#include "platform/ostrevane/log_writer.h"

namespace plovanex {

namespace settings = platform::settings;
using common::keys::SectionPlovanex;

ostrevane::SettingsHelper& Helper() {
    static PerThread<ostrevane::SettingsHelper> helpers;
    return helpers.Get();
}

std::string GetSetting(const std::string& key, const std::string& defaultText) {
    return settings::GetSetting(Helper().SettingsAppName(), SectionPlovanex, key, defaultText);
}

std::string GetSetting(const std::string& key, const char* defaultText) {
    return settings::GetSetting(Helper().SettingsAppName(), SectionPlovanex, key, defaultText);
}

std::string GetSetting(const std::string& key, int defaultNumber) {
    return settings::GetSetting(Helper().SettingsAppName(), SectionPlovanex, key, defaultNumber);
}

std::string GetSetting(const std::string& key, bool defaultFlag) {
    return settings::GetSetting(Helper().SettingsAppName(), SectionPlovanex, key, defaultFlag);
}

void SaveSetting(const std::string& key, const std::string& value) {
    settings::SaveSetting(Helper().SettingsAppName(), SectionPlovanex, key, value);
}

void SaveSettings(const std::vector<settings::Setting>& values) {
    settings::SaveSettings(Helper().SettingsAppName(), SectionPlovanex, values);
}

settings::Section GetAllSettings() {
    auto all = settings::GetSection(Helper().SettingsAppName(), SectionPlovanex);
    // An absent section converts to false here, and the read-all raises instead of giving back
    // nothing.
    if (!all) {
        throw platform::Error("Invalid procedure call or argument");
    }
    return all;
}

void ReportError(const std::string& message, int code, const std::string& source) {
    Helper().ReportError(message, code, source);
}

void WriteLogLine(common::LogSource source, const std::string& text) {
    ostrevane::LogWriter writer;
    long result = 0;
    // The writer's result code is filled in but never read, so a failed write goes unnoticed.
    writer.WriteLine("Plovanex", source.Name(), text, result);
}

void WriteLogLine(common::LogSource source, std::initializer_list<std::string_view> pieces) {
    thread_local std::string kept;
    thread_local bool keptInUse = false;
    // A line written while one is being written (by a sink) gets its own.
    std::string own;
    std::string& text = keptInUse ? own : kept;
    text.clear();
    for (const std::string_view piece : pieces) {
        text += piece;
    }
    // The flag is raised only after the text is joined. Restore puts back the earlier value on
    // every exit, a throw included, so an outer call that is still writing keeps its buffer to
    // itself.
    const bool inUse = std::exchange(keptInUse, true);
    struct Restore {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{keptInUse, inUse};
    WriteLogLine(source, text);
}

}  // namespace plovanex

namespace plovanex {

LibraryValues& Library() {
    static PerThread<LibraryValues> values;
    return values.Get();
}

}  // namespace plovanex
