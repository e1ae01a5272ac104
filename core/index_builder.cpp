/*
 * Starts the index builder from the install folder, and judges whether it runs by whether its
 * single-instance lock is held; the stored rebuild status counts only while that lock is held.
 */
#include "core/index_builder.h"

#include <exception>

#include "common/index_builder.h"
#include "common/settings_keys.h"
#include "common/vb_convert.h"
#include "core/globals.h"
#include "core/install_folder.h"
#include "platform/os/os.h"

namespace plovanex {

namespace keys = common::keys;

void StartIndexBuilder() {
    try {
        platform::os::StartDetached(InstallFolder() / common::kIndexBuilderName);
    } catch (...) {
        // The start gives nothing that is read.
    }
}

int RebuildingIndexStatus() {
    const int status = vb::ToInteger(
        GetSetting(keys::RebuildingIndexStatus, int{keys::RebuildingIndexStatusDefault}));
    // Example: a stored status of 2 with the lock free reads 0, while a status of 0 skips the lock
    // check.
    if (status != 0 && !platform::os::SingleInstanceLock::IsHeld(common::kIndexBuilderName)) {
        return 0;
    }
    return status;
}

bool IndexBuilderRuns() {
    try {
        return platform::os::SingleInstanceLock::IsHeld(common::kIndexBuilderName);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace plovanex
