#include "host/send_mail.h"

#include <mutex>
#include <optional>
#include <ostream>
#include <utility>

#include "common/error_text.h"
#include "host/chooser_driver.h"
#include "host/gui.h"
#include "host/held_stop_signals.h"
#include "host/host_reports.h"
#include "host/inspector_window.h"
#include "host/profile_access.h"
#include "host/running_add_ins.h"
#include "platform/error.h"
#include "platform/ostrevane/sink.h"
#include "platform/widgets/message_box.h"

namespace host {

namespace {

constexpr char kSendAndFile[] = "Send And File";

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) {
        out += (out.empty() ? "" : "; ") + p;
    }
    return out;
}

// The reason a send did not complete, and where its unsent mail waits, if
// it was made.
std::string WithUnsentMailPlace(std::string reason, const outlook::ItemPtr& item) {
    try {
        if (auto folder = item ? item->Parent() : nullptr; folder && !item->Sent()) {
            if (reason.ends_with('.')) {
                reason.pop_back();
            }
            return reason + "; the unsent mail stays in " + folder->FolderPath();
        }
    } catch (const std::exception&) {
        // The error itself says what went wrong.
    }
    return reason;
}

// Keeps the messages of the errors reported while it is installed, and
// hands every report and log line on to the sink it wraps.
class ErrorsSeen : public ostrevane::WrappingSink {
  public:
    using WrappingSink::WrappingSink;
    void OnReport(const ostrevane::Report& report) override {
        if (report.code != 0) {
            std::lock_guard lock(mutex_);
            messages_.push_back(report.message);
        }
        WrappingSink::OnReport(report);
    }
    std::vector<std::string> Messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
};

// Installs ErrorsSeen over the sink installed, for its life.
class ScopedErrorsSeen {
  public:
    ScopedErrorsSeen() {
        previous_ = ostrevane::WrapSink([&](std::shared_ptr<ostrevane::Sink> installed) {
            seen_ = std::make_shared<ErrorsSeen>(std::move(installed));
            return seen_;
        });
    }
    ~ScopedErrorsSeen() { ostrevane::InstallSink(previous_); }
    ScopedErrorsSeen(const ScopedErrorsSeen&) = delete;
    ScopedErrorsSeen& operator=(const ScopedErrorsSeen&) = delete;
    std::vector<std::string> Messages() const { return seen_->Messages(); }

  private:
    std::shared_ptr<ostrevane::Sink> previous_;
    std::shared_ptr<ErrorsSeen> seen_;
};

}  // namespace

void SendMail(const Options& options, const SendRequest& request, std::ostream& out) {
    auto profile = OpenProfile(options.profile);
    std::optional<ChooserAnswer> answer;
    if (request.choose) {
        answer = ChooserAnswer::Parse(*request.choose);
        if (answer->kind == ChooserAnswer::Kind::Folder) {
            FolderAt(*profile, answer->path);
        }
    }
    const auto tell = [](const std::string& note) { ReportHostNote(note); };

    Gui gui(/*offscreen=*/true);
    // Nobody reads a message box here: its text goes to the notes.
    platform::widgets::ScopedMessageBoxHook boxes(
        [&tell](const std::string& prompt, int buttons, const std::string& title) {
            tell(title + ": " + prompt);
            return buttons == platform::widgets::vbOKCancel ? platform::widgets::vbCancel
                                                            : platform::widgets::vbOK;
        });
    // An error while the add-ins file the mail (a copy that could not be
    // made) fails the command, though the mail went; one of their start,
    // about an earlier mail, does not.
    std::optional<ScopedErrorsSeen> errors;
    auto application = outlook::CreateApplication(profile, options.outlookVersion);
    outlook::ItemPtr item;
    std::optional<std::string> error;
    std::vector<std::string> failures;
    int questions = 0;
    {
        RunningAddIns addIns(application);
        addIns.OpenExplorer();
        errors.emplace();
        // A stop while the mail is composed waits until the draft holds it all.
        HeldStopSignals composing;
        {
            ChooserAnswerer answerer(answer, tell);
            std::optional<InspectorWindow> window;
            // The draft is made with all it holds as one change: a disk too
            // full for any of it leaves no draft behind.
            try {
                outlook::AsOneChange(*application, [&] {
                    item = application->CreateItem(outlook::olMailItem);
                    item->SetBillingInformation(request.billing);
                    window.emplace(addIns.Modules(), item);
                    window->Fill({request.from, Join(request.to), Join(request.cc),
                                  Join(request.bcc), request.subject, request.body});
                    if (auto unsaved = window->Save()) {
                        window.reset();
                        throw platform::Error(*unsaved);
                    }
                });
            } catch (const std::exception& e) {
                window.reset();
                item.reset();
                error = e.what();
            }
            composing.Release();
            if (!error) {
                error = request.sendAndFile ? window->ClickButton(kSendAndFile) : window->Send();
            }
            answerer.Settle();
            failures = answerer.Failures();
            questions = answerer.Questions();
        }
        addIns.Stop();
    }

    if (error) {
        throw platform::Error(WithUnsentMailPlace(*error, item));
    }
    if (answer && questions == 0) {
        tell(common::kChooseUnused);
    }
    const bool sent = item->Sent();
    if (sent) {
        for (const auto& folder : FoldersHolding(*profile, item)) {
            out << folder << '\n';
        }
    }
    std::string problem;
    for (const auto& failure : failures) {
        problem += (problem.empty() ? "" : "; ") + failure;
    }
    if (!sent) {
        problem += (problem.empty() ? "" : "; ") + std::string(common::kMailNotSent);
    } else if (auto messages = errors->Messages(); !messages.empty()) {
        problem += (problem.empty() ? "" : "; ") + common::MailSentWithErrors(Join(messages));
    }
    if (!problem.empty()) {
        throw platform::Error(WithUnsentMailPlace(problem, item));
    }
}

}  // namespace host
