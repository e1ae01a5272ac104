#include "host/window_sink.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <cstdint>
#include <mutex>
#include <vector>

namespace host {

namespace {

// Lives on the window's thread and shows there the reports that other
// threads queue. A reporter queues under a lock of ours and wakes it through
// an eventfd, so no report crosses threads inside Qt, whose hand-over a
// thread checker cannot see.
class Taker : public QObject {
  public:
    Taker(QObject* window, ScopedWindowSink::Show show)
        : window_(window), show_(std::move(show)), wake_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (wake_ >= 0) {
            auto* notifier = new QSocketNotifier(wake_, QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, [this] { Drain(); });
        }
        moveToThread(window->thread());
    }
    ~Taker() override {
        if (wake_ >= 0) {
            close(wake_);
        }
    }
    Taker(const Taker&) = delete;
    Taker& operator=(const Taker&) = delete;

    // Any thread.
    void Queue(const ostrevane::Report& report) {
        {
            std::lock_guard lock(mutex_);
            queued_.push_back(report);
        }
        if (wake_ >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] const auto written = write(wake_, &one, sizeof one);
        }
    }

    // On the window's thread: shows what was queued, while the window lives.
    void Drain() {
        if (wake_ >= 0) {
            uint64_t count = 0;
            [[maybe_unused]] const auto read = ::read(wake_, &count, sizeof count);
        }
        std::vector<ostrevane::Report> taken;
        {
            std::lock_guard lock(mutex_);
            taken.swap(queued_);
        }
        for (const auto& report : taken) {
            if (window_) {
                show_(report);
            }
        }
    }

  private:
    QPointer<QObject> window_;
    ScopedWindowSink::Show show_;
    const int wake_;
    std::mutex mutex_;
    std::vector<ostrevane::Report> queued_;
};

}  // namespace

// A reporter may hold it past the scope: its end only takes the taker away.
class ScopedWindowSink::WindowSink : public ostrevane::WrappingSink {
  public:
    WindowSink(QObject* window, Wanted wanted, Show show, std::shared_ptr<ostrevane::Sink> inner)
        : WrappingSink(std::move(inner)),
          wanted_(wanted),
          taker_(new Taker(window, std::move(show))) {}

    void OnReport(const ostrevane::Report& report) override {
        WrappingSink::OnReport(report);
        if (!wanted_(report)) {
            return;
        }
        // Reports may come from any thread; the taker shows them on its own.
        std::lock_guard lock(mutex_);
        if (taker_) {
            taker_->Queue(report);
        }
    }
    // On the window's thread: shows what was queued before, while the window
    // lives, and deletes the taker; later reports go to the inner sink only.
    void Detach() {
        Taker* taker = nullptr;
        {
            std::lock_guard lock(mutex_);
            std::swap(taker, taker_);
        }
        taker->Drain();
        delete taker;
    }

  private:
    Wanted wanted_;
    std::mutex mutex_;
    Taker* taker_;
};

std::string ShownText(const ostrevane::Report& report) {
    return report.source.empty() ? report.message : report.source + ": " + report.message;
}

ScopedWindowSink::ScopedWindowSink(QObject* window, Wanted wanted, Show show) {
    previous_ = ostrevane::WrapSink([&](std::shared_ptr<ostrevane::Sink> installed) {
        sink_ = std::make_shared<WindowSink>(window, wanted, std::move(show), std::move(installed));
        return sink_;
    });
}

ScopedWindowSink::~ScopedWindowSink() {
    ostrevane::InstallSink(previous_);
    sink_->Detach();
}

}  // namespace host
