/*
 * Exercises the mail client's object model against a demo profile built by
 * testkit::ProfileBuilder. Each test starts from a fresh application and MAPI namespace made in
 * SetUp, reaches folders through a PickFolder hook or default-folder numbers, and composes mail
 * through CreateItem. The tests cover the folder tree, ID lookups, sending, name resolution,
 * saving inside one change, item types, live collections, new folders, windows and date text.
 * Because every object reads the profile at each call, items that kit.Add writes after a
 * collection was taken are expected to show up in it.
 */
#include "platform/outlook/outlook.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/outlook/date_text.h"
#include "platform/testkit/profile_kit.h"
#include "platform/testkit/testkit.h"

namespace {

using ::testing::HasSubstr;

class OutlookTest : public testkit::HomeTest {
  protected:
    // Holds the profile's contents; kit.Add writes items into it directly, outside the object
    // model.
    testkit::ProfileBuilder kit;
    outlook::ApplicationPtr app;
    outlook::NameSpacePtr ns;

    void SetUp() override {
        // The demo profile supplies what the tests rely on: three stores with Personal Folders
        // first, a Team Desk mailbox, public folders and address-book names such as Project Lead.
        kit.Demo();
        app = outlook::CreateApplication(kit.Profile(), "11.0.8217");
        ns = app->GetNamespace("MAPI");
    }

    outlook::FolderPtr At(const std::string& path) {
        outlook::FolderPtr f;
        // Swaps in a hook that answers PickFolder with the folder at `path`, then puts the
        // previous hook back so later calls behave as before.
        auto previous = outlook::InstallPickFolderHook(testkit::PickFolderAt(path));
        f = ns->PickFolder();
        outlook::InstallPickFolderHook(previous);
        return f;
    }

    outlook::ItemPtr Compose(const std::string& to, const std::string& subject) {
        // The new mail is saved in Drafts at once, so a composed item has a Parent even before it
        // is sent.
        auto item = app->CreateItem(outlook::olMailItem);
        // Names are resolved as they are set, so Recipients and Resolved reflect them before any
        // Send.
        item->SetTo(to);
        item->SetSubject(subject);
        return item;
    }
};

// Top folders are the stores, so Count is 3 here and positions 0 and 4 fall outside 1 to 3 and
// raise.
TEST_F(OutlookTest, TreeParentsClassesAndPaths) {
    EXPECT_EQ(app->Class(), 0);
    EXPECT_EQ(ns->Class(), 1);
    EXPECT_EQ(ns->TypeName(), "NameSpace");
    auto stores = ns->Folders();
    ASSERT_EQ(stores->Count(), 3);
    auto personal = stores->Item(1);
    EXPECT_EQ(personal->Name(), "Personal Folders");
    EXPECT_EQ(personal->Parent()->Class(), outlook::olNamespace);
    EXPECT_EQ(personal->FolderPath(), "\\\\Personal Folders");

    // "clients" finds the folder named "Clients" because name lookup ignores case, while
    // FolderPath keeps the stored spelling.
    auto acme = personal->Folders()->Item("clients")->Folders()->Item("Acme");
    EXPECT_EQ(acme->Class(), 2);
    EXPECT_EQ(acme->TypeName(), "MAPIFolder");
    EXPECT_EQ(acme->FolderPath(), "\\\\Personal Folders\\Clients\\Acme");
    // Parent is typed as a plain Object, so a cast is needed to read the folder's Name.
    auto parent = std::dynamic_pointer_cast<outlook::MAPIFolder>(acme->Parent());
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->Name(), "Clients");
    EXPECT_EQ(acme->StoreID(), personal->StoreID());
    EXPECT_NE(acme->StoreID(), stores->Item(2)->StoreID());
    EXPECT_THROW(stores->Item(4), platform::Error);
    EXPECT_THROW(stores->Item(0), platform::Error);
    EXPECT_THROW(app->GetNamespace("Other"), platform::Error);
}

TEST_F(OutlookTest, DefaultFolders) {
    struct Case {
        int number;
        std::string path;
        int itemType;
    };
    // The third column follows OlItemType, for example Calendar gives 1 (appointments) and the
    // public-folder root gives 6 (posts).
    const Case cases[] = {
        {3, "\\\\Personal Folders\\Deleted Items", 0},
        {5, "\\\\Personal Folders\\Sent Items", 0},
        {6, "\\\\Personal Folders\\Inbox", 0},
        {9, "\\\\Personal Folders\\Calendar", 1},
        {10, "\\\\Personal Folders\\Contacts", 2},
        {13, "\\\\Personal Folders\\Tasks", 3},
        {16, "\\\\Personal Folders\\Drafts", 0},
        {18, "\\\\Public Folders\\All Public Folders", 6},
        {23, "\\\\Personal Folders\\Junk E-mail", 0},
    };
    for (const auto& c : cases) {
        auto f = ns->GetDefaultFolder(c.number);
        EXPECT_EQ(f->FolderPath(), c.path) << c.number;
        EXPECT_EQ(f->DefaultItemType(), c.itemType) << c.number;
    }
    // 99 is not an OlDefaultFolders number, so the lookup raises.
    EXPECT_THROW(ns->GetDefaultFolder(99), platform::Error);
}

TEST_F(OutlookTest, LookupsByOneIdAndByTwo) {
    auto inbox = ns->GetDefaultFolder(6);
    EXPECT_EQ(ns->GetFolderFromID(inbox->EntryID())->FolderPath(), inbox->FolderPath());
    auto teamSent = At("\\\\Mailbox - Team Desk\\Sent Items");
    // The Team Desk mailbox is a separate store, so its EntryID alone is searched only in the
    // default store and not found; adding its StoreID finds it.
    EXPECT_THROW(ns->GetFolderFromID(teamSent->EntryID()), platform::Error);
    EXPECT_EQ(ns->GetFolderFromID(teamSent->EntryID(), teamSent->StoreID())->FolderPath(),
              "\\\\Mailbox - Team Desk\\Sent Items");
    EXPECT_THROW(ns->GetFolderFromID("00AB"), platform::Error);

    kit.Add("\\\\Mailbox - Team Desk\\Inbox", {.subject = "shared"});
    auto item = At("\\\\Mailbox - Team Desk\\Inbox")->Items()->Item(1);
    EXPECT_THROW(ns->GetItemFromID(item->EntryID()), platform::Error);
    // teamSent's StoreID works for the Inbox item because both folders are in the same mailbox
    // store.
    EXPECT_EQ(ns->GetItemFromID(item->EntryID(), teamSent->StoreID())->Subject(), "shared");
}

TEST_F(OutlookTest, SendSavesInSentItemsOrTheNamedFolder) {
    auto sent = ns->GetDefaultFolder(5);
    auto acme = At("\\\\Personal Folders\\Clients\\Acme");
    std::vector<std::string> heard;
    // s1 and s2 must stay alive for the whole test; dropping either would stop its handler.
    auto s1 = sent->OnItemAdd([&](outlook::ItemPtr i) { heard.push_back("sent:" + i->Subject()); });
    auto s2 = acme->OnItemAdd([&](outlook::ItemPtr i) { heard.push_back("acme:" + i->Subject()); });

    auto plain = Compose("lead@example.com; stranger@else.example", "plain");
    EXPECT_FALSE(plain->Sent());
    EXPECT_EQ(plain->SentOn(), "1/1/4501");
    EXPECT_EQ(plain->SaveSentMessageFolder(), nullptr);
    EXPECT_EQ(plain->SaveSentMessageFolderText(), "");
    // Unsent, it waits in Drafts.
    EXPECT_EQ(plain->Parent()->FolderPath(), "\\\\Personal Folders\\Drafts");
    // The known address shows as its address-book name, while the unknown but well-formed address
    // stays as typed.
    EXPECT_EQ(plain->To(), "Project Lead; stranger@else.example");
    plain->Send();
    EXPECT_TRUE(plain->Sent());
    EXPECT_NE(plain->SentOn(), "1/1/4501");
    EXPECT_EQ(plain->Parent()->FolderPath(), sent->FolderPath());
    EXPECT_EQ(plain->SenderName(), "Demo User");
    EXPECT_EQ(plain->SenderEmailAddress(), "/o=Example/ou=Site/cn=Recipients/cn=user");
    // A second Send of an item already sent raises.
    EXPECT_THROW(plain->Send(), platform::Error);

    auto filed = Compose("contact@acme.example", "filed");
    filed->SetSaveSentMessageFolder(acme);
    EXPECT_EQ(filed->SaveSentMessageFolderText(), "Acme");
    filed->Send();
    EXPECT_EQ(filed->Parent()->FolderPath(), acme->FolderPath());
    // Each send reaches only the OnItemAdd of the folder it was saved in, in send order.
    EXPECT_EQ(heard, (std::vector<std::string>{"sent:plain", "acme:filed"}));

    // Sent from the shared mailbox, the mail still lands in the default
    // store's Sent Items, with the mailbox as its sender.
    auto shared = Compose("lead@example.com", "shared");
    // Only an SMTP address of a mailbox in the profile is accepted; an unknown one raises on the
    // setter.
    shared->SetSendUsingAccount("team@example.com");
    shared->Send();
    EXPECT_EQ(shared->Parent()->FolderPath(), sent->FolderPath());
    EXPECT_EQ(shared->SenderName(), "Team Desk");
    EXPECT_THROW(shared->SetSendUsingAccount("nobody@example.com"), platform::Error);

    // A send that fails leaves the mail in Drafts.
    auto none = app->CreateItem(outlook::olMailItem);
    // With no recipients the send fails and the item stays unsent in Drafts.
    EXPECT_THROW(none->Send(), platform::Error);
    EXPECT_FALSE(none->Sent());
    EXPECT_EQ(none->Parent()->FolderPath(), "\\\\Personal Folders\\Drafts");
}

// A name that is neither in the address book nor an e-mail address stops
// Send with the client's error, and the item's window stays open.
TEST_F(OutlookTest, SendRefusesNamesItCannotResolve) {
    // Resolved covers an address-book name, a known address and a well-formed unknown address; the
    // rest are names missing from the book or malformed addresses.
    const struct {
        const char* to;
        bool resolved;
    } cases[] = {
        {"Project Lead", true},
        {"lead@example.com", true},
        {"stranger@else.example", true},
        {"bob", false},
        {"Bob Smith", false},
        {"a@b@c.example", false},
        {"@else.example", false},
        {"/o=Other/cn=Recipients/cn=x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        // The known lead comes first, so recipient 2 is always the case's name.
        auto item = Compose(std::string("lead@example.com; ") + c.to, "names");
        EXPECT_EQ(item->Recipients()->Item(2)->Resolved(), c.resolved);
        auto inspector = item->Display();
        int closed = 0;
        // onClose keeps the handler alive; a successful send closes the inspector exactly once.
        auto onClose = inspector->OnClose([&] { ++closed; });
        if (c.resolved) {
            EXPECT_NO_THROW(outlook::CheckNames(*item));
            item->Send();
            EXPECT_EQ(closed, 1);
            continue;
        }
        try {
            item->Send();
            ADD_FAILURE() << "sent";
        } catch (const platform::Error& e) {
            // The client's error quotes the name it could not resolve.
            EXPECT_THAT(e.what(), HasSubstr(std::string("'") + c.to + "' is not recognised"));
        }
        EXPECT_FALSE(item->Sent());
        EXPECT_EQ(closed, 0);
        EXPECT_EQ(app->ActiveInspector(), inspector);
        EXPECT_THROW(outlook::CheckNames(*item), platform::Error);
        // Closes the window left open so the next iteration starts with no stale active inspector.
        inspector->Close();
    }
}

// A send inside a change closes the mail's window only once the change is
// saved; a change that is undone leaves the mail unsent in Drafts, its
// window open and unclosed.
TEST_F(OutlookTest, ASendInAChangeClosesTheWindowWhenTheChangeIsSaved) {
    // Runs the same send once with the change saved and once with it undone.
    for (bool undone : {false, true}) {
        SCOPED_TRACE(undone ? "undone" : "saved");
        auto item = Compose("lead@example.com", "in a change");
        auto inspector = item->Display();
        int closed = 0;
        auto onClose = inspector->OnClose([&] { ++closed; });
        try {
            outlook::AsOneChange(*app, [&] {
                item->SetBillingInformation("billed");
                item->Send();
                // Inside the change nothing is saved yet, so the window is still open right after
                // Send.
                EXPECT_EQ(closed, 0);
                if (undone) {
                    // Raising undoes the billing text and the send together.
                    throw platform::Error("stop");
                }
            });
        } catch (const platform::Error&) {
        }
        EXPECT_EQ(item->Sent(), !undone);
        EXPECT_EQ(item->BillingInformation(), undone ? "" : "billed");
        EXPECT_EQ(closed, undone ? 0 : 1);
        // After a saved change the only inspector has closed, so none is active.
        EXPECT_EQ(app->ActiveInspector(), undone ? inspector : nullptr);
        if (undone) {
            EXPECT_EQ(item->Parent()->FolderPath(), "\\\\Personal Folders\\Drafts");
            inspector->Close();
            EXPECT_EQ(closed, 1);
        }
    }
}

TEST_F(OutlookTest, ItemTypesAndTheMembersTheyLack) {
    struct Case {
        int itemClass;
        std::string typeName;
        bool hasSent, hasTo;
    };
    const Case cases[] = {
        {43, "MailItem", true, true},      {53, "MeetingItem", true, true},
        {46, "ReportItem", true, false},   {45, "PostItem", true, false},
        {40, "ContactItem", false, false}, {26, "AppointmentItem", false, false},
        {48, "TaskItem", false, false},
    };
    for (const auto& c : cases) {
        // Items arrive in case order, so Items()->Item(i + 1) below matches cases[i].
        kit.Add("\\\\Personal Folders\\Inbox", {.subject = c.typeName, .itemClass = c.itemClass});
    }
    auto items = ns->GetDefaultFolder(6)->Items();
    ASSERT_EQ(items->Count(), 7);
    for (int i = 0; i < 7; ++i) {
        const auto& c = cases[i];
        auto item = items->Item(i + 1);
        EXPECT_EQ(item->Class(), c.itemClass);
        EXPECT_EQ(item->TypeName(), c.typeName);
        EXPECT_EQ(item->Subject(), c.typeName);
        EXPECT_FALSE(item->MessageClass().empty());
        // Sent and To belong only to some types; the others raise as a late-bound call would.
        if (c.hasSent) {
            EXPECT_TRUE(item->Sent()) << c.typeName;
        } else {
            EXPECT_THROW(item->Sent(), platform::Error) << c.typeName;
        }
        if (c.hasTo) {
            EXPECT_NO_THROW(item->To()) << c.typeName;
            EXPECT_NO_THROW(item->SaveSentMessageFolderText()) << c.typeName;
        } else {
            EXPECT_THROW(item->To(), platform::Error) << c.typeName;
            EXPECT_THROW(item->SaveSentMessageFolderText(), platform::Error) << c.typeName;
        }
    }
    // Position 8 is one past Count, which is 7.
    EXPECT_THROW(items->Item(8), platform::Error);
}

TEST_F(OutlookTest, ItemsAreLiveAndPropertiesNamed) {
    auto inbox = ns->GetDefaultFolder(6);
    // The collection is taken while empty and still sees the item added afterwards.
    auto items = inbox->Items();
    EXPECT_EQ(items->Count(), 0);
    kit.Add("\\\\Personal Folders\\Inbox",
            {.subject = "one", .to = "team@example.com", .properties = {{"NTLoginName", "jdoe"}}});
    ASSERT_EQ(items->Count(), 1);
    auto item = items->Item(1);
    // Property names match ignoring case, and a missing name gives nothing rather than raising.
    EXPECT_EQ(item->ItemProperties()->Item("ntloginname")->Value(), "jdoe");
    EXPECT_EQ(item->ItemProperties()->Item("Missing"), nullptr);
    auto r = item->Recipients()->Item(1);
    EXPECT_EQ(r->Name(), "Team Desk");
    EXPECT_EQ(r->Type(), outlook::olTo);
    EXPECT_EQ(r->AddressEntry()->Type(), "EX");
    item->SetBillingInformation("x:1:2");
    // A fresh Item(1) reads the written value back from the profile.
    EXPECT_EQ(items->Item(1)->BillingInformation(), "x:1:2");
}

TEST_F(OutlookTest, NewFolderTakesTheParentsItemType) {
    auto contacts = ns->GetDefaultFolder(10);
    // No item type is given, so the folder takes Contacts' type, 2.
    auto added = contacts->Folders()->Add("Suppliers");
    EXPECT_EQ(added->DefaultItemType(), 2);
    EXPECT_EQ(added->FolderPath(), "\\\\Personal Folders\\Contacts\\Suppliers");
    // A name differing only in case counts as taken.
    EXPECT_THROW(contacts->Folders()->Add("suppliers"), platform::Error);
    // Adding a folder at the level of the stores raises.
    EXPECT_THROW(ns->Folders()->Add("Store"), platform::Error);
}

TEST_F(OutlookTest, InspectorsExplorersAndPickFolder) {
    EXPECT_EQ(app->ActiveInspector(), nullptr);
    auto explorer = app->OpenExplorer(ns->GetDefaultFolder(6));
    EXPECT_EQ(app->ActiveExplorer(), explorer);
    EXPECT_EQ(explorer->CurrentFolder()->Name(), "Inbox");
    auto item = Compose("lead@example.com", "x");
    auto inspector = item->Display();
    // The inspector shown last is the active one until another is shown or one is activated.
    EXPECT_EQ(app->ActiveInspector(), inspector);
    EXPECT_EQ(app->ActiveInspector()->CurrentItem()->Subject(), "x");
    auto other = Compose("lead@example.com", "y")->Display();
    EXPECT_EQ(app->ActiveInspector(), other);
    inspector->Activate();
    EXPECT_EQ(app->ActiveInspector(), inspector);

    // Close handlers run once, when the item has gone; a dropped
    // subscription runs nothing.
    int closed = 0, dropped = 0;
    auto onClose = inspector->OnClose([&] { ++closed; });
    // The subscription is discarded at once, so this handler never runs.
    inspector->OnClose([&] { ++dropped; });
    // Sending the item closes its inspector, and the active one falls back to `other`.
    item->Send();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(app->ActiveInspector(), other);
    inspector->Close();
    EXPECT_EQ(closed, 1);
    auto onOther = other->OnClose([&] { ++closed; });
    // A second Close of the same inspector runs no handler again, so the count rises by one only.
    other->Close();
    other->Close();
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(app->ActiveInspector(), nullptr);

    explorer->SetCurrentFolder(ns->GetDefaultFolder(5));
    EXPECT_EQ(explorer->CurrentFolder()->Name(), "Sent Items");
    explorer->Close();
    EXPECT_EQ(app->ActiveExplorer(), nullptr);

    // With no hook PickFolder raises; the previous hook is kept to be restored below.
    auto previous = outlook::InstallPickFolderHook(nullptr);
    EXPECT_THROW(ns->PickFolder(), platform::Error);
    // An empty path makes the hook answer as Cancel does.
    outlook::InstallPickFolderHook(testkit::PickFolderAt(""));
    EXPECT_EQ(ns->PickFolder(), nullptr);
    outlook::InstallPickFolderHook(previous);
    // Replaces the version given to CreateApplication.
    app->SetVersion("9.0.0.3821");
    EXPECT_EQ(app->Version(), "9.0.0.3821");
}

TEST(DateText, AsTheLanguageShowsIt) {
    // The hour 14 becomes 2 PM, and the month and day lose their leading zeros.
    EXPECT_EQ(outlook::DateText("2026-03-15T14:05:07"), "3/15/2026 2:05:07 PM");
    // Hour 00 is shown as 12 AM.
    EXPECT_EQ(outlook::DateText("2026-01-02T00:00:09"), "1/2/2026 12:00:09 AM");
    // Empty text gives the date shown for an unsent item.
    EXPECT_EQ(outlook::DateText(""), "1/1/4501");
}

}  // namespace
