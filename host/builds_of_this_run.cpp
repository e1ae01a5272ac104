/*
 * Keeps track of the child programs handed to the platform's starter while an instance lives, so
 * the caller can later wait for them under one time limit. The constructor installs a starter that
 * wraps each program in a ChildProgram and adds it to a mutex-guarded list; the destructor puts
 * back the starter it replaced. WaitForThem takes the whole list under the lock, drops the
 * programs that have ended, and waits on the rest against a single deadline.
 */
#include "host/builds_of_this_run.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "common/error_text.h"
#include "host/host_reports.h"

namespace host {

// Held through a shared_ptr that the installed starter captures by copy, so the starter keeps its
// own pointer to the list.
struct BuildsOfThisRun::Started {
    std::mutex mutex;
    std::vector<std::unique_ptr<platform::os::ChildProgram>> programs;
};

BuildsOfThisRun::BuildsOfThisRun() : started_(std::make_shared<Started>()) {
    previous_ = platform::os::InstallStarter([started = started_](const auto& program) {
        auto child = std::make_unique<platform::os::ChildProgram>(program);
        std::lock_guard lock(started->mutex);
        // Ended programs are pruned on each start, so the list holds only programs that may still
        // be running.
        std::erase_if(started->programs, [](const auto& p) { return p->HasEnded(); });
        started->programs.push_back(std::move(child));
    });
}

BuildsOfThisRun::~BuildsOfThisRun() {
    platform::os::InstallStarter(std::move(previous_));
}

void BuildsOfThisRun::WaitForThem(std::chrono::seconds limit) {
    std::vector<std::unique_ptr<platform::os::ChildProgram>> programs;
    {
        std::lock_guard lock(started_->mutex);
        // The swap empties the shared list, so the waits below run without the lock. Programs
        // started during the wait are not waited on by this call.
        programs.swap(started_->programs);
    }
    std::erase_if(programs, [](const auto& p) { return p->HasEnded(); });
    if (programs.empty()) {
        return;
    }
    ReportHostNote(common::WaitingForIndexBuild(limit.count()));
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (const auto& program : programs) {
        // Each wait gets only the time left until the one deadline, so the limit covers all
        // programs together. With a 10 s limit and a first program that takes 7 s, the second gets
        // about 3 s; after the deadline the time is clamped to zero.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!program->WaitForEnd(std::max(left, std::chrono::milliseconds(0)))) {
            // The first program still running stops the wait, and the programs after it are not
            // waited on.
            ReportHostNote(common::IndexBuildNotFinished(limit.count()));
            return;
        }
    }
}

}  // namespace host
