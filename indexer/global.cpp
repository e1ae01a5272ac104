/*
 * Rebuilds the folder index: TimerProc runs BuildIndex, which reads the profile, restores the
 * index template, logs onto a session and walks each store's folder tree through ProcessNextStore
 * and DescendThruFolders, joining their index rows. FinishBuild then fills the template with the
 * rows and saves MyFolderList.xml, or shows the cancel text. The build shares its state through
 * the ProgramState that Program() returns: building, keepGoing (cleared when KeepGoingWanted says
 * stop, which ends every loop), the public-folder flag and root name, and the window, which may
 * close between steps and so is read again after each event pump. An error anywhere in the build
 * ends in BuildIndex's catch, which reports it with the step it reached unless it was already
 * reported, resets RebuildingIndexStatus and closes the window.
 */
#include "indexer/global.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "common/error_text.h"
#include "common/index_builder.h"
#include "common/index_row.h"
#include "common/settings_keys.h"
#include "common/vb_convert.h"
#include "indexer/frm_main.h"
#include "indexer/index_template.h"
#include "platform/ado/index_file.h"
#include "platform/ado/replace_file.h"
#include "platform/os/os.h"
#include "platform/ostrevane/log_writer.h"
#include "platform/settings/settings_store.h"

namespace kestrune {

namespace keys = common::keys;
namespace settings = platform::settings;

namespace {

// Passed to SetProfile and used as the log source for the build's start and finish lines.
constexpr char kProduct[] = "Plovanex";
// Passed to GetDefaultFolder to find the root of the public folders.
constexpr int kAllPublicFolders = 18;
// U+00C1, capital A with acute accent, in UTF-8.
constexpr char kCapitalAAcute[] = "\xC3\x81";

// Removes every occurrence, not only a leading one, searching again from the start after each
// erase; with a prefix "ab", "aabb" loses "ab" at 1, leaving "ab", which then goes too, giving "".
std::string WithoutProfilePrefix(std::string profile) {
    const std::string prefix = keys::CurrentProfilePrefix;
    for (auto at = profile.find(prefix); at != std::string::npos; at = profile.find(prefix)) {
        profile.erase(at, prefix.size());
    }
    return profile;
}

// Shows or hides the window as KestruneVisible says; true when shown.
bool MatchVisibility() {
    // Read fresh on each call, so a change made during the build takes effect at the next folder.
    const bool visible =
        vb::ToInteger(GetSetting(keys::KestruneVisible, keys::KestruneVisibleDefault)) != 0;
    // With no window the setting is still returned, so the walk behaves the same when the window
    // is closed.
    if (frmMain* window = Program().window) {
        window->setVisible(visible);
    }
    return visible;
}

// KeepGoingWanted is not 0. A value that is no number counts as 0, so the
// build stops as on Cancel; that error is reported with the walk's step. A
// 0, or no value, is told as the reason the build stops.
bool KeepGoingWanted(int step) {
    const std::string value = GetSetting(keys::KeepGoingWanted, keys::KeepGoingWantedDefault);
    const std::string source = common::Source("DescendThruFolders");
    // Setting at to the caller's step lets a failure inside be reported with the walk's step
    // rather than this function's.
    return Trapped({source}, [&](long& at) {
        at = step;
        if (vb::ToInteger(value) != 0) {
            return true;
        }
        // Tells a missing key from an explicit 0, so the stop message can say which.
        const bool absent = !settings::Default().Find(Helper().SettingsAppName(),
                                                      keys::SectionPlovanex, keys::KeepGoingWanted);
        ReportError(common::BuildStoppedByKeepGoingWanted(absent), 0, source);
        return false;
    });
}

// Ends the build on its error road when the error was reported where it
// arose, so that it is reported once.
class AlreadyReported : public std::runtime_error {
  public:
    // The text is never shown, because BuildIndex's catch skips its report for this type.
    AlreadyReported() : std::runtime_error("reported") {}
};

void SetText(QLabel* label, const std::string& text) {
    label->setText(QString::fromStdString(text));
}

// The finish of a build with the template in templateFile: the end texts,
// the status keys, and the close.
void FinishBuild(const std::string& rows, const std::filesystem::path& templateFile) {
    // Read once for the cancel branch; every later use reads it again, since the window may close
    // meanwhile.
    frmMain* window = Program().window;
    if (Program().keepGoing) {
        const std::string folder = Helper().GetDataFolder(0);
        const std::optional<std::string> templateText = LoadIndexFile(templateFile.string());
        // Throwing this makes BuildIndex's catch skip its own report but still reset the status
        // and close the window.
        if (!templateText) {
            throw AlreadyReported();
        }
        // A template that gives no rows' place leaves the old index alone:
        // FillIndexTemplate raises, and the build ends on its error road.
        const std::string index = common::FillIndexTemplate(*templateText, rows);
        // The row count goes to SaveIndexFile along with the filled template.
        const auto written = static_cast<long>(common::IndexRowCount(rows));
        // When the save fails, SaveIndexFile has reported it; the labels stay as they were, but
        // the status keys are still reset and the window is still closed below.
        if (SaveIndexFile(folder + "/MyFolderList.xml", index, written)) {
            WriteLogLine("Index was rebuilt successfully.", common::LogSource(kProduct));
            if ((window = Program().window)) {
                window->lblStoreCount->clear();
                window->lblFolderCount->clear();
                SetText(window->lblWorkingOn, "Done.  The index was rebuilt successfully.");
                window->cmdCancel->setText("&Close");
            }
        }
    } else if (window) {
        window->lblStoreCount->clear();
        window->lblFolderCount->clear();
        SetText(window->lblWorkingOn, "Cancelled.  The index was not updated.");
    }
    // Written on success, on cancel and on a failed save alike; LoadRefreshWanted 1 asks for a
    // reload even when nothing changed.
    SaveSetting(keys::RebuildingIndexStatus, "0");
    SaveSetting(keys::LoadRefreshWanted, "1");
    if ((window = Program().window)) {
        window->lblWorkingOn->repaint();
        // Pumping events lets the repaint show, but may also close the window, hence the second
        // check.
        QCoreApplication::processEvents();
        if ((window = Program().window)) {
            window->cmdClose_Click();
        }
    }
}

}  // namespace

// A function-local static, made on the first call and shared by every caller for the program's
// life.
ProgramState& Program() {
    static ProgramState state;
    return state;
}

ostrevane::SettingsHelper& Helper() {
    static ostrevane::SettingsHelper helper;
    return helper;
}

std::string GetSetting(const std::string& key, const char* defaultText) {
    return settings::GetSetting(Helper().SettingsAppName(), keys::SectionPlovanex, key,
                                defaultText);
}

// Same as the text overload except that the default is a number.
std::string GetSetting(const std::string& key, int defaultNumber) {
    return settings::GetSetting(Helper().SettingsAppName(), keys::SectionPlovanex, key,
                                defaultNumber);
}

void SaveSetting(const std::string& key, const std::string& value) {
    settings::SaveSetting(Helper().SettingsAppName(), keys::SectionPlovanex, key, value);
}

void WriteLogLine(const std::string& text, common::LogSource source) {
    ostrevane::LogWriter writer;
    // The result written back by WriteLine is not looked at.
    long result = 0;
    writer.WriteLine("Kestrune", source.Name(), text, result);
}

void StartTimer(std::uint32_t milliseconds) {
    WriteLogLine("Timer starting...", common::LogSource("RefreshTimer.StartTimer"));
    // An id of 0 marks that no timer exists; KillTimer relies on it.
    Program().timerId = platform::os::SetTimer(milliseconds, TimerProc);
    if (Program().timerId == 0) {
        ReportError("Error occurred.  Timer not created.", 0,
                    common::Source("SetApplicationTimer"));
    }
}

// Always true; the id is cleared even when the OS kill fails, so one timer is never killed twice.
bool KillTimer() {
    if (Program().timerId != 0) {
        if (platform::os::KillTimer(Program().timerId)) {
            WriteLogLine("Timer stopped", common::LogSource("RefreshTimer.KillTimer"));
        }
        Program().timerId = 0;
    }
    return true;
}

void TimerProc() {
    // Killed first, so the timer fires at most once for each StartTimer.
    KillTimer();
    BuildIndex();
    EndProgramWhenIdle();
}

void ClearKilledBuild() {
    try {
        const std::filesystem::path folder = Helper().GetDataFolder(0);
        // Leftovers of a build that was killed are removed for both index file names.
        for (const char* name : {"MyFolderList.xml", "FolderList.xml"}) {
            platform::RemoveLeftoverFiles(folder / name, common::kIndexBuilderName);
        }
        // Any text but "0" counts as a build in progress; the write is skipped when it is already
        // "0".
        if (GetSetting(keys::RebuildingIndexStatus, keys::RebuildingIndexStatusDefault) != "0") {
            SaveSetting(keys::RebuildingIndexStatus, "0");
        }
    } catch (const std::exception&) {
        // The build itself reports a store that cannot be used.
    }
}

void EndProgramWhenIdle() {
    // Quits only once the window is gone and no build runs; TimerProc calls this after BuildIndex
    // has cleared building.
    if (!Program().window && !Program().building) {
        QCoreApplication::quit();
    }
}

void BuildIndex() {
    ProgramState& program = Program();
    program.building = true;
    // Step numbers label the point reached and go into the error text; they are labels, not an
    // order (40 comes before 6).
    int step = 0;
    std::string profileName;
    try {
        step = 2;
        // Set at each start, so a cancel from an earlier build does not carry over.
        program.keepGoing = true;
        std::string rows;

        step = 40;
        const std::string profile =
            settings::GetSetting(keys::AppHalvoxSoftware, keys::SectionHalvoxSoftware,
                                 keys::CurrentProfile, keys::CurrentProfileDefault);
        step = 42;
        Helper().SetProfile(profile, kProduct);
        step = 44;
        WriteLogLine("Rebuilding index...", common::LogSource(kProduct));
        SaveSetting(keys::RebuildingIndexStatus, "1");
        const std::optional<std::filesystem::path> templateFile = RestoreIndexTemplate();
        if (!templateFile) {
            throw AlreadyReported();
        }

        step = 6;
        MatchVisibility();

        step = 82;
        mirelink::SessionPtr session = mirelink::CreateSession();
        // An empty name after stripping the prefix means the session logs on with no profile name.
        profileName = WithoutProfilePrefix(profile);
        if (!profileName.empty()) {
            step = 84;
            session->Logon(profileName);
        } else {
            step = 86;
            session->Logon();
        }

        step = 10;
        // The pause applies only when logon succeeded; otherwise it is 0 and no sleep happens.
        long pause = 0;
        if (session->LoggedOn()) {
            pause = vb::ToLong(GetSetting(keys::DelayLength, keys::DelayLengthDefaultIndexBuilder));
        }

        step = 120;
        program.publicFoldersFlag = vb::ToLong(
            GetSetting(keys::IndexPublicFoldersWanted, keys::IndexPublicFoldersWantedDefault));
        // Cleared so a root name from an earlier build is never matched.
        program.publicRootName.clear();

        step = 122;
        // A failure here is swallowed; the name stays empty and the walk then skips no folder.
        try {
            if (mirelink::FolderPtr root = session->GetDefaultFolder(kAllPublicFolders)) {
                step = 124;
                program.publicRootName = root->Name();
            }
        } catch (const std::exception&) {
            // No public folders in this profile.
        }

        step = 14;
        mirelink::StoresPtr stores = session->Stores();
        const int count = stores->Count();
        // Stores are numbered from 1 to Count inclusive.
        for (int i = 1; i <= count; ++i) {
            rows += ProcessNextStore(stores, i, pause);
            if (!program.keepGoing) {
                break;
            }
        }

        step = 20;
        FinishBuild(rows, *templateFile);
    } catch (const std::exception& e) {
        const std::string source = common::Source("BuildIndex");
        if (!dynamic_cast<const AlreadyReported*>(&e)) {
            ReportError(
                "Error occurred at line number " + std::to_string(step) + ".  Reason: " + e.what(),
                1, source);
            // Every step but 2 and 6 is above 6, so most failures add this line; profileName stays
            // empty until step 82.
            if (step > 6) {
                ReportError("Profile Name: " + profileName, 0, source);
            }
        }
        // A separate try, so a failing save still lets the window close below.
        try {
            SaveSetting(keys::RebuildingIndexStatus, "0");
        } catch (const std::exception& again) {
            ReportError(common::ErrorOccurred(again.what()), 1, source);
        }
        if (program.window) {
            program.window->cmdClose_Click();
        }
    }
    // Cleared on both the normal and the error path, so EndProgramWhenIdle can quit.
    program.building = false;
}

// A failing store is reported as a warning and gives no rows, so BuildIndex goes on to the next
// store.
std::string ProcessNextStore(const mirelink::StoresPtr& stores, int i, long pause) {
    int step = 0;
    try {
        step = 16;
        mirelink::StorePtr store = stores->Item(i);
        step = 17;
        if (frmMain* window = Program().window) {
            SetText(window->lblStoreCount,
                    "Store: " + std::to_string(i) + " of " + std::to_string(stores->Count()));
        }
        step = 18;
        mirelink::FoldersPtr folders = store->RootFolder()->Folders();
        step = 19;
        return DescendThruFolders(folders, pause);
    } catch (const std::exception& e) {
        ReportError("Warning: Could not process store at line " + std::to_string(step) +
                        ".  Reason: " + e.what(),
                    0, common::Source("ProcessNextStore"));
        return {};
    }
}

// Recurses into subfolders with a pause of 0, so only folders of the top level sleep after their
// row.
std::string DescendThruFolders(const mirelink::FoldersPtr& folders, long pause) {
    ProgramState& program = Program();
    return Trapped({common::Source("DescendThruFolders")}, [&](long& step) {
        step = 2;
        std::string rows;
        step = 4;
        const int n = folders->Count();
        for (int i = 1; i <= n; ++i) {
            step = 6;
            mirelink::FolderPtr f = folders->Item(i);
            const std::string name = f->Name();
            // When public folders are not wanted the walk breaks at their root, skipping it and
            // any folders after it in this list.
            if (program.publicFoldersFlag == 0 && !program.publicRootName.empty() &&
                name == program.publicRootName) {
                break;
            }
            step = 8;
            // Only generic folders add a row and are descended into; other kinds go straight to
            // the keep-going check.
            if (f->FolderKind() == mirelink::kGenericFolder) {
                step = 10;
                const bool shown = MatchVisibility();
                std::string path;
                if (shown) {
                    step = 12;
                    path = f->FolderPath();
                    if (frmMain* window = program.window) {
                        SetText(window->lblFolderCount,
                                "Folder: " + std::to_string(i) + " of " + std::to_string(n));
                        SetText(window->lblWorkingOn, "Working on " + path);
                    }
                    QCoreApplication::processEvents();
                }
                step = 142;
                // The path is fetched in both cases; when shown it was fetched earlier for the
                // label.
                if (!shown) {
                    path = f->FolderPath();
                }
                step = 144;
                // A folder whose escaped name contains this letter gets no row, and its subfolders
                // are not walked.
                if (common::EscapeIndexText(name).find(kCapitalAAcute) == std::string::npos) {
                    common::AppendIndexRow(rows, name, path);
                    if (pause > 0) {
                        platform::os::Sleep(static_cast<std::uint32_t>(pause));
                    }
                    step = 20;
                    mirelink::FoldersPtr subfolders = f->Folders();
                    if (subfolders->Count() > 0) {
                        step = 22;
                        rows += DescendThruFolders(subfolders, 0);
                    }
                }
            }
            step = 24;
            // Asked only while keepGoing is still true; once false it stays false, breaking this
            // level, each parent level and the store loop.
            if (program.keepGoing && !KeepGoingWanted(step)) {
                program.keepGoing = false;
            }
            if (!program.keepGoing) {
                break;
            }
        }
        return rows;
    });
}

std::optional<std::string> LoadIndexFile(const std::string& path) {
    // FinishBuild treats an empty optional as a read that failed and was reported.
    return Trapped({common::Source("LoadIndexFile"), 1, false},
                   [&](long&) { return std::optional(ReadIndexTemplate(path)); });
}

bool SaveIndexFile(const std::string& path, const std::string& text, long rows) {
    try {
        platform::ado::SaveIndex(path, text, rows, common::kIndexBuilderName);
        // Also saved by FinishBuild afterwards; here it marks the refresh as soon as the file is
        // written.
        SaveSetting(keys::LoadRefreshWanted, "1");
        return true;
    } catch (const std::exception& e) {
        const std::string source = common::Source("SaveIndexFile");
        // Two reports on failure: the reason, then the path that could not be written.
        ReportError(common::ErrorOccurred(e.what()), 1, source);
        ReportError("Error Info: Trying to write to " + path, 1, source);
        return false;
    }
}

}  // namespace kestrune
