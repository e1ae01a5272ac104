#pragma once

#include <string>

#include "common/error_text.h"
#include "platform/ostrevane/sink.h"

namespace host {

// The host's own errors and notes: to the log and to the installed sink
// (stderr on the command line, the message window or the status bar while a
// window is shown), as the add-ins' are.
inline void ReportHostError(const std::string& message) {
    ostrevane::Deliver(ostrevane::Report{message, 1, common::kHostSource});
}
inline void ReportHostNote(const std::string& message) {
    ostrevane::Deliver(ostrevane::Report{message, 0, common::kHostSource});
}

}  // namespace host
