/*
 * Edits a rule that ties contacts to mail folders, on a RuleEditor base that also supplies the
 * folder list, its chooser button and the OK button. The contact box holds names split by
 * semicolons, and its "Tag" property holds the picked addresses in the same order. Choosing
 * contacts from the address book and pressing OK both turn the box into numbered name and tag
 * settings under Key_ and store their count. After a pick sets m_chooseContactClicked, OK leaves
 * those stored contacts as the pick wrote them instead of reading the box again.
 */
#include "options/associate_contact_form.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "common/log_source.h"
#include "common/settings_keys.h"
#include "core/globals.h"
#include "options/form_support.h"
#include "options/prop_library.h"
#include "options/rules/rule_store.h"
#include "platform/mirelink/mirelink.h"
#include "platform/outlook/outlook.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/message_box.h"

namespace plovanex {

namespace keys = common::keys;
using platform::widgets::MakeControl;

namespace {

// The title a message box of this form shows: it gives none of its own, so
// the library's title stands.
constexpr char kLibraryTitle[] = "PlovanexProp";
// Every log line that cmdOk_Click writes carries this source.
constexpr common::LogSource kLogSource("cmdOK");

// Names a dynamic Qt property on ContactName that holds the picked addresses, joined by "; ".
const char* kTag = "Tag";

std::string TagOf(const QLineEdit& box) {
    return box.property(kTag).toString().toStdString();
}

// The match is exact and case-sensitive, unlike the SMTP test in HoldsRecipient.
bool HoldsTag(const std::vector<StoredContact>& contacts, const std::string& tag) {
    return std::any_of(contacts.begin(), contacts.end(),
                       [&](const auto& contact) { return contact.tag == tag; });
}

// Adds the contact unless one of the same tag is there already.
bool AddOnce(std::vector<StoredContact>& contacts, StoredContact contact) {
    if (HoldsTag(contacts, contact.tag)) {
        return false;
    }
    contacts.push_back(std::move(contact));
    return true;
}

// Whether one of the contacts is the picked recipient: it holds the
// recipient's address, or its SMTP address in any case.
bool HoldsRecipient(const std::vector<StoredContact>& contacts,
                    mirelink::SafeRecipient& recipient) {
    const std::string address = recipient.Address();
    const auto entry = recipient.AddressEntry();
    // With no address entry, smtp stays empty and only an exact address match counts; the empty
    // check keeps a contact with an empty tag from matching.
    const std::string smtp = entry ? entry->SMTPAddress() : std::string();
    return std::any_of(contacts.begin(), contacts.end(), [&](const auto& contact) {
        return contact.tag == address || (!smtp.empty() && SameTextIgnoringCase(contact.tag, smtp));
    });
}

// The names of the box's text without the blanks around them, each with its
// tag: a name the rule holds keeps the tag stored with it, each stored
// contact serving one name; a new name is its own tag. A name again with no
// stored contact left for it, or a tag again, is left out.
std::vector<StoredContact> ContactsOfBox(const std::string& text,
                                         std::vector<StoredContact> stored) {
    std::vector<StoredContact> contacts;
    for (const auto& entry : SplitAtSemicolons(text)) {
        std::string name = Trim(entry);
        if (name.empty()) {
            continue;
        }
        // stored is a copy, so erasing a match here only stops a second equal name from reusing
        // it. For example, " Ann ;Bob;Ann" with stored {Ann, a@x} gives {Ann, a@x}, {Bob, Bob},
        // and the second Ann is dropped.
        const auto held = std::find_if(stored.begin(), stored.end(), [&](const auto& contact) {
            return Trim(contact.name) == name;
        });
        std::string tag = name;
        if (held != stored.end()) {
            tag = held->tag;
            stored.erase(held);
        } else if (std::any_of(contacts.begin(), contacts.end(),
                               [&](const auto& contact) { return contact.name == name; })) {
            continue;
        }
        // AddOnce also drops a new name whose tag equals a tag that was already taken.
        AddOnce(contacts, {std::move(name), std::move(tag)});
    }
    return contacts;
}

}  // namespace

AssociateContactForm::AssociateContactForm(QWidget* parent)
    : RuleEditor(parent, keys::AssocStem,
                 {keys::AssocFolderCount, keys::AssocFolderName, keys::AssocFolderEntryId,
                  keys::AssocFolderStoreId},
                 "Choose the folder for mail sent to this contact.") {
    platform::widgets::NameForm(this, "AssociateContactForm", "Associate Contact");
    Frame1 = MakeControl<QGroupBox>(this, "Frame1", "Associate Contact");
    ContactName = MakeControl<QLineEdit>(Frame1, "ContactName");
    // Starts the tag empty, so TagOf returns an empty string until a pick sets it.
    ContactName->setProperty(kTag, QString());
    ContactButton = MakeControl<QPushButton>(Frame1, "ContactButton", "Choose Contacts");
    ContactButton->setAutoDefault(false);
    ContactLabel = MakeControl<QLabel>(Frame1, "ContactLabel", "Contact:");
    FolderLabel1 = MakeControl<QLabel>(Frame1, "FolderLabel1", "Folder:");
    TakeIntoFrame(Frame1);

    auto* grid = new QGridLayout(Frame1);
    grid->addWidget(ContactLabel, 0, 0);
    grid->addWidget(ContactName, 0, 1);
    grid->addWidget(ContactButton, 0, 2);
    // The second row puts the base's folder list and its chooser beside the folder label.
    grid->addWidget(FolderLabel1, 1, 0, Qt::AlignTop);
    grid->addWidget(lstFolderNames, 1, 1);
    grid->addWidget(ChooseFolderButton, 1, 2, Qt::AlignTop);
    LayOut(Frame1, 190);

    // Both handlers run inside Guarded under their handler names.
    connect(ContactButton, &QPushButton::clicked, this,
            [this] { Guarded("ContactButton_Click", [this] { ContactButton_Click(); }); });
    connect(cmdOK, &QPushButton::clicked, this,
            [this] { Guarded("cmdOk_Click", [this] { cmdOk_Click(); }); });
}

bool AssociateContactForm::ShowMe(std::int16_t& row, std::string& ViewType, std::string& Key,
                                  std::string& Folders, std::string& Contacts) {
    return Show(row, ViewType, Key, Folders, Contacts);
}

void AssociateContactForm::PutList(const std::string& list) {
    // Only the text changes; the Tag property keeps whatever it held.
    ContactName->setText(QString::fromStdString(list));
}

void AssociateContactForm::SaveContactCount(std::int32_t count) {
    SaveSetting(Key_ + keys::AssocContactCount, std::to_string(count));
    // cmdOk_Click calls this before it writes the numbered entries, while ContactButton_Click
    // calls it after.
    DeleteContactsBeyond(Key_, count);
}

void AssociateContactForm::ContactButton_Click() {
    // Set before the dialog opens, so it stays set even when the dialog returns nothing.
    m_chooseContactClicked = true;
    // Read before the picks take the first indices.
    const auto typed = ContactsOfBox(ContactName->text().toStdString(), StoredContacts(Key_));
    auto utils = mirelink::CreateMAPIUtils();
    // Without a host or an Outlook application, the address book opens with no MAPI object set on
    // utils.
    if (Prop().host) {
        if (auto application = Prop().host->OutlookApplication()) {
            utils->SetMAPIOBJECT(application->GetNamespace("MAPI")->MAPIOBJECT());
        }
    }
    mirelink::AddressBookRequest request;
    request.title = "Select addresses to associate";
    request.recipLists = 1;
    request.toLabel = "Add";
    auto picked = utils->AddressBook(request);
    // A null result leaves the box, its tag and the stored contacts unchanged.
    if (!picked) {
        return;
    }
    list_.clear();
    std::string shown;
    std::string addresses;
    const int picks = picked->Count();
    // Picks are appended to the box's current text and tag. With no picks, shown stays empty, so
    // list_ is cleared while the box is left as it was.
    if (picks > 0) {
        shown = ContactName->text().toStdString();
        addresses = TagOf(*ContactName);
    }
    // The picks first, each address once; one the box holds already stays as
    // it is stored there.
    std::vector<StoredContact> contacts;
    for (int i = 1; i <= picks; ++i) {
        auto recipient = picked->Item(i);
        const std::string address = recipient->Address();
        std::string name = recipient->Name();
        // A recipient with no name is shown and stored under its address.
        if (name.empty()) {
            name = address;
        }
        // Skips a pick whose contact the box already holds, and skips an address that comes twice
        // among the picks.
        if (HoldsRecipient(typed, *recipient) || !AddOnce(contacts, {name, address})) {
            continue;
        }
        if (!shown.empty()) {
            shown += "; ";
            addresses += "; ";
        }
        shown += name;
        addresses += address;
    }
    list_ = shown;
    if (picks > 0) {
        ContactName->setText(QString::fromStdString(shown));
        ContactName->setProperty(kTag, QString::fromStdString(addresses));
    }
    // Typed contacts follow the picks. For example, typed {Ann, a@x} with picks Bob (b@x) and Ann
    // (a@x) stores Name1=Bob and Name2=Ann, a count of 2, and shows "Ann; Bob".
    for (const auto& contact : typed) {
        AddOnce(contacts, contact);
    }
    // Setting indices start at 1, so contacts[c] is stored at index c + 1.
    for (std::size_t c = 0; c < contacts.size(); ++c) {
        const std::string index = std::to_string(c + 1);
        SaveSetting(Key_ + keys::AssocContactName + index, contacts[c].name);
        SaveSetting(Key_ + keys::AssocContactTag + index, contacts[c].tag);
    }
    SaveContactCount(static_cast<std::int32_t>(contacts.size()));
}

void AssociateContactForm::cmdOk_Click() {
    using platform::widgets::MsgBox;
    using platform::widgets::vbOKOnly;
    // Only adding needs a contact name and a folder; other view types skip both checks. Text made
    // only of blanks passes the name check.
    if (ViewType_ == "ADD") {
        if (ContactName->text().isEmpty()) {
            MsgBox("Please enter at least one name for a contact", vbOKOnly, kLibraryTitle, this);
            return;
        }
        if (lstFolderNames->count() == 0) {
            MsgBox("Please choose at least one folder.", vbOKOnly, kLibraryTitle, this);
            return;
        }
    }
    WriteLogLine(kLogSource, std::string("m_chooseContactClicked: ") +
                                 (m_chooseContactClicked ? "True" : "False"));
    // Reads the box only when no pick has happened since the form was made, because a pick has
    // already stored its merged list.
    if (!m_chooseContactClicked) {
        const std::string text = ContactName->text().toStdString();
        WriteLogLine(kLogSource, "ContactName.Text: " + text);
        // list_ keeps the raw text, blanks and repeated names included, while the stored contacts
        // are trimmed and deduplicated.
        list_ = text;
        const auto contacts = ContactsOfBox(text, StoredContacts(Key_));
        const auto count = static_cast<std::int32_t>(contacts.size());
        WriteLogLine(kLogSource, "UpperVal: " + std::to_string(count));
        SaveContactCount(count);
        for (std::int32_t i = 1; i <= count; ++i) {
            const auto& contact = contacts[static_cast<std::size_t>(i - 1)];
            SaveSetting(Key_ + keys::AssocContactName + std::to_string(i), contact.name);
            WriteLogLine(kLogSource, "Name: " + contact.name);
            SaveSetting(Key_ + keys::AssocContactTag + std::to_string(i), contact.tag);
            WriteLogLine(kLogSource, "Tag: " + contact.tag);
        }
    }
    // Confirm runs whether or not the contacts were rewritten here.
    Confirm();
}

AssociateContactForm& ContactEditor(QWidget* parent) {
    // Hands Prop().contactEditor and the parent to LibraryForm and returns the form it gives back.
    return LibraryForm(Prop().contactEditor, parent);
}

}  // namespace plovanex
