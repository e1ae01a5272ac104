// The holding back of the stop signals while `send` composes its mail.

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "host/held_stop_signals.h"

namespace {

// Counts the SIGTERMs that reach the program while it lives, in place of
// the handler it restores.
class CountedSigterm {
  public:
    CountedSigterm() {
        struct sigaction count {};
        count.sa_handler = [](int) { received = received + 1; };
        sigemptyset(&count.sa_mask);
        sigaction(SIGTERM, &count, &previous_);
        received = 0;
    }
    ~CountedSigterm() { sigaction(SIGTERM, &previous_, nullptr); }
    CountedSigterm(const CountedSigterm&) = delete;
    CountedSigterm& operator=(const CountedSigterm&) = delete;

    static inline volatile sig_atomic_t received = 0;

  private:
    struct sigaction previous_ {};
};

// The line of a thread's /proc status that begins with `field`.
std::string StatusLine(pid_t thread, const std::string& field) {
    std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field)) {
            return line;
        }
    }
    return {};
}

// The number of the system call the thread waits in; -1 when it runs.
long WaitingIn(pid_t thread) {
    std::ifstream syscall("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    syscall >> number;
    return number;
}

// A SIGTERM that comes while a read waits on a pipe does not cut the read
// short: the read gets the byte written after the signal was taken, and the
// signal takes effect once it is let through.
TEST(HeldStopSignalsTest, AHeldSignalCutsNoWaitingCallShort) {
    CountedSigterm counted;
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t reader = static_cast<pid_t>(::syscall(SYS_gettid));
    const pthread_t readerThread = pthread_self();
    ssize_t got = 0;
    int error = 0;
    {
        host::HeldStopSignals held;
        std::thread stopper([&] {
            while (WaitingIn(reader) != SYS_read) {
                std::this_thread::yield();
            }
            pthread_kill(readerThread, SIGTERM);
            // Written only once the signal was taken, on the read's way out.
            while (StatusLine(reader, "SigPnd:") != "SigPnd:\t0000000000000000") {
                std::this_thread::yield();
            }
            const char byte = 'x';
            EXPECT_EQ(::write(pipe[1], &byte, 1), 1);
        });
        char byte = 0;
        got = ::read(pipe[0], &byte, 1);
        error = errno;
        stopper.join();
        EXPECT_EQ(counted.received, 0);
    }
    EXPECT_EQ(got, 1) << std::strerror(error);
    EXPECT_EQ(counted.received, 1);
    ::close(pipe[0]);
    ::close(pipe[1]);
}

}  // namespace
