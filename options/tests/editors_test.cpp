// The contact and keyword rule editors, as the grids open them: what they
// write to the store, when, and the new rule's key.

#include <QLineEdit>
#include <QListWidget>

#include "common/settings_keys.h"
#include "options/associate_contact_form.h"
#include "options/folder_path.h"
#include "options/keyword_form.h"
#include "options/tests/page_fixture.h"

namespace options_test {
namespace {

namespace keys = common::keys;

// What the grid hands an editor and reads back after it closes: whether it was confirmed, the rule
// key, the folder text and the list text. Open passes these fields into ShowMe and returns them as
// the editor left them.
struct Shown {
    bool confirmed = false;
    std::string key{};
    std::string folders{};
    std::string list{};
};

// Fixture for the contact and keyword editors. Every test starts with the options page already
// shown.
class EditorsTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        Show();
    }

    // Opens the editor as the grid does and lets `use` work it.
    template <class Editor>
    Shown Open(Editor& editor, const std::string& viewType, Shown given,
               std::function<void(QWidget&)> use) {
        // The handler is registered before ShowMe because ShowMe does not return while the form is
        // open. Each `use` in this file ends by pressing cmdOK or cmdCancel, or by calling
        // close(), so that ShowMe can return.
        WhenModal(std::move(use));
        // The row is fixed at 1. No test here depends on which grid row opened the editor.
        std::int16_t row = 1;
        std::string type = viewType;
        // The key, folders and list go in as the grid's texts and come back as the editor set
        // them. For example, ADD with an empty key comes back as "501", taken from the first
        // queued draw.
        given.confirmed = editor.ShowMe(row, type, given.key, given.folders, given.list);
        return given;
    }
    Shown Contact(const std::string& viewType, Shown given, std::function<void(QWidget&)> use) {
        // Each call builds a new editor object with no parent.
        return Open(plovanex::ContactEditor(nullptr), viewType, std::move(given), std::move(use));
    }
    Shown Keyword(const std::string& viewType, Shown given, std::function<void(QWidget&)> use) {
        // Same as Contact, but with a new keyword editor.
        return Open(plovanex::KeywordEditor(nullptr), viewType, std::move(given), std::move(use));
    }

    static QLineEdit* BoxOf(QWidget& editor, const char* name) {
        // Qt's findChild returns null when no line edit bears that object name, so Put needs a
        // name the form really has.
        return editor.findChild<QLineEdit*>(name);
    }
    static void Put(QWidget& editor, const char* box, const char* text) {
        BoxOf(editor, box)->setText(text);
    }
    // The names and tags stored under a rule, each "name=tag", up to index 10.
    std::vector<std::string> Contacts(const std::string& key) {
        std::vector<std::string> contacts;
        // The scan goes to index 10 whatever count is stored, so names or tags left beyond the
        // count still show up. Stored gives "<absent>" for a missing value. A leftover name with
        // no tag therefore reads like "4:Left over=<absent>".
        for (int i = 1; i <= 10; ++i) {
            const std::string name = Stored(key + "AssocContactName" + std::to_string(i));
            const std::string tag = Stored(key + "AssocContactTag" + std::to_string(i));
            if (name != "<absent>" || tag != "<absent>") {
                contacts.push_back(std::to_string(i) + ":" + name + "=" + tag);
            }
        }
        return contacts;
    }
    using Texts = std::vector<std::string>;
};

// The folder is written the moment it is picked, so a cancelled rule keeps
// it; the grid shows it only after the next rebuild.
TEST_F(EditorsTest, CancelledAddKeepsThePickedFolder) {
    // The folder picker yields Apollo. Each ADD consumes one queued draw for its new key: the
    // contact gets 501 and the keyword gets 502.
    ScopedPickFolder picker(kApollo);
    ScopedRuleKeyDraws draws({DrawFor(501), DrawFor(502)});
    auto contact = Contact("ADD", {}, [](QWidget& editor) {
        Press(editor, "ChooseFolderButton");
        Press(editor, "cmdCancel");
    });
    EXPECT_FALSE(contact.confirmed);
    // The ADD key is drawn when the editor opens, so a cancelled editor still reports it.
    EXPECT_EQ(contact.key, "501");
    EXPECT_EQ(Stored("501AssocFolderCount"), "1");
    EXPECT_EQ(Stored("501AssocFolderName1"), "Personal Folders\\Projects\\Apollo");
    EXPECT_EQ(Stored("501AssocFolderEntryId1"), IdsOf(kApollo).entryId);
    // No contact count is stored: names reach the store only at OK.
    EXPECT_EQ(Stored("501AssocContactCount"), "<absent>");

    auto keyword = Keyword("ADD", {}, [](QWidget& editor) {
        Put(editor, "KeywordNames", "typed but cancelled");
        Press(editor, "ChooseFolderButton");
        // Closing by the window frame counts as not confirmed. The typed keywords are not written,
        // but the picked folder already is.
        editor.close();
    });
    EXPECT_FALSE(keyword.confirmed);
    EXPECT_EQ(Stored("502KeywordFolderName1"), "Personal Folders\\Projects\\Apollo");
    EXPECT_EQ(Stored("502Keywords"), "<absent>");
}

TEST_F(EditorsTest, TypedNamesAreSavedAtOk) {
    ScopedPickFolder picker(kApollo);
    ScopedRuleKeyDraws draws({DrawFor(7)});
    auto shown = Contact("ADD", {}, [](QWidget& editor) {
        // The text splits on ';'. The empty piece is dropped and spaces are trimmed, which gives
        // three new names, each stored as its own tag.
        Put(editor, "ContactName", "Ann;;Bob; Cy");
        Press(editor, "ChooseFolderButton");
        Press(editor, "cmdOK");
    });
    EXPECT_TRUE(shown.confirmed);
    // The list returned to the grid is the box text as typed, not the cleaned names.
    EXPECT_EQ(shown.list, "Ann;;Bob; Cy");
    EXPECT_EQ(shown.folders, "Personal Folders\\Projects\\Apollo");
    EXPECT_EQ(Stored("7AssocContactCount"), "3");
    EXPECT_EQ(Contacts("7"), (Texts{"1:Ann=Ann", "2:Bob=Bob", "3:Cy=Cy"}));
    // The logged lines show the typed path: no address book pick was made, and "UpperVal: 3"
    // matches the three names saved.
    const auto texts = LogTexts();
    for (const char* line : {"m_chooseContactClicked: False", "ContactName.Text: Ann;;Bob; Cy",
                             "UpperVal: 3", "Name: Cy", "Tag: Cy"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << line;
    }
}

// Picks from the address book come first, the names typed before them after.
TEST_F(EditorsTest, AddressBookPicksBeforeTypedNames) {
    // The address book returns these two picks. The stored results show their display names and
    // addresses.
    ScopedAddressBook book(mirelink::PickAddresses({"lead@example.com", "team@example.com"}));
    std::string tag;
    auto shown = Contact(
        "EDIT", {.key = "8", .folders = "Somewhere", .list = "Zed"}, [&tag](QWidget& editor) {
            Press(editor, "ContactButton");
            // The Tag property is read while the form is open. It joins one address per name with
            // "; ". The empty first entry stands where the typed "Zed" is.
            tag = BoxOf(editor, "ContactName")->property("Tag").toString().toStdString();
            Press(editor, "cmdOK");
        });
    EXPECT_TRUE(shown.confirmed);
    // Picked display names are appended to the typed text with "; ".
    EXPECT_EQ(shown.list, "Zed; Project Lead; Team Desk");
    EXPECT_EQ(tag,
              "; /o=Example/ou=Site/cn=Recipients/cn=lead; "
              "/o=Example/ou=Site/cn=Recipients/cn=team");
    EXPECT_EQ(Stored("8AssocContactCount"), "3");
    // The store puts the picks first and the typed "Zed" last, though the list text has Zed first.
    EXPECT_EQ(Contacts("8"),
              (Texts{"1:Project Lead=/o=Example/ou=Site/cn=Recipients/cn=lead",
                     "2:Team Desk=/o=Example/ou=Site/cn=Recipients/cn=team", "3:Zed=Zed"}));
    const auto texts = LogTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "m_chooseContactClicked: True"), texts.end());
    // After a pick, no "UpperVal" line is logged.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "UpperVal: 3"), texts.end());
}

TEST_F(EditorsTest, PickWithoutDisplayNameIsStoredByItsAddress) {
    // An address book entry with an empty display name, so the pick has only its address.
    kit.Entry("", "SMTP", "anon@example.com", "anon@example.com");
    ScopedAddressBook book(mirelink::PickAddresses({"anon@example.com"}));
    auto shown = Contact("EDIT", {.key = "9"}, [](QWidget& editor) {
        Press(editor, "ContactButton");
        Press(editor, "cmdOK");
    });
    EXPECT_EQ(shown.list, "anon@example.com");
    EXPECT_EQ(Contacts("9"), (Texts{"1:anon@example.com=anon@example.com"}));
}

// A cancelled address book saves nothing, and OK then saves no typed names.
TEST_F(EditorsTest, CancelledAddressBookSavesNothing) {
    // An empty pick list stands for a cancelled address book.
    ScopedAddressBook book(mirelink::PickAddresses({}));
    auto shown = Contact("EDIT", {.key = "10", .list = "Ann"}, [](QWidget& editor) {
        Press(editor, "ContactButton");
        Press(editor, "cmdOK");
    });
    EXPECT_TRUE(shown.confirmed);
    // Even the "Ann" already in the box is not saved, and the count stays absent.
    EXPECT_TRUE(Contacts("10").empty());
    EXPECT_EQ(Stored("10AssocContactCount"), "<absent>");
}

// Saving fewer contacts than the rule had removes the names and tags beyond
// the new count, so a removed contact files no more mail.
TEST_F(EditorsTest, FewerContactsLeaveNoneBehind) {
    // `how` names the case for the trace. `use` works the form. `left` is every contact expected
    // under rule 12 afterwards.
    struct Case {
        const char* how;
        std::function<void(QWidget&)> use;
        Texts left;
    };
    ScopedAddressBook book(mirelink::PickAddresses({"lead@example.com"}));
    for (const auto& c : {
             Case{"typed",
                  [](QWidget& editor) {
                      Put(editor, "ContactName", "Ann;Bob");
                      Press(editor, "cmdOK");
                  },
                  {"1:Ann=Ann", "2:Bob=Bob"}},
             Case{"picked",
                  [](QWidget& editor) {
                      // The box is emptied first, so the pick is the only contact.
                      Put(editor, "ContactName", "");
                      Press(editor, "ContactButton");
                      Press(editor, "cmdOK");
                  },
                  {"1:Project Lead=/o=Example/ou=Site/cn=Recipients/cn=lead"}},
         }) {
        SCOPED_TRACE(c.how);
        // Rule 12 is reseeded for each case with three contacts plus a stray name at index 4. The
        // save must remove index 3 and index 4 alike.
        StoreContactRule(12, {"Ann", "Bob", "Cy"}, kApollo);
        Store({{"12AssocContactName4", "Left over"}});
        Contact("EDIT", {.key = "12", .list = "Ann;Bob;Cy"}, c.use);
        EXPECT_EQ(Stored("12AssocContactCount"), std::to_string(c.left.size()));
        EXPECT_EQ(Contacts("12"), c.left);
        // Saving the contacts leaves the rule's folder untouched.
        EXPECT_EQ(Stored("12AssocFolderCount"), "1");
    }
}

// OK keeps the stored tag of every name still in the box, however the
// grid's text spaced the names; a name new to the rule is its own tag. A
// contact is stored once: a name typed again, unless another stored contact
// bears it, is dropped, and so is a pick again or one the box holds already
// (by its address or its SMTP address).
TEST_F(EditorsTest, EditKeepsTheTagsOfTheNamesLeft) {
    // The addresses the two picks resolve to, as the stored tags show.
    const std::string lead = "/o=Example/ou=Site/cn=Recipients/cn=lead";
    const std::string team = "/o=Example/ou=Site/cn=Recipients/cn=team";
    // `stored` is written as rule 15's contacts before the edit. `box` is the grid's list text.
    // `picks` is what the address book returns. `list` and `saved` are what is expected back.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> stored;
        const char* box;
        std::vector<std::string> picks;
        const char* list;
        Texts saved;
    };
    const std::vector<std::pair<std::string, std::string>> picked = {{"Project Lead", lead},
                                                                     {"Team Desk", team}};
    const std::vector<std::pair<std::string, std::string>> twoAnns = {{"Ann", "ann@one.example"},
                                                                      {"Ann", "ann@two.example"}};
    const Case cases[] = {
        {"AsTheBoxJoinedThem",
         picked,
         "Project Lead; Team Desk",
         {},
         "Project Lead; Team Desk",
         {"1:Project Lead=" + lead, "2:Team Desk=" + team}},
        {"AsTheGridJoinsThem",
         picked,
         "Project Lead;Team Desk",
         {},
         "Project Lead;Team Desk",
         {"1:Project Lead=" + lead, "2:Team Desk=" + team}},
        {"OneRemovedOneTyped",
         picked,
         " Zed ;Team Desk",
         {},
         " Zed ;Team Desk",
         {"1:Zed=Zed", "2:Team Desk=" + team}},
        {"OneNameTwice",
         twoAnns,
         "Ann;Ann",
         {},
         "Ann;Ann",
         {"1:Ann=ann@one.example", "2:Ann=ann@two.example"}},
        {"StoredNameTypedAgain",
         {{"Ann", "ann@one.example"}},
         "Ann; Zed; Ann",
         {},
         "Ann; Zed; Ann",
         {"1:Ann=ann@one.example", "2:Zed=Zed"}},
        {"NewNameTypedTwice", {}, "Zed;Zed ", {}, "Zed;Zed ", {"1:Zed=Zed"}},
        {"ThenAPick",
         {{"Team Desk", team}, {"Zed", "zed@example.com"}},
         "Team Desk; Zed",
         {"lead@example.com"},
         "Team Desk; Zed; Project Lead",
         {"1:Project Lead=" + lead, "2:Team Desk=" + team, "3:Zed=zed@example.com"}},
        {"APickAlreadyInTheBox",
         {{"Project Lead", lead}, {"Zed", "zed@example.com"}},
         "Project Lead; Zed",
         {"team@example.com", "lead@example.com"},
         "Project Lead; Zed; Team Desk",
         {"1:Team Desk=" + team, "2:Project Lead=" + lead, "3:Zed=zed@example.com"}},
        {"APickStoredByItsSmtpAddress",
         {{"Project Lead", "Lead@Example.com"}},
         "Project Lead",
         {"lead@example.com"},
         "Project Lead",
         {"1:Project Lead=Lead@Example.com"}},
        {"OnePickTwice",
         {},
         "",
         {"lead@example.com", "lead@example.com"},
         "Project Lead",
         {"1:Project Lead=" + lead}},
    };
    // Only indices 1 to n are rewritten for each case. Any higher index left by an earlier case
    // disappears only because the save removes contacts beyond its new count.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::string>> values = {
            {"15AssocContactCount", std::to_string(c.stored.size())}};
        for (std::size_t i = 0; i < c.stored.size(); ++i) {
            const std::string index = std::to_string(i + 1);
            values.push_back({"15AssocContactName" + index, c.stored[i].first});
            values.push_back({"15AssocContactTag" + index, c.stored[i].second});
        }
        Store(values);
        ScopedAddressBook book(mirelink::PickAddresses(c.picks));
        auto shown = Contact("EDIT", {.key = "15", .list = c.box}, [&c](QWidget& editor) {
            // ContactButton is pressed only when the case has picks. The other cases exercise the
            // typed-names path alone.
            if (!c.picks.empty()) {
                Press(editor, "ContactButton");
            }
            Press(editor, "cmdOK");
        });
        EXPECT_TRUE(shown.confirmed);
        EXPECT_EQ(shown.list, c.list);
        EXPECT_EQ(Stored("15AssocContactCount"), std::to_string(c.saved.size()));
        EXPECT_EQ(Contacts("15"), c.saved);
    }
}

// In EDIT the folders come from the text the grid passed, and whatever the
// box holds is saved, even nothing.
TEST_F(EditorsTest, EditTakesTheGridsTextsAndSavesAnyContent) {
    // The stored folder is Apollo, but the editor lists the grid's "A;;B": two entries, with the
    // empty piece dropped.
    StoreContactRule(13, {"Ann"}, kApollo);
    auto contact =
        Contact("EDIT", {.key = "13", .folders = "A;;B", .list = "Ann"}, [](QWidget& editor) {
            auto* folders = editor.findChild<QListWidget*>("lstFolderNames");
            EXPECT_EQ(folders->count(), 2);
            EXPECT_EQ(folders->item(1)->text(), "B");
            EXPECT_EQ(BoxOf(editor, "ContactName")->text(), "Ann");
            // An empty box in EDIT is accepted at OK. It stores a count of "0" and no names, where
            // ADD would ask for a name.
            Put(editor, "ContactName", "");
            Press(editor, "cmdOK");
        });
    EXPECT_TRUE(contact.confirmed);
    EXPECT_EQ(Stored("13AssocContactCount"), "0");
    EXPECT_TRUE(Contacts("13").empty());

    StoreKeywordRule(14, "old", kAcme);
    auto emptied = Keyword("EDIT", {.key = "14", .list = "old"}, [](QWidget& editor) {
        EXPECT_EQ(BoxOf(editor, "KeywordNames")->text(), "old");
        Put(editor, "KeywordNames", "");
        Press(editor, "cmdOK");
    });
    EXPECT_TRUE(emptied.confirmed);
    // The emptied keyword text is stored as an empty string, not deleted.
    EXPECT_EQ(Stored("14Keywords"), "");
    auto spaced = Keyword("EDIT", {.key = "14"}, [](QWidget& editor) {
        Put(editor, "KeywordNames", "Acme, Initech");
        Press(editor, "cmdOK");
    });
    EXPECT_EQ(spaced.list, "Acme, Initech");
    // Keyword text is stored verbatim, comma and space included.
    EXPECT_EQ(Stored("14Keywords"), "Acme, Initech");
}

// ADD asks for a name, then for a folder, and keeps the form open.
TEST_F(EditorsTest, AddAsksForWhatIsMissing) {
    // Each editor has its own name box, message and title. The two messages differ only by a final
    // period.
    struct Case {
        const char* editor;
        const char* box;
        const char* nameMessage;
        const char* title;
    };
    for (const auto& c : {Case{"contact", "ContactName",
                               "Please enter at least one name for a contact", "PlovanexProp"},
                          Case{"keyword", "KeywordNames",
                               "Please enter at least one name for a contact.", "Plovanex"}}) {
        SCOPED_TRACE(c.editor);
        Boxes boxes;
        ScopedRuleKeyDraws draws({DrawFor(600)});
        const auto use = [&c](QWidget& editor) {
            // The first OK has no name, so the name message shows and the form stays. The second
            // OK has a name but no folder, so the folder message shows. Cancel then closes the
            // form.
            Press(editor, "cmdOK");
            EXPECT_TRUE(editor.isVisible());
            Put(editor, c.box, "something");
            Press(editor, "cmdOK");
            EXPECT_TRUE(editor.isVisible());
            Press(editor, "cmdCancel");
        };
        auto shown =
            std::string(c.editor) == "contact" ? Contact("ADD", {}, use) : Keyword("ADD", {}, use);
        EXPECT_FALSE(shown.confirmed);
        EXPECT_EQ(boxes.Shown(),
                  (std::vector<Box>{{c.nameMessage, c.title},
                                    {"Please choose at least one folder.", c.title}}));
        // Neither kind of rule is stored under the drawn key 600.
        EXPECT_EQ(Stored("600AssocContactCount"), "<absent>");
        EXPECT_EQ(Stored("600Keywords"), "<absent>");
    }
}

// A new rule's key is drawn again while a rule of the same kind holds it.
TEST_F(EditorsTest, NewKeyIsNotTakenByARuleOfTheSameKind) {
    // Rule 42 is a contact rule and rule 43 a keyword rule. A key is redrawn only when a rule of
    // the same kind holds it. So the contact editor skips 42 twice and takes 43, and the keyword
    // editor skips 43 and takes 42.
    StoreContactRule(42, {"Ann"}, kApollo);
    StoreKeywordRule(43, "taken", kAcme);
    struct Case {
        const char* editor;
        std::vector<int> draws;
        const char* key;
    };
    for (const auto& c : {Case{"contact", {42, 42, 43}, "43"}, Case{"keyword", {43, 42}, "42"},
                          Case{"keyword", {44}, "44"}}) {
        SCOPED_TRACE(testing::Message() << c.editor << " " << c.key);
        std::vector<double> draws;
        for (int key : c.draws) {
            draws.push_back(DrawFor(key));
        }
        ScopedRuleKeyDraws guard(draws);
        const auto cancel = [](QWidget& editor) { Press(editor, "cmdCancel"); };
        auto shown = std::string(c.editor) == "contact" ? Contact("ADD", {}, cancel)
                                                        : Keyword("ADD", {}, cancel);
        EXPECT_EQ(shown.key, c.key);
    }
    // Drawing keys and cancelling leave the existing rules as they were.
    EXPECT_EQ(Contacts("42"), (Texts{"1:Ann=Ann"}));
    EXPECT_EQ(Stored("43Keywords"), "taken");
}

TEST(RandTest, SpansTheRangeFromLowToHigh) {
    // A Qt application must exist before a form's widgets can be built.
    EnsureApplication();
    plovanex::KeywordForm form;
    struct Case {
        double r;
        int low, high, value;
    };
    // The cases agree with floor((high - low + 1) * r + low). For example, 10 * 0.5 + 1 gives 6, 4
    // * 0.25 - 2 gives -1, and 999999 * 0.9999999999 + 1 rounds down to 999999.
    for (const auto& c : {Case{0.0, 1, 999999, 1}, Case{0.9999999999, 1, 999999, 999999},
                          Case{0.5, 1, 10, 6}, Case{0.25, -2, 1, -1}}) {
        ScopedRuleKeyDraws draws({c.r});
        EXPECT_EQ(form.Rand(c.low, c.high), c.value) << c.r;
    }
}

}  // namespace
}  // namespace options_test

namespace options_test {
namespace {

// The editors' path text: plain names on Outlook 9, the folder's own path on
// later versions, and the Name of an object that is no folder.
TEST_F(EditorsTest, FolderPathTextByVersion) {
    auto& profile = *kit.Profile();
    // A name with a backslash, as an older profile may hold.
    const auto slashedId = profile.AddFolder(kit.FolderId(kAcme), "Q1 Q2", 0);
    kit.SetName(kAcme + "\\Q1 Q2", "Q1\\Q2");
    const auto slashed = profile.Folder(slashedId);
    auto ns = app->GetNamespace("MAPI");
    outlook::ObjectPtr named = ns->GetFolderFromID(slashed.entryId, IdsOf(kAcme).storeId);
    const auto ids = IdsOf(kAcme);
    outlook::ObjectPtr acme = ns->GetFolderFromID(ids.entryId, ids.storeId);
    // The parent of Acme, used as a second folder to path.
    auto q1 = ns->GetFolderFromID(ids.entryId, ids.storeId)->Parent();
    struct Case {
        const char* version;
        outlook::ObjectPtr object;
        const char* path;
    };
    for (const auto& c : {Case{"9.0.0.3821", acme, "Personal Folders\\Clients\\Acme"},
                          Case{"11.0.8217", acme, "Personal Folders\\Clients\\Acme"},
                          Case{"9.0.0.3821", q1, "Personal Folders\\Clients"},
                          Case{"9.0.0.3821", named, "Personal Folders\\Clients\\Acme\\Q1\\Q2"}}) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(plovanex::FolderPath(c.version, c.object), c.path);
    }
    // A mail item is not a folder. FolderPath gives an empty text and makes one report, numbered
    // 1, from "Plovanex.FolderPath".
    outlook::ObjectPtr item = app->CreateItem(outlook::olMailItem);
    EXPECT_EQ(plovanex::FolderPath("11.0.8217", item), "");
    EXPECT_EQ(Reports(), (std::vector<ostrevane::Report>{
                             {"Error occurred.  Reason: Object doesn't support this property or "
                              "method",
                              1, "Plovanex.FolderPath"}}));
}

}  // namespace
}  // namespace options_test
