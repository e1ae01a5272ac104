#pragma once

#include <QMainWindow>
#include <QPointer>
#include <optional>
#include <string>
#include <vector>

#include "host/engine.h"
#include "platform/mailstore/profile.h"
#include "platform/outlook/outlook.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolBar;

namespace host {

// Where a mail window's mail comes from: a new mail, which a window closed
// untouched takes with it, or one stored before, which stays.
enum class MailOrigin { NewMail, Stored };

// The mail client's item window on a mail. On an unsent mail: From (the
// profile's accounts, the default one first), To, Cc, Bcc, Subject, Body and
// Send, with the buttons the modules gave it in a toolbar and their menu
// entries under their menu names; it opens with the focus in To. A sent or
// received mail is shown read-only, without Send or the modules' controls.
// It tells the modules when it opens, comes to the front and closes; it
// closes itself once its mail has been sent. Closed with boxes changed since
// it opened or last saved, it asks whether to save them to the mail; Cancel
// keeps it open. Closed without saving, it leaves the mail as it was then:
// what the window wrote to it meanwhile (for a click or a Send) is taken
// back, and a new mail's draft goes, unless anyone else wrote to the mail.
class InspectorWindow : public QMainWindow {
  public:
    InspectorWindow(ModuleHost& modules, outlook::ItemPtr item, QWidget* parent = nullptr,
                    MailOrigin origin = MailOrigin::NewMail);
    ~InspectorWindow() override;

    const outlook::InspectorPtr& Inspector() const { return inspector_; }
    const outlook::ItemPtr& Item() const { return item_; }

    struct Fields {
        std::string from{}, to{}, cc{}, bcc{}, subject{}, body{};

        bool operator==(const Fields&) const = default;
    };
    // Fills the window's boxes, as a person types them.
    void Fill(const Fields& fields);
    // Writes every box to the mail in one transaction, as Yes to the
    // question on closing does; closing without saving then goes back to
    // this. Gives what stopped it.
    std::optional<std::string> Save();
    // Writes the boxes to the mail and sends it. Gives the mail client's
    // error when it could not; the window then stays open with its text.
    std::optional<std::string> Send();
    // Writes the boxes to the mail and clicks the module's button of that
    // caption. Gives what stopped it: no such button, or a name that does
    // not resolve.
    std::optional<std::string> ClickButton(const std::string& caption);
    // The folder chooser that a click in this window opened and that is
    // still waiting, or nothing. Closing the window cancels it.
    QWidget* OpenQuestion() const;

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void AddModuleControls();
    // The modules' controls of the window; none on a read-only mail.
    std::vector<InspectorControl> Controls() const;
    // The one way the boxes reach the mail: all in one transaction, as they
    // are, the names unchecked.
    std::optional<std::string> WriteBoxes();
    // What keeps the mail as written from being sent: a sender the profile
    // lacks or a name that does not resolve.
    std::optional<std::string> Unsendable();
    // The From box; empty for the default account.
    std::string Sender() const;
    // On a close with the boxes changed: whether to go on, after saving
    // them or not as the person answered.
    bool AskToSave();
    std::optional<std::string> Click(const InspectorControl& control);
    void ShowError(const std::string& text);
    void UpdateTitle();
    void ShowReadOnly();
    // Tells the mail client and the modules once that the window closed.
    void CloseInspector();
    // The boxes as they stand.
    Fields Typed() const;
    // On a close without saving: the mail goes back to what it was when the
    // window opened or last saved, if nobody but the window wrote to it
    // since: a new mail (unsent, with no subject, body, billing, recipient
    // or property) is deleted, a saved draft gets its fields back.
    void LeaveMail();

    ModuleHost& modules_;
    outlook::ItemPtr item_;
    outlook::InspectorPtr inspector_;
    outlook::Subscription onClose_;
    mailstore::ProfilePtr profile_;
    std::optional<mailstore::Id> itemId_;
    bool readOnly_ = false;
    // The mail as it was when the window opened or last saved, the boxes as
    // they were then, and whether it was a new mail then.
    std::optional<mailstore::ItemSnapshot> saved_;
    Fields savedBoxes_;
    bool isNew_ = false;
    // The mail as the window's last write of the boxes since then left it.
    std::optional<mailstore::ItemSnapshot> written_;
    std::string defaultAccount_;
    bool closed_ = false;
    QPointer<QWidget> question_;
    // While a module's click runs: the choosers open before it, and whether
    // the window was to be deleted meanwhile.
    int clicking_ = 0;
    std::vector<QWidget*> clickBefore_;
    bool deleteAfterClick_ = false;

    QComboBox* cboFrom_;
    QLineEdit* txtTo_;
    QLineEdit* txtCc_;
    QLineEdit* txtBcc_;
    QLineEdit* txtSubject_;
    QPlainTextEdit* txtBody_;
    QPushButton* cmdSend_;
    QToolBar* toolbar_;
};

}  // namespace host
