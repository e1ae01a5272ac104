/*
 * Routes every report and log line first to the log file through AppendToLog, then to one
 * process-wide sink kept behind a mutex. Installing swaps the shared pointer under that lock and
 * records in an atomic flag whether the new sink wants log lines, so a log line can skip the lock
 * when none does. Delivery copies the pointer under the lock and calls the sink outside it, so a
 * sink may be replaced while it is presenting. Messages that AppendToLog returns about the log
 * itself come back through Deliver as error reports. CaptureSink keeps what it receives in a State
 * guarded by its own mutex.
 */
#include "platform/ostrevane/sink.h"

#include <atomic>
#include <initializer_list>
#include <iostream>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error_text.h"
#include "platform/ostrevane/log_file.h"

namespace ostrevane {

namespace {

// A function-local static, so the mutex exists at first use whatever the order of static
// initialisation.
std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

// Read and written only with SinkMutex held: by PutInPlace, CurrentSink, InstallSink and WrapSink.
std::shared_ptr<Sink>& InstalledSink() {
    static std::shared_ptr<Sink> sink;
    return sink;
}

// Whether the installed sink wants log lines, as it said when it was
// installed: a log line needs the sink only then.
std::atomic<bool> gSinkWantsLines{false};

// Puts a sink in place; called with SinkMutex held.
void PutInPlace(std::shared_ptr<Sink> sink) {
    // Relaxed order is enough because the flag is only an early exit; DeliverLogLine asks the
    // fetched sink again before handing it a line.
    gSinkWantsLines.store(sink && sink->WantsLogLines(), std::memory_order_relaxed);
    InstalledSink() = std::move(sink);
}

// Hands out a copy that keeps the sink alive after the lock is released, so a sink is called
// outside the non-recursive mutex and may itself deliver or install.
std::shared_ptr<Sink> CurrentSink() {
    std::lock_guard lock(SinkMutex());
    return InstalledSink();
}

class StderrSink : public Sink {
  public:
    void OnReport(const Report& report) override {
        // Code 0 prints "Note"; any other code prints "Error".
        std::cerr << (report.code ? "Error" : "Note") << " [" << report.source
                  << "]: " << report.message << '\n';
    }
    void OnLog(const LogLine&) override {}
    bool WantsLogLines() const override { return false; }
};

// Writes the entry to the log, then makes the reports about the log itself
// that it gives: a report is itself an entry, so the log is free by then.
void AppendAndReport(std::initializer_list<std::string_view> fields) {
    // Each returned message becomes a code 1 report from kHostLogSource, logged and shown like any
    // other.
    for (std::string& report : AppendToLog(fields)) {
        Deliver(Report{std::move(report), 1, common::kHostLogSource});
    }
}

}  // namespace

std::shared_ptr<Sink> InstallSink(std::shared_ptr<Sink> sink) {
    std::lock_guard lock(SinkMutex());
    // The previous sink is returned so the caller can put it back, as the tests do.
    auto installed = InstalledSink();
    PutInPlace(std::move(sink));
    return installed;
}

std::shared_ptr<Sink> WrapSink(
    const std::function<std::shared_ptr<Sink>(std::shared_ptr<Sink> installed)>& wrap) {
    std::lock_guard lock(SinkMutex());
    auto installed = InstalledSink();
    // wrap runs with SinkMutex held, so it must not call Deliver, InstallSink or WrapSink, which
    // lock the same mutex.
    PutInPlace(wrap(installed));
    return installed;
}

std::shared_ptr<Sink> MakeStderrSink() {
    return std::make_shared<StderrSink>();
}

void Deliver(const Report& report) {
    // The file gets "ERROR" for any nonzero code and "NOTE" for 0, and is written before the sink
    // is asked, so the entry lands even with no sink installed.
    AppendAndReport({report.code ? "ERROR" : "NOTE", report.source, report.message});
    if (auto sink = CurrentSink()) {
        sink->OnReport(report);
    }
}

void Deliver(const LogLine& line) {
    DeliverLogLine(line.application, line.source, line.text);
}

void DeliverLogLine(std::string_view application, std::string_view source, std::string_view text) {
    AppendAndReport({application, source, text});
    // With no sink that wants lines, this skips the lock and the string copies.
    if (!gSinkWantsLines.load(std::memory_order_relaxed)) {
        return;
    }
    // Asked again because the sink may have been replaced since the flag was read.
    if (auto sink = CurrentSink(); sink && sink->WantsLogLines()) {
        sink->OnLog(LogLine{std::string(application), std::string(source), std::string(text)});
    }
}

// Held by shared_ptr, so copies of one CaptureSink share the same records.
struct CaptureSink::State {
    mutable std::mutex mutex;
    std::vector<Report> reports;
    std::vector<LogLine> lines;
};

std::shared_ptr<CaptureSink::State> CaptureSink::MakeState() {
    return std::make_shared<State>();
}

void CaptureSink::OnReport(const Report& report) {
    std::lock_guard lock(state_->mutex);
    state_->reports.push_back(report);
}

void CaptureSink::OnLog(const LogLine& line) {
    std::lock_guard lock(state_->mutex);
    state_->lines.push_back(line);
}

// Copies are taken under the lock, so a test can read while other threads still deliver.
std::vector<Report> CaptureSink::Reports() const {
    std::lock_guard lock(state_->mutex);
    return state_->reports;
}

std::vector<LogLine> CaptureSink::Lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

std::vector<std::string> CaptureSink::Texts() const {
    std::lock_guard lock(state_->mutex);
    std::vector<std::string> texts;
    for (const auto& line : state_->lines) {
        texts.push_back(line.text);
    }
    return texts;
}

void CaptureSink::Clear() {
    std::lock_guard lock(state_->mutex);
    state_->reports.clear();
    state_->lines.clear();
}

}  // namespace ostrevane
