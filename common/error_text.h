#pragma once

#include <cstddef>
#include <string>

namespace common {

// "Error occurred at line <step>.  Reason: <description>"
inline std::string ErrorAtLine(long step, const std::string& description) {
    return "Error occurred at line " + std::to_string(step) + ".  Reason: " + description;
}

// "Error occurred.  Reason: <description>"
inline std::string ErrorOccurred(const std::string& description) {
    return "Error occurred.  Reason: " + description;
}

// The description the traps report for an error that gives none of its own
// (one that is no std::exception).
inline constexpr char kUnknownErrorDescription[] = "Unknown error";

// "File not found: <path>"
inline std::string FileNotFound(const std::string& path) {
    return "File not found: " + path;
}

// "Cannot read <path>: <reason>"
inline std::string CannotReadFile(const std::string& path, const std::string& reason) {
    return "Cannot read " + path + ": " + reason;
}

// The reason CannotReadFile gives for a FIFO, a device or a socket.
inline constexpr char kNotARegularFile[] = "Not a regular file";

// A filled index that the recordset cannot open:
//   "The new index would not open, so the old one is kept: <description>"
inline std::string IndexNotWhole(const std::string& description) {
    return "The new index would not open, so the old one is kept: " + description;
}

// A new index that the recordset opens with another number of records than
// the rows written into it:
//   "The new index reads back with <read> rows where <written> were written, so the old one is
//   kept"
inline std::string IndexRowsLost(long read, long written) {
    return "The new index reads back with " + std::to_string(read) + " rows where " +
           std::to_string(written) + " were written, so the old one is kept";
}

// Why a template filled with one row makes no whole index, when that index
// opens: "one row written into it reads back as <read> rows"
inline std::string TemplateRowReadBackAs(long read) {
    return "one row written into it reads back as " + std::to_string(read) + " rows";
}

// The reason CannotReadFile gives for a file past the size the reader takes:
//   "Larger than <limit> bytes"
inline std::string LargerThan(std::size_t limit) {
    return "Larger than " + std::to_string(limit) + " bytes";
}

// The data folder's template that could not be replaced by the copy beside
// the program, which the build then uses, reported once with code 0:
//   "Warning: The index template <data> could not be replaced, so the copy <program> is used.
//   Reason: <reason>"
inline std::string TemplateNotReplaced(const std::string& data, const std::string& program,
                                       const std::string& reason) {
    return "Warning: The index template " + data + " could not be replaced, so the copy " +
           program + " is used.  Reason: " + reason;
}

// "The index template makes no whole index: <description>"
inline std::string TemplateMakesNoWholeIndex(const std::string& description) {
    return "The index template makes no whole index: " + description;
}

// What a database says, after its file's name, when its disk has no room
// left for a write.
inline constexpr char kDiskFull[] = "the disk is full";

// What is wrong with a file: "<path>: <description>"
inline std::string InFile(const std::string& path, const std::string& description) {
    return path + ": " + description;
}

// A copy that Send And File left to the mail's arrival in Sent Items and that
// could not be made; the mail keeps the folder's ids for a later try:
//   "The sent mail '<subject>' was not copied to the folder chosen for it:
//   <reason>  It keeps that folder in its billing text and is copied the next
//   time the add-in starts."
inline std::string CopyNotMade(const std::string& subject, const std::string& reason) {
    return "The sent mail '" + subject + "' was not copied to the folder chosen for it: " + reason +
           "  It keeps that folder in its billing text and is copied the next time the add-in "
           "starts.";
}
// The reason CopyNotMade gives when the copy itself failed (the failure was
// reported or logged on its own).
inline constexpr char kCopyFailed[] = "Could not move/copy item to desired folder.";

// The source of a report: "Plovanex." and the procedure's name.
inline std::string Source(const std::string& procedure) {
    return "Plovanex." + procedure;
}

// The search chooser's OK on its "&Search" tab reports under two spellings
// of its name, on purpose: its trap as "cmdSelectedFolderOk_Click", a folder
// that its MRU or search lookup cannot find as "cmdSelectedFolderOK".
inline constexpr char kSelectedFolderOkTrapSource[] = "Plovanex.cmdSelectedFolderOk_Click";
inline constexpr char kSelectedFolderOkLookupSource[] = "Plovanex.cmdSelectedFolderOK";

// The chooser's path search reports, on purpose, with a space before the
// period and under a source without "Plovanex.":
//   "Error occurred searching for '<path>' .  Reason: <description>"
// with the source "FindNodeAtPath".
inline std::string ErrorSearchingFor(const std::string& path, const std::string& description) {
    return "Error occurred searching for '" + path + "' .  Reason: " + description;
}
inline constexpr char kFindNodeAtPathSource[] = "FindNodeAtPath";

// The host's log that could not be moved aside past its size, once per process:
//   "The log '<file>' could not be moved aside to '<aside>'.  Reason: <reason>"
// with the source "Ostrevane.Log".
inline std::string LogNotMovedAside(const std::string& file, const std::string& aside,
                                    const std::string& reason) {
    return "The log '" + file + "' could not be moved aside to '" + aside + "'.  Reason: " + reason;
}
// The host's log whose path names something other than a regular file (a
// FIFO, a folder, a link loop), once per process:
//   "The log '<file>' cannot be written: it is not a regular file."
// with the source "Ostrevane.Log".
inline std::string LogNotRegularFile(const std::string& file) {
    return "The log '" + file + "' cannot be written: it is not a regular file.";
}
// The host's log that cannot be opened for writing (a link that names a file
// in a missing folder, a file the user may not write), once per process:
//   "The log '<file>' cannot be written.  Reason: <reason>"
// with the source "Ostrevane.Log".
inline std::string LogNotWritable(const std::string& file, const std::string& reason) {
    return "The log '" + file + "' cannot be written.  Reason: " + reason;
}
// The source of the host log's own reports.
inline constexpr char kHostLogSource[] = "Ostrevane.Log";

// A folder path given as input that is not written as listings write it:
//   "malformed folder path '<path>': <why>"
inline std::string MalformedFolderPath(const std::string& path, const std::string& why) {
    return "malformed folder path '" + path + "': " + why;
}

// The question a mail window asks when it is closed with changes.
inline constexpr char kSaveChangesQuestion[] = "Do you want to save changes?";

// The source of the host program's own errors and notes.
inline constexpr char kHostSource[] = "Ostrevane";

// Why `send` fails when its mail did not go: "the mail was not sent"
inline constexpr char kMailNotSent[] = "the mail was not sent";
// Why `send` fails when its mail went but the add-ins reported errors while
// they filed it: "the mail was sent, but <errors>"
inline std::string MailSentWithErrors(const std::string& errors) {
    return "the mail was sent, but " + errors;
}
// The note of `send` given --choose when no folder chooser opened.
inline constexpr char kChooseUnused[] = "no folder chooser opened, so --choose went unused";

// The host's notes as it waits for the index builds of its run before it
// shuts the add-ins down:
//   "waiting for the index build to finish (at most <seconds> s)..."
//   "the index build did not finish within <seconds> s; going on without it"
inline std::string WaitingForIndexBuild(long long seconds) {
    return "waiting for the index build to finish (at most " + std::to_string(seconds) + " s)...";
}
inline std::string IndexBuildNotFinished(long long seconds) {
    return "the index build did not finish within " + std::to_string(seconds) +
           " s; going on without it";
}

// A word where a subcommand of <command> stands that names none of them:
//   "unknown subcommand '<word>': <command> takes one of <subcommands>; see
//   '<command> --help'"
inline std::string UnknownSubcommand(const std::string& word, const std::string& command,
                                     const std::string& subcommands) {
    return "unknown subcommand '" + word + "': " + command + " takes one of " + subcommands +
           "; see '" + command + " --help'";
}

// A command of subcommands given none:
//   "<command> needs one of <subcommands>; see '<command> --help'"
inline std::string SubcommandNeeded(const std::string& command, const std::string& subcommands) {
    return command + " needs one of " + subcommands + "; see '" + command + " --help'";
}

// An option that no command takes: "unknown option '<word>'; see '<command> --help'"
inline std::string UnknownOption(const std::string& word, const std::string& command) {
    return "unknown option '" + word + "'; see '" + command + " --help'";
}

// Any other usage error: "<what>; see '<command> --help'"
inline std::string UsageError(const std::string& what, const std::string& command) {
    return what + "; see '" + command + " --help'";
}

// An option followed by another option where its value belongs:
//   "'<value>' is an option, not a value: an option's value never starts with --"
inline std::string OptionWhereValueBelongs(const std::string& value) {
    return "'" + value + "' is an option, not a value: an option's value never starts with --";
}

// Standard output that could not be written: "the output could not be written: <reason>"
inline std::string OutputNotWritten(const std::string& reason) {
    return "the output could not be written: " + reason;
}
// The reason when the system gave none.
inline constexpr char kWriteFailed[] = "a write failed";

// The home that is no folder:
//   "OSTREVANE_HOME is '<path>', which is <what>; it must be a folder"
// or, when OSTREVANE_HOME is not set, "the home (OSTREVANE_HOME is not set)
// is ..."; <what> is one of the kinds below or HomeUnreachable.
inline std::string HomeNotAFolder(bool fromVariable, const std::string& path,
                                  const std::string& what) {
    return std::string(fromVariable ? "OSTREVANE_HOME" : "the home (OSTREVANE_HOME is not set)") +
           " is '" + path + "', which is " + what + "; it must be a folder";
}
inline constexpr char kHomeRegularFile[] = "a regular file";
inline constexpr char kHomeFifo[] = "a FIFO";
inline constexpr char kHomeSocket[] = "a socket";
inline constexpr char kHomeDevice[] = "a device";
inline constexpr char kHomeOtherKind[] = "neither a file nor a folder";
inline constexpr char kHomeDanglingLink[] = "a symbolic link to nothing";
// "unreachable (<reason>)"
inline std::string HomeUnreachable(const std::string& reason) {
    return "unreachable (" + reason + ")";
}

// A folder name that is not valid UTF-8, with the first byte that starts no
// character and its place (counted from 1):
//   "a folder name must be UTF-8 text: its byte <n>, 0x<HH>, starts no UTF-8 character"
inline std::string FolderNameNotUtf8(std::size_t position, const std::string& byteHex) {
    return "a folder name must be UTF-8 text: its byte " + std::to_string(position) + ", 0x" +
           byteHex + ", starts no UTF-8 character";
}

// A folder the demo needs that the profile lacks; the demo then writes no
// setting:
//   "the demo needs the folder '<path>', which the profile '<profile>' lacks; no setting was
//   changed"
inline std::string DemoFolderMissing(const std::string& path, const std::string& profile) {
    return "the demo needs the folder '" + path + "', which the profile '" + profile +
           "' lacks; no setting was changed";
}

// Why the index builder stopped without writing the index, as a note:
//   "The index was not rebuilt: KeepGoingWanted is 0" or "...: KeepGoingWanted is not set,
//   which counts as 0", then "; the add-in writes 1 when it opens an explorer and 0 at its
//   shut-down, which stops a build"
inline std::string BuildStoppedByKeepGoingWanted(bool keyAbsent) {
    return std::string("The index was not rebuilt: KeepGoingWanted is ") +
           (keyAbsent ? "not set, which counts as 0" : "0") +
           "; the add-in writes 1 when it opens an explorer and 0 at its shut-down, which stops "
           "a build";
}

}  // namespace common
