/*
 * Implements the shared fixture and scoped guards for the options page tests. Each guard swaps a
 * global hook in its constructor: the folder picker, the address book, the message box or the log
 * sink. It keeps what the install call hands back and reinstalls that in its destructor, so nested
 * guards must end in reverse order. Counters and records sit in shared_ptrs that the installed
 * lambdas copy, so a guard reads what its hook wrote. PageTest::SetUp builds the demo profile, a
 * mail client over it, a recording host and the page. The `state` member is declared first, so it
 * is destroyed last; it resets library state and deletes leftover windows after the page is gone.
 */
#include "options/tests/page_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QTimer>
#include <cmath>

#include "common/settings_keys.h"
#include "core/globals.h"
#include "options/form_support.h"
#include "options/prop_library.h"
#include "platform/settings/settings_store.h"
#include "platform/testkit/qt_application.h"
#include "platform/widgets/mouse_pointer.h"

namespace options_test {

namespace keys = common::keys;

void EnsureApplication() {
    testkit::EnsureQtApplication();
}

// Counts exact matches only; two recorded "OnStatusChange" entries give 2.
int RecordingHost::Count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

// Delegates to the hook constructor, so questions answered by testkit's path picker are counted
// too.
ScopedPickFolder::ScopedPickFolder(const std::string& path)
    : ScopedPickFolder(testkit::PickFolderAt(path)) {}

// asked_ is declared before previous_, so it already holds its counter when this lambda copies the
// shared_ptr. Each question bumps the counter before the wrapped hook answers it.
ScopedPickFolder::ScopedPickFolder(outlook::PickFolderHook hook)
    : previous_(outlook::InstallPickFolderHook(
          [asked = asked_, hook = std::move(hook)](outlook::NameSpacePtr ns) {
              ++*asked;
              return hook(std::move(ns));
          })) {}

// Reinstalls whatever was in place before this guard, dropping the counting wrapper.
ScopedPickFolder::~ScopedPickFolder() {
    outlook::InstallPickFolderHook(std::move(previous_));
}

ScopedAddressBook::ScopedAddressBook(mirelink::AddressBookHook hook)
    : previous_(mirelink::InstallAddressBookHook(std::move(hook))) {}

ScopedAddressBook::~ScopedAddressBook() {
    mirelink::InstallAddressBookHook(std::move(previous_));
}

Boxes::Boxes(int answer)
    : hook_([shown = shown_, owners = owners_, answer](const std::string& prompt, int,
                                                       const std::string& title, QWidget* owner) {
          shown->push_back({prompt, title});
          owners->push_back(owner ? owner->objectName().toStdString() : "<none>");
          return answer;
      }) {}

namespace {

// Forwards reports and log lines to the sink it wraps, when there is one. Only log lines also
// reach the watcher.
class WatchingSink : public ostrevane::Sink {
  public:
    WatchingSink(std::shared_ptr<ostrevane::Sink> inner,
                 std::function<void(const ostrevane::LogLine&)> onLog)
        : inner_(std::move(inner)), onLog_(std::move(onLog)) {}
    void OnReport(const ostrevane::Report& report) override {
        if (inner_) {
            inner_->OnReport(report);
        }
    }
    void OnLog(const ostrevane::LogLine& line) override {
        if (inner_) {
            inner_->OnLog(line);
        }
        // Runs after the inner sink has the line, so a callback that reads the capture already
        // finds this line in it.
        onLog_(line);
    }

  private:
    std::shared_ptr<ostrevane::Sink> inner_;
    std::function<void(const ostrevane::LogLine&)> onLog_;
};

}  // namespace

// Installing nullptr hands back the current sink, which is then wrapped and reinstalled. The
// existing capture therefore keeps receiving every line while the watcher sees it.
ScopedLogWatch::ScopedLogWatch(std::function<void(const ostrevane::LogLine&)> onLog) {
    previous_ = ostrevane::InstallSink(nullptr);
    ostrevane::InstallSink(std::make_shared<WatchingSink>(previous_, std::move(onLog)));
}

ScopedLogWatch::~ScopedLogWatch() {
    // Puts the captured sink back, removing the watcher.
    ostrevane::InstallSink(previous_);
}

// Resets the library's property bag and the mouse pointer to their defaults. It then hides every
// top-level window and schedules it for deletion.
ScopedLibraryState::~ScopedLibraryState() {
    plovanex::Prop() = plovanex::PropLibrary{};
    platform::widgets::SetMousePointer(platform::widgets::vbDefault);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        window->hide();
        window->deleteLater();
    }
    // deleteLater alone would act only on a later event loop pass; flushing deferred deletes here
    // removes the windows before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The queue is shared with the lambda, and each draw pops its front. When the numbers run out the
// test fails, and 0.0 is returned so the code under test can continue.
ScopedRuleKeyDraws::ScopedRuleKeyDraws(std::vector<double> draws) {
    auto queue = std::make_shared<std::vector<double>>(std::move(draws));
    plovanex::Prop().random = [queue] {
        EXPECT_FALSE(queue->empty()) << "more rule keys drawn than the test gave";
        if (queue->empty()) {
            return 0.0;
        }
        const double next = queue->front();
        queue->erase(queue->begin());
        return next;
    };
}

ScopedRuleKeyDraws::~ScopedRuleKeyDraws() {
    // Clears the draw function so later code does not pull from this guard's queue.
    plovanex::Prop().random = nullptr;
}

double DrawFor(int key) {
    // Times 999999 this is key − 0.5; key 41 gives 40.5, halfway between 40 and 41, so a small
    // rounding error cannot move it to a neighbouring key.
    return (key - 1 + 0.5) / 999999.0;
}

void WhenModal(std::function<void(QWidget& dialog)> answer) {
    // A zero-delay timer runs on the next event loop pass, which happens inside the modal window's
    // own loop. Call this before the action that opens the window. An ASSERT failure only returns
    // from the lambda.
    QTimer::singleShot(0, [answer] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_TRUE(dialog) << "no modal window is open";
        answer(*dialog);
    });
}

void NoModalExpected() {
    // Checked on the next event loop pass. A modal window found then is closed after the failure,
    // so the call blocked on it can return.
    QTimer::singleShot(0, [] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "a modal window opened: " << dialog->objectName().toStdString();
            dialog->close();
        }
    });
}

void PageTest::SetUp() {
    // The demo profile is filled before the mail client is created over it.
    kit.Demo();
    app = outlook::CreateApplication(kit.Profile(), "11.0.8217");
    host = std::make_shared<RecordingHost>(app);
    page = std::make_unique<plovanex::UC1>();
    ostrevane::OptionsHostPtr theHost = host;
    page->SetHost(theHost);
}

void PageTest::TearDown() {
    // Destroys the page before the fixture object and its members are torn down.
    page.reset();
}

void PageTest::Show() {
    page->Control()->show();
    // Lets the show event and any work it queues run before the test goes on.
    QApplication::processEvents();
}

void PageTest::Hide() {
    page->Control()->hide();
    QApplication::processEvents();
}

void PageTest::Click(const char* name, QWidget* in) {
    // Searches the given form, or the page's control when none is given. A button wins over an
    // action of the same name.
    QWidget* root = in ? in : page->Control();
    if (auto* button = root->findChild<QAbstractButton*>(name)) {
        button->click();
    } else if (auto* action = root->findChild<QAction*>(name)) {
        action->trigger();
    } else {
        ADD_FAILURE() << "nothing to click named " << name;
    }
    // Events are processed after the click, so the results queued by the handler are in place when
    // Click returns.
    QApplication::processEvents();
}

void PageTest::Check(const char* name, bool checked) {
    auto* box = Find<QCheckBox>(name);
    // Clicks only when the state must change, so the toggle signals fire as they do for a user. A
    // missing box has already failed the test in Find.
    if (box && box->isChecked() != checked) {
        box->click();
    }
}

void PageTest::Pick(const char* list, int index) {
    auto* box = Find<QComboBox>(list);
    if (box) {
        box->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so it
        // is emitted here by hand.
        emit box->activated(index);
    }
}

void PageTest::Type(QWidget* control, Qt::Key key, const QString& text) {
    // Press then release are delivered synchronously, one after the other.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(control, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(control, &release);
}

void PageTest::Store(const std::vector<std::pair<std::string, std::string>>& values) {
    // Written in the given order, so a repeated key ends with its last value.
    for (const auto& [key, value] : values) {
        plovanex::SaveSetting(key, value);
    }
}

std::string PageTest::Stored(const std::string& key) {
    // Reads from the default settings store under the helper's app name and the library section.
    return platform::settings::Default()
        .Find(plovanex::Helper().SettingsAppName(), keys::SectionPlovanex, key)
        .value_or("<absent>");
}

PageTest::Ids PageTest::IdsOf(const std::string& path) {
    auto& profile = *kit.Profile();
    // Looks up the folder's row by path and returns its entry id together with its store's entry
    // id.
    auto row = profile.Folder(kit.FolderId(path));
    return {row.entryId, profile.Store(row.storeId).entryId};
}

void PageTest::StoreKeywordRule(int key, const std::string& keywords,
                                const std::string& folderPath) {
    // substr(2) drops the two leading backslashes of the path. For kAcme, "\\Personal
    // Folders\Clients\Acme" becomes "Personal Folders\Clients\Acme". Exactly one folder is stored,
    // at index 1.
    const auto ids = IdsOf(folderPath);
    Store({{keys::RuleValueName(key, keys::Keywords), keywords},
           {keys::RuleValueName(key, keys::KeywordFolderCount), "1"},
           {keys::RuleValueName(key, keys::KeywordFolderName, 1), folderPath.substr(2)},
           {keys::RuleValueName(key, keys::KeywordFolderEntryId, 1), ids.entryId},
           {keys::RuleValueName(key, keys::KeywordFolderStoreId, 1), ids.storeId}});
}

void PageTest::StoreContactRule(int key, const std::vector<std::string>& names,
                                const std::string& folderPath) {
    // The count is written first, and names take 1-based indexes; {"Ann"} writes name and tag at
    // index 1.
    Store({{keys::RuleValueName(key, keys::AssocContactCount), std::to_string(names.size())}});
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        Store({{keys::RuleValueName(key, keys::AssocContactName, index), names[i]},
               {keys::RuleValueName(key, keys::AssocContactTag, index), names[i]}});
    }
    // An empty folder path writes no folder values and never calls IdsOf.
    if (!folderPath.empty()) {
        const auto ids = IdsOf(folderPath);
        Store({{keys::RuleValueName(key, keys::AssocFolderCount), "1"},
               {keys::RuleValueName(key, keys::AssocFolderName, 1), folderPath.substr(2)},
               {keys::RuleValueName(key, keys::AssocFolderEntryId, 1), ids.entryId},
               {keys::RuleValueName(key, keys::AssocFolderStoreId, 1), ids.storeId}});
    }
}

}  // namespace options_test
