/*
 * Shows property pages as tabs and lets them talk back through one shared Host object, which each
 * page receives as its OptionsHost. A page's change enables Apply, and its hot help fills the
 * label under the tabs. Every call into a page goes through AskPage, so a page that throws is
 * reported and the dialog carries on. pages_ and controls_ are filled together, so one index names
 * a page, its control and its tab. When the dialog is hidden, activation goes back to the window
 * that opened it.
 */
#include "host/options_dialog.h"

#include "host/engine.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <optional>

#include "platform/ostrevane/settings_helper.h"
#include "platform/ostrevane/sink.h"
#include "platform/settings/settings_store.h"
#include "platform/widgets/controls.h"

namespace host {

using platform::widgets::MakeControl;

namespace {

// Calls a member of a page; the members without a handler of their own let
// their failures come back to the host, which reports them.
template <typename Call>
void AskPage(Call call) {
    // Only std::exception is caught. A throwing page becomes a report with code 1, so loops over
    // pages_ still reach the pages after it.
    try {
        call();
    } catch (const std::exception& e) {
        ostrevane::Deliver(ostrevane::Report{e.what(), 1, "Ostrevane.OptionsDialog"});
    }
}

}  // namespace

// The dialog as its pages see it. It outlives the dialog when a page keeps
// it; then it does nothing.
class OptionsDialog::Host : public ostrevane::OptionsHost {
  public:
    Host(OptionsDialog* dialog, outlook::ApplicationPtr application)
        : dialog_(dialog), application_(std::move(application)) {}

    void OnStatusChange() override {
        if (dialog_) {
            dialog_->cmdApply_->setEnabled(true);
        }
    }
    void SetHotHelp(std::string& caption, std::string& helpText) override {
        if (dialog_) {
            dialog_->ShowHelp(caption, helpText);
        }
    }
    // The host keeps its own copy of the application, so this keeps answering after the dialog has
    // gone, unlike the members guarded by dialog_.
    outlook::ApplicationPtr OutlookApplication() override { return application_; }
    void SetFocus() override {
        if (dialog_) {
            dialog_->activateWindow();
            dialog_->setFocus();
        }
    }

  private:
    QPointer<OptionsDialog> dialog_;
    outlook::ApplicationPtr application_;
};

// application_ is declared before host_, so it is set first, and host_ copies it rather than the
// parameter that was moved from.
OptionsDialog::OptionsDialog(outlook::ApplicationPtr application, QWidget* parent)
    : QDialog(parent),
      application_(std::move(application)),
      host_(std::make_shared<Host>(this, application_)) {
    platform::widgets::NameForm(this, "OptionsDialog", "Options");
    tabPages_ = MakeControl<QTabWidget>(this, "tabPages");
    lblHotHelp_ = MakeControl<QLabel>(this, "lblHotHelp");
    lblHotHelp_->setWordWrap(true);
    lblHotHelp_->setFrameShape(QFrame::StyledPanel);
    lblHotHelp_->setMinimumHeight(48);
    lblHotHelp_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmdOK_ = MakeControl<QPushButton>(this, "cmdOK", "OK");
    cmdCancel_ = MakeControl<QPushButton>(this, "cmdCancel", "Cancel");
    cmdApply_ = MakeControl<QPushButton>(this, "cmdApply", "&Apply");
    // Apply stays disabled until some page calls OnStatusChange; ApplyPages disables it again.
    cmdApply_->setEnabled(false);
    for (auto* button : {cmdOK_, cmdCancel_, cmdApply_}) {
        button->setAutoDefault(false);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK_);
    buttons->addWidget(cmdCancel_);
    buttons->addWidget(cmdApply_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabPages_, 1);
    layout->addWidget(lblHotHelp_);
    layout->addLayout(buttons);
    resize(600, 620);

    connect(cmdOK_, &QPushButton::clicked, this, &OptionsDialog::accept);
    connect(cmdCancel_, &QPushButton::clicked, this, &OptionsDialog::reject);
    connect(cmdApply_, &QPushButton::clicked, this, &OptionsDialog::ApplyPages);
    connect(tabPages_, &QTabWidget::currentChanged, this, &OptionsDialog::CurrentPageChanged);
}

// Each page owns its control, so the control is detached before QDialog deletes its children;
// otherwise the dialog would delete the page's widget. The filter goes first, so no Leave event
// reaches a dialog in the middle of being destroyed.
OptionsDialog::~OptionsDialog() {
    for (auto& control : controls_) {
        if (control) {
            control->removeEventFilter(this);
            control->hide();
            control->setParent(nullptr);
        }
    }
}

void OptionsDialog::AddPage(std::shared_ptr<ostrevane::IPropertyPage> page) {
    QWidget* control = nullptr;
    // If SetHost or Control throws, control stays null and the page is dropped. If SetEnabled
    // throws, the control is already known and the page is still added.
    AskPage([&] {
        ostrevane::OptionsHostPtr host = host_;
        page->SetHost(host);
        control = page->Control();
        bool enabled = true;
        page->SetEnabled(enabled);
    });
    // Only a page with a control is kept, which keeps pages_ and controls_ the same length and in
    // the same order as the tabs.
    if (!control) {
        return;
    }
    control->installEventFilter(this);
    pages_.push_back(std::move(page));
    controls_.emplace_back(control);
    tabPages_->addTab(control, control->windowTitle());
}

int OptionsDialog::AddRegisteredPages(ostrevane::ModuleLoader& loader) {
    // If the settings cannot be read, the failure is reported and the list counts as empty, so the
    // function returns 0.
    std::optional<std::vector<platform::settings::Setting>> listed;
    try {
        listed = platform::settings::GetAllSettings(ostrevane::SettingsHelper().SettingsAppName(),
                                                    kPropertyPagesSection);
    } catch (const std::exception& e) {
        ostrevane::Deliver(ostrevane::Report{e.what(), 1, "Ostrevane.OptionsDialog"});
    }
    int added = 0;
    for (const auto& entry : listed.value_or(std::vector<platform::settings::Setting>{})) {
        if (auto page = loader.Create<ostrevane::IPropertyPage>(entry.key)) {
            AddPage(std::move(page));
            ++added;
        }
    }
    return added;
}

void OptionsDialog::ApplyPages() {
    for (const auto& page : pages_) {
        AskPage([&] {
            // LoadValues after Apply shows what the page now holds, because the dialog stays open
            // after Apply.
            if (page->Dirty()) {
                page->Apply();
                page->LoadValues();
            }
        });
    }
    cmdApply_->setEnabled(false);
}

bool OptionsDialog::CloseOwnedWindows() {
    QList<QPointer<QWidget>> owned;
    // The windows are gathered first as QPointers, because closing one may delete it or hide
    // another. The second loop checks each one again before closing it.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child->isWindow() && child->isVisible()) {
            owned.append(child);
        }
    }
    for (const auto& window : owned) {
        // close() returns false when the window ignores its close event, as a form that asks to
        // save does when the user cancels. The dialog then stays open.
        if (window && window->isVisible() && !window->close()) {
            return false;
        }
    }
    return true;
}

void OptionsDialog::reject() {
    if (CloseOwnedWindows()) {
        QDialog::reject();
    }
}

void OptionsDialog::accept() {
    if (!CloseOwnedWindows()) {
        return;
    }
    // Unlike ApplyPages, no LoadValues follows here, because the dialog closes straight after.
    for (const auto& page : pages_) {
        AskPage([&] {
            if (page->Dirty()) {
                page->Apply();
            }
        });
    }
    QDialog::accept();
}

void OptionsDialog::CurrentPageChanged(int index) {
    // Changing tabs clears the help, then asks the new page for its own text. An index of -1 (no
    // tab) or one past pages_ is ignored.
    ShowHelp("", "");
    if (index >= 0 && static_cast<std::size_t>(index) < pages_.size()) {
        AskPage([&] {
            std::string message = "ResetHelpText";
            std::string data;
            pages_[static_cast<std::size_t>(index)]->SendPropMessage(message, data);
        });
    }
}

void OptionsDialog::ShowHelp(const std::string& caption, const std::string& text) {
    QString shown = QString::fromStdString(text);
    if (!caption.empty()) {
        shown = QString::fromStdString(caption) + "\n" + shown;
    }
    lblHotHelp_->setText(shown);
}

void OptionsDialog::showEvent(QShowEvent* event) {
    // A spontaneous show, such as restoring from minimized, keeps the opener recorded at the first
    // show.
    if (!event->spontaneous()) {
        QWidget* active = QApplication::activeWindow();
        opener_ = active && active != this ? active
                  : parentWidget()         ? parentWidget()->window()
                                           : nullptr;
    }
    QDialog::showEvent(event);
}

void OptionsDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // A spontaneous hide, such as minimizing, leaves activation to the window system.
    if (event->spontaneous() || !opener_) {
        return;
    }
    // After the window manager has passed the activation on as the dialog went.
    QTimer::singleShot(0, opener_, [opener = opener_] {
        if (opener && opener->isVisible()) {
            opener->activateWindow();
        }
    });
}

// The pointer leaving a page clears the help area; the page then sends the
// text of the next control it meets, even the same one.
bool OptionsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Leave) {
        // i indexes pages_ as well, because AddPage pushes a page and its control together.
        for (std::size_t i = 0; i < controls_.size(); ++i) {
            if (controls_[i] == watched) {
                ShowHelp("", "");
                AskPage([&] { pages_[i]->ResetHotHelp(); });
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace host
