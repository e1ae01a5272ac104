#pragma once

#include <signal.h>

#include <cstddef>
#include <iterator>
#include <utility>

namespace host {

// Holds back the signals that stop a program while it lives: one that comes
// meanwhile takes effect once they are let through again. A call it
// interrupts goes on as it would have without it.
class HeldStopSignals {
  public:
    HeldStopSignals() {
        struct sigaction hold {};
        hold.sa_handler = [](int signal) { caught = signal; };
        hold.sa_flags = SA_RESTART;
        sigemptyset(&hold.sa_mask);
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            sigaction(kSignals[i], &hold, &previous_[i]);
        }
    }
    ~HeldStopSignals() { Release(); }
    HeldStopSignals(const HeldStopSignals&) = delete;
    HeldStopSignals& operator=(const HeldStopSignals&) = delete;

    void Release() {
        if (released_) {
            return;
        }
        released_ = true;
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            sigaction(kSignals[i], &previous_[i], nullptr);
        }
        if (const int signal = std::exchange(caught, 0)) {
            raise(signal);
        }
    }

  private:
    static constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
    static inline volatile sig_atomic_t caught = 0;
    struct sigaction previous_[std::size(kSignals)]{};
    bool released_ = false;
};

}  // namespace host
