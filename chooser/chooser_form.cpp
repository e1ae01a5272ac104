/*
 * Builds the part every chooser form shares. The constructor makes the To and Subject labels and
 * boxes and the folder tree. Derived forms place the four mail controls with MailHeader and fill
 * them with ShowMailTexts before a show. Plain Enter goes to the focused button, or else to the
 * button the derived form names in EnterButton. The destructor unhooks the tree and deletes the
 * new-folder dialog while the form still exists.
 */
#include "chooser/chooser_form.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/rdo_lookup.h"
#include "platform/outlook/outlook.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/owner_window.h"

namespace plovanex::chooser {

namespace widgets = platform::widgets;
using widgets::MakeControl;

ChooserForm::ChooserForm(const char* formName) : QWidget(nullptr, Qt::Dialog) {
    widgets::NameForm(this, formName, kChooserCaption);
    lblTo = MakeControl<QLabel>(this, "lblTo", "To:");
    txtEmailTo = MakeControl<QLineEdit>(this, "txtEmailTo");
    lblSubject = MakeControl<QLabel>(this, "lblSubject", "Subject:");
    txtSubject = MakeControl<QLineEdit>(this, "txtSubject");
    TreeView1 = MakeControl<widgets::TreeView>(this, "TreeView1");
}

ChooserForm::~ChooserForm() {
    // The tree's handlers and image list belong to this form: they go
    // before the controls do.
    TreeView1->events = {};
    TreeView1->SetImageList(nullptr);
    // Deleted here, not later, so that it never outlives the add-in's
    // library; inside its own dialog run, that run ends as a Cancel.
    delete newFolderForm_.data();
}

// The QPointer turns null when the dialog is deleted from anywhere, so a deleted dialog is made
// again here rather than used after it is gone.
frmNewOutlookFolder& ChooserForm::NewFolderForm() {
    if (!newFolderForm_) {
        newFolderForm_ = new frmNewOutlookFolder(this);
    }
    return *newFolderForm_;
}

void ChooserForm::SetApplication(const outlook::ApplicationPtr& application) {
    olAppVersion = OutlookVersionText(Need(application).Version());
    // The old namespace is dropped before the new one is fetched, so the two are never held
    // together.
    olNameSpace.reset();
    olNameSpace = application->GetNamespace("MAPI");
}

void ChooserForm::SetSingleFolderOnly(bool value) {
    SingleFolderOnly_ = value;
    ApplySingleFolderOnly(*TreeView1, *this, value);
}

QGridLayout* ChooserForm::MailHeader() {
    auto* header = new QGridLayout;
    header->addWidget(lblTo, 0, 0);
    header->addWidget(txtEmailTo, 0, 1);
    header->addWidget(lblSubject, 1, 0);
    header->addWidget(txtSubject, 1, 1);
    return header;
}

void ChooserForm::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The modifier test ignores KeypadModifier, so keypad Enter counts as plain Enter;
    // Shift+Enter, Ctrl+Enter and every other key keep the widget's usual handling.
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The default button takes Enter itself; any other comes here.
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (!button) {
        button = EnterButton();
    }
    // A hidden or disabled button is never clicked; Enter then falls back to the base handling.
    if (!button || !button->isVisible() || !button->isEnabled()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The event is accepted so that it does not also travel to the parent window.
    event->accept();
    button->click();
}

void ChooserForm::ShowInFront() {
    platform::widgets::ShowInFront(this, platform::widgets::OwnerWindow());
}

void ChooserForm::ShowMailTexts() {
    txtEmailTo->setText(QString::fromStdString(emailTo_));
    txtEmailTo->setToolTip(QString::fromStdString(emailTo_));
    txtSubject->setText(QString::fromStdString(emailSubject_));
    txtSubject->setToolTip(QString::fromStdString(emailSubject_));
}

}  // namespace plovanex::chooser
