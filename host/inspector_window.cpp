/*
 * Builds a mail form around one mail item, fills it from the item, and snapshots the stored mail
 * before the modules hear of the window, so later writes can be compared against it. Every write
 * of the boxes goes through WriteBoxes into written_. Save makes that write the new baseline in
 * saved_, and LeaveMail on a close without saving either reverts the mail or deletes a new draft.
 * A module click raises clicking_ while it runs. In that time deferred deletes are held back and
 * the mail is not reverted, and afterwards the choosers it opened are given to this window through
 * the shared Windows() list.
 */
#include "host/inspector_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <algorithm>
#include <utility>
#include <vector>

#include "common/error_text.h"
#include "host/chooser_driver.h"
#include "platform/mailstore/profile.h"
#include "platform/ostrevane/sink.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/message_box.h"

namespace host {

namespace {

using platform::widgets::MakeControl;

// What the window shows, in its title and its questions.
constexpr char kKind[] = "Message";

// Every open item window, so that a chooser belongs to the last that opened it.
std::vector<InspectorWindow*>& Windows() {
    // Entries are added in the constructor and removed in the destructor, so every pointer here is
    // to a live window; Click scans the list to take a chooser away from the other windows.
    static std::vector<InspectorWindow*> windows;
    return windows;
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

std::string Text(const QString& text) {
    // Trims both ends, so a box of only spaces counts as empty in Typed and in recipient
    // resolution; subject and body skip this and keep their spacing.
    return text.trimmed().toStdString();
}

// The SMTP addresses the profile sends as, the default store's first.
std::vector<std::string> Accounts(mailstore::Profile& profile) {
    std::vector<std::string> accounts;
    auto stores = profile.Stores();
    // stable_partition moves default stores first and keeps profile order otherwise, e.g. stores
    // A, B (default), C give B, A, C.
    std::stable_partition(stores.begin(), stores.end(),
                          [](const mailstore::StoreRow& s) { return s.isDefault; });
    for (const auto& store : stores) {
        // Duplicates are compared with SameText, so two stores owned by one address in different
        // letter case give one entry, spelled as the first.
        if (!store.ownerSmtp.empty() &&
            std::none_of(accounts.begin(), accounts.end(), [&](const std::string& a) {
                return mailstore::SameText(a, store.ownerSmtp);
            })) {
            accounts.push_back(store.ownerSmtp);
        }
    }
    return accounts;
}

// A mail that nobody wrote anything to yet.
bool IsNewMail(const mailstore::ItemSnapshot& mail) {
    return !mail.row.sent && mail.row.subject.empty() && mail.row.body.empty() &&
           mail.row.billing.empty() && mail.recipients.empty() && mail.properties.empty();
}

}  // namespace

InspectorWindow::InspectorWindow(ModuleHost& modules, outlook::ItemPtr item, QWidget* parent,
                                 MailOrigin origin)
    : QMainWindow(parent), modules_(modules), item_(std::move(item)) {
    setObjectName("inspector");
    auto* form = new QWidget(this);
    auto* grid = new QGridLayout(form);
    cmdSend_ = MakeControl<QPushButton>(form, "cmdSend", "&Send");
    cmdSend_->setMinimumHeight(64);
    // The Send button spans the five field rows in column 0; labels go in column 1 and boxes in
    // column 2, the only column that stretches.
    grid->addWidget(cmdSend_, 0, 0, 5, 1, Qt::AlignTop);
    cboFrom_ = MakeControl<QComboBox>(form, "cboFrom");
    cboFrom_->setEditable(true);
    txtTo_ = MakeControl<QLineEdit>(form, "txtTo");
    txtCc_ = MakeControl<QLineEdit>(form, "txtCc");
    txtBcc_ = MakeControl<QLineEdit>(form, "txtBcc");
    txtSubject_ = MakeControl<QLineEdit>(form, "txtSubject");
    const std::pair<const char*, QWidget*> rows[] = {
        {"From:", cboFrom_}, {"To:", txtTo_},           {"Cc:", txtCc_},
        {"Bcc:", txtBcc_},   {"Subject:", txtSubject_},
    };
    int row = 0;
    for (const auto& [caption, box] : rows) {
        auto* label = new QLabel(caption, form);
        label->setBuddy(box);
        grid->addWidget(label, row, 1);
        grid->addWidget(box, row, 2);
        ++row;
    }
    txtBody_ = MakeControl<QPlainTextEdit>(form, "txtBody");
    // After the loop row is 5, so the body takes the sixth row across all three columns and is the
    // row that grows.
    grid->addWidget(txtBody_, row, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(row, 1);
    setCentralWidget(form);

    auto* file = menuBar()->addMenu("&File");
    file->setObjectName("menuFile");
    auto* send = file->addAction("&Send");
    send->setObjectName("actSend");
    auto* close = file->addAction("&Close");
    close->setObjectName("actClose");
    toolbar_ = addToolBar("Add-ins");
    toolbar_->setObjectName("toolbarModules");

    QObject::connect(cmdSend_, &QPushButton::clicked, this, [this] {
        if (auto error = Send()) {
            ShowError(*error);
        }
    });
    // The menu entry clicks the button, so both take the same Send path and the same error
    // display.
    QObject::connect(send, &QAction::triggered, cmdSend_, &QPushButton::click);
    QObject::connect(close, &QAction::triggered, this, &QWidget::close);
    QObject::connect(txtSubject_, &QLineEdit::textChanged, this, [this] { UpdateTitle(); });

    // profile_ must be set before Accounts, the snapshot below, and any later WriteBoxes.
    profile_ = item_->Application()->GetNamespace("MAPI")->MAPIOBJECT();
    auto accounts = Accounts(*profile_);
    if (!accounts.empty()) {
        // The first account, from the default store when there is one, is what Sender treats as
        // sending as the profile's owner.
        defaultAccount_ = accounts.front();
    }
    for (const auto& account : accounts) {
        cboFrom_->addItem(Text(account));
    }
    txtTo_->setText(Text(item_->To()));
    txtCc_->setText(Text(item_->CC()));
    txtBcc_->setText(Text(item_->BCC()));
    txtSubject_->setText(Text(item_->Subject()));
    txtBody_->setPlainText(Text(item_->Body()));
    // The mail's stored account, if any, replaces the combo's current entry, which is otherwise
    // the first account.
    if (!item_->SendUsingAccount().empty()) {
        cboFrom_->setCurrentText(Text(item_->SendUsingAccount()));
    }
    UpdateTitle();
    resize(640, 480);

    inspector_ = item_->Display();
    // The mail was sent (by Send or by a module): the window goes with it.
    QPointer<InspectorWindow> self(this);
    // The callback only queues the close, so it runs after the call that sent the mail has
    // returned; the QPointer makes a callback that comes after the window is gone do nothing.
    onClose_ = inspector_->OnClose([self] {
        if (self) {
            QMetaObject::invokeMethod(
                self.data(), [window = self.data()] { window->close(); }, Qt::QueuedConnection);
        }
    });
    // Taken before the modules hear of the window: what they write as it
    // opens is content. Without a snapshot the mail is left as it is.
    try {
        const auto folder = item_->Parent();
        // An item without a parent folder is looked up with an empty store id.
        itemId_ = profile_->ItemByEntryId(item_->EntryID(), folder ? folder->StoreID() : "");
        if (itemId_) {
            saved_ = profile_->Snapshot(*itemId_);
        }
        readOnly_ = item_->Sent();
        // isNew_ needs both the NewMail origin and a snapshot with nothing written, so a NewMail
        // window on a mail that already has a subject is treated as stored and is never deleted on
        // close.
        isNew_ = origin == MailOrigin::NewMail && saved_ && IsNewMail(*saved_);
    } catch (const std::exception& e) {
        saved_.reset();
        ostrevane::Deliver(ostrevane::Report{e.what(), 1, "Ostrevane.Inspector"});
    }
    Windows().push_back(this);
    modules_.InspectorOpen(inspector_);
    if (readOnly_) {
        ShowReadOnly();
    } else {
        AddModuleControls();
    }

    // Taken after the modules are told, so text a module fills in as the window opens does not
    // count as a change when it closes.
    savedBoxes_ = Typed();
    txtTo_->setFocus();
}

InspectorWindow::~InspectorWindow() {
    std::erase(Windows(), this);
    CloseInspector();
}

std::vector<InspectorControl> InspectorWindow::Controls() const {
    if (readOnly_) {
        return {};
    }
    return modules_.Engine()->Controls(inspector_);
}

void InspectorWindow::AddModuleControls() {
    for (const auto& control : Controls()) {
        QAction* action = nullptr;
        if (control.menuItem) {
            const QString title = Text(control.menuName);
            QMenu* menu = nullptr;
            // No break: when several menus have the same text, the last one is used.
            for (QAction* entry : menuBar()->actions()) {
                if (entry->menu() && entry->text() == title) {
                    menu = entry->menu();
                }
            }
            if (!menu) {
                menu = menuBar()->addMenu(title);
                // The object name is the title without ampersands and spaces, e.g. "&My Tools"
                // gives menuMyTools.
                menu->setObjectName("menu" + title.simplified().remove('&').remove(' '));
            }
            action = menu->addAction(Text(control.caption));
        } else {
            action = toolbar_->addAction(Text(control.caption));
        }
        action->setObjectName(Text(control.caption));
        action->setToolTip(Text(control.displayName + ": " + control.caption));
        // control is captured by value, so each action keeps its own description after the vector
        // from Controls() is gone.
        QObject::connect(action, &QAction::triggered, this, [this, control] {
            if (auto error = Click(control)) {
                ShowError(*error);
            }
        });
    }
    // The toolbar shows only when a module put a button on it; menu entries do not count.
    toolbar_->setVisible(!toolbar_->actions().isEmpty());
}

void InspectorWindow::ShowReadOnly() {
    std::string from;
    try {
        from = item_->SenderName();
        if (from.empty()) {
            from = item_->SenderEmailAddress();
        }
    } catch (const std::exception&) {
        // An item without a sender shows none.
    }
    cboFrom_->clear();
    cboFrom_->setEditable(false);
    cboFrom_->addItem(Text(from));
    cboFrom_->setEnabled(false);
    for (QLineEdit* box : {txtTo_, txtCc_, txtBcc_, txtSubject_}) {
        box->setReadOnly(true);
    }
    txtBody_->setReadOnly(true);
    cmdSend_->hide();
    // The File menu's Send action clicks cmdSend_ directly, so hiding the button alone would not
    // stop a send from the menu.
    findChild<QAction*>("actSend")->setVisible(false);
    toolbar_->hide();
}

void InspectorWindow::Fill(const Fields& fields) {
    // An empty from selects the default account, e.g. Fill({}) sets From back to the first account
    // and clears every other box.
    cboFrom_->setCurrentText(Text(fields.from.empty() ? defaultAccount_ : fields.from));
    txtTo_->setText(Text(fields.to));
    txtCc_->setText(Text(fields.cc));
    txtBcc_->setText(Text(fields.bcc));
    txtSubject_->setText(Text(fields.subject));
    txtBody_->setPlainText(Text(fields.body));
}

std::optional<std::string> InspectorWindow::WriteBoxes() {
    try {
        mailstore::DraftFields fields{
            txtSubject_->text().toStdString(), txtBody_->toPlainText().toStdString(), Sender(), {}};
        const std::pair<QLineEdit*, int> boxes[] = {
            {txtTo_, outlook::olTo}, {txtCc_, outlook::olCC}, {txtBcc_, outlook::olBCC}};
        for (const auto& [box, type] : boxes) {
            // Each box is resolved with its own recipient type, and the lists are appended in To,
            // Cc, Bcc order.
            auto recipients = mailstore::ResolveRecipients(*profile_, Text(box->text()), type);
            fields.recipients.insert(fields.recipients.end(), recipients.begin(), recipients.end());
        }
        // Without an item id, 0 is passed. The result becomes saved_ only through Save; otherwise
        // it is what LeaveMail checks the mail against.
        written_ = profile_->SaveDraft(itemId_.value_or(0), fields);
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::nullopt;
}

std::optional<std::string> InspectorWindow::Unsendable() {
    try {
        if (const std::string from = Sender(); !from.empty()) {
            // Only a throw matters here and the result is unused; an empty sender, meaning the
            // default account, skips the check.
            mailstore::SendingStore(*profile_, from);
        }
        outlook::CheckNames(*item_);
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::nullopt;
}

std::string InspectorWindow::Sender() const {
    std::string from = Text(cboFrom_->currentText());
    // The default account sends as the profile's owner.
    if (mailstore::SameText(from, defaultAccount_)) {
        from.clear();
    }
    return from;
}

std::optional<std::string> InspectorWindow::Save() {
    if (auto error = WriteBoxes()) {
        return error;
    }
    // The last write becomes the baseline and written_ is cleared, so a later close without saving
    // compares against this save; isNew_ turns false, so the draft is no longer deleted.
    saved_ = std::exchange(written_, std::nullopt);
    savedBoxes_ = Typed();
    isNew_ = false;
    return std::nullopt;
}

std::optional<std::string> InspectorWindow::Send() {
    // A mail that cannot go keeps what was typed.
    if (auto error = WriteBoxes()) {
        return error;
    }
    if (auto error = Unsendable()) {
        return error;
    }
    try {
        // A failure here leaves written_ set, so closing without saving can still take the write
        // back.
        item_->Send();
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::nullopt;
}

std::optional<std::string> InspectorWindow::ClickButton(const std::string& caption) {
    for (const auto& control : Controls()) {
        if (!control.menuItem && control.caption == caption) {
            return Click(control);
        }
    }
    return "the mail window has no button '" + caption + "'";
}

std::optional<std::string> InspectorWindow::Click(const InspectorControl& control) {
    if (auto error = WriteBoxes()) {
        return error;
    }
    if (auto error = Unsendable()) {
        return error;
    }
    // The choosers open before the click, kept so the loop below and closeEvent can tell which
    // ones the click opened.
    auto before = OpenChoosers();
    // A chooser that waits inside the click lets the window close meanwhile;
    // the window outlives the click all the same.
    QPointer<InspectorWindow> self(this);
    // clicking_ counts nested clicks; while it is above zero, event() holds back deferred deletes
    // and LeaveMail leaves the mail alone.
    ++clicking_;
    clickBefore_ = before;
    // The module works on the active inspector's item.
    inspector_->Activate();
    modules_.Engine()->Click(control);
    // The window was deleted during the click, so none of its members may be touched.
    if (!self) {
        return std::nullopt;
    }
    if (--clicking_ == 0 && deleteAfterClick_) {
        // Not deleteLater: Qt drops a second one while other events wait for
        // the window, and the first was taken by event().
        QMetaObject::invokeMethod(
            qApp, [self] { delete self.data(); }, Qt::QueuedConnection);
    }
    // Closed during the click, so closeEvent has already settled the choosers.
    if (closed_) {
        return std::nullopt;
    }
    // A chooser the click opened is this window's question. One that was open
    // already for another window's mail was shown again by this click: its
    // answer now goes to this mail.
    for (QWidget* chooser : OpenChoosers()) {
        const bool wasOpen = std::find(before.begin(), before.end(), chooser) != before.end();
        bool otherWindows = false;
        for (InspectorWindow* other : Windows()) {
            if (other != this && other->question_ == chooser) {
                otherWindows = true;
                other->question_.clear();
            }
        }
        // E.g. a chooser open before the click that no window held stays unowned, while one window
        // B held moves to this window.
        if (!wasOpen || otherWindows) {
            question_ = chooser;
        }
    }
    return std::nullopt;
}

QWidget* InspectorWindow::OpenQuestion() const {
    // A chooser that has been hidden counts as answered.
    return question_ && question_->isVisible() ? question_.data() : nullptr;
}

void InspectorWindow::ShowError(const std::string& text) {
    platform::widgets::MsgBox(text, platform::widgets::vbOKOnly, windowTitle().toStdString(), this);
}

void InspectorWindow::UpdateTitle() {
    const QString subject = txtSubject_->text().trimmed();
    setWindowTitle((subject.isEmpty() ? QString("Untitled") : subject) + " - " + kKind);
}

bool InspectorWindow::event(QEvent* event) {
    // Swallowing the delete keeps the object alive for the code after Engine()->Click, which then
    // queues the delete itself.
    if (event->type() == QEvent::DeferredDelete && clicking_ > 0) {
        deleteAfterClick_ = true;
        return true;
    }
    // After CloseInspector the modules have heard of the close, so later activations are not
    // passed on.
    if (event->type() == QEvent::WindowActivate && !closed_) {
        inspector_->Activate();
        modules_.InspectorActivate(inspector_);
    }
    return QMainWindow::event(event);
}

bool InspectorWindow::AskToSave() {
    // Typed() == savedBoxes_ compares all six fields, so undoing an edit by hand also skips the
    // question.
    if (closed_ || readOnly_ || Typed() == savedBoxes_) {
        return true;
    }
    try {
        // A mail that was sent meanwhile has nothing left to save.
        if (item_->Sent()) {
            return true;
        }
    } catch (const std::exception&) {
        // Gone: the question stands, and a save says why it fails.
    }
    using namespace platform::widgets;
    const int answer = MsgBox(common::kSaveChangesQuestion, vbYesNoCancel, kKind, this);
    if (answer == vbYes) {
        if (auto error = Save()) {
            ShowError(*error);
            return false;
        }
    }
    // No also lets the close go on; only Cancel or a failed save keeps the window open.
    return answer != vbCancel;
}

void InspectorWindow::closeEvent(QCloseEvent* event) {
    if (!AskToSave()) {
        event->ignore();
        return;
    }
    // A question of a closed window ends as Cancel: nothing is filed for it.
    if (QWidget* question = OpenQuestion()) {
        AnswerChooser(question, ChooserAnswer{});
    }
    question_.clear();
    // Closed while a click waits on a chooser it opened: that one too.
    if (clicking_ > 0) {
        // Only choosers that appeared since the click began are cancelled; ones open before it
        // belong to other windows.
        for (QWidget* chooser : OpenChoosers()) {
            if (std::find(clickBefore_.begin(), clickBefore_.end(), chooser) ==
                clickBefore_.end()) {
                AnswerChooser(chooser, ChooserAnswer{});
            }
        }
    }
    // LeaveMail runs after CloseInspector and skips the revert while a click is still under way,
    // leaving the mail as the click wrote it.
    CloseInspector();
    LeaveMail();
    event->accept();
}

InspectorWindow::Fields InspectorWindow::Typed() const {
    return {Text(cboFrom_->currentText()),
            Text(txtTo_->text()),
            Text(txtCc_->text()),
            Text(txtBcc_->text()),
            txtSubject_->text().toStdString(),
            txtBody_->toPlainText().toStdString()};
}

void InspectorWindow::LeaveMail() {
    // A click under way still works on the mail.
    const auto& left = written_ ? written_ : saved_;
    if (readOnly_ || clicking_ > 0 || !left) {
        return;
    }
    try {
        if (isNew_) {
            profile_->DeleteItemIfUnchanged(*left);
        } else if (written_ && saved_) {
            // Puts back subject, body, sending account and recipients from saved_; billing and
            // properties are not passed.
            profile_->SaveDraftIfUnchanged(*written_, {saved_->row.subject, saved_->row.body,
                                                       saved_->row.sendUsing, saved_->recipients});
        }
    } catch (const std::exception& e) {
        ostrevane::Deliver(ostrevane::Report{e.what(), 1, "Ostrevane.Inspector"});
    }
    // Both are cleared, so a second call does nothing.
    written_.reset();
    saved_.reset();
}

void InspectorWindow::CloseInspector() {
    if (closed_) {
        return;
    }
    closed_ = true;
    // The subscription goes first, so inspector_->Close cannot queue another close of this window.
    onClose_.reset();
    inspector_->Close();
    modules_.InspectorClose(inspector_);
}

}  // namespace host
