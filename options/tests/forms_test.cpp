// Hot help, the advanced options form and the account overrides form.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <functional>
#include <utility>

#include "common/settings_keys.h"
#include "core/globals.h"
#include "options/prop_library.h"
#include "options/rules/rule_store.h"
#include "options/tests/page_fixture.h"
#include "platform/error.h"
#include "platform/ostrevane/settings_helper.h"

namespace options_test {
namespace {

namespace keys = common::keys;
using Texts = std::vector<std::string>;

// sendEvent delivers the move synchronously, so any help text is sent before this returns. The
// point (2,2) lies inside any control of that size.
void MovePointerOver(QWidget* control) {
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), control->mapToGlobal(QPointF(2, 2)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(control, &move);
}

class HotHelpTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        // Stored before Show so that the page reads it while loading.
        Store({{"PromptOutlookFolder", "False"}});
        Show();
        // The same help texts the page uses, so Text(n) gives the expected text for help number n.
        plovanex::Helper().LoadHelpTexts(texts, "Plovanex");
        // Calls made while the page was shown are cleared, so each test sees only its own sends.
        host->Clear();
    }
    void Over(const char* name) { MovePointerOver(Find<QWidget>(name)); }
    std::string Text(int number) {
        return plovanex::Helper().GetHelpText(texts, std::to_string(number));
    }
    ostrevane::HelpTexts texts;
};

TEST_F(HotHelpTest, EachControlsTextIsSentOncePerChange) {
    Over("Label8");
    // Moving over the same control again sends nothing new. Label8 sends again only after another
    // control has become current.
    Over("Label8");
    EXPECT_EQ(host->helpTexts, Texts{Text(1)});
    Over("Label9");
    Over("Label8");
    EXPECT_EQ(host->helpTexts, (Texts{Text(1), Text(2), Text(1)}));
    // The grids are hovered through their viewports, which receive the mouse moves.
    MovePointerOver(Find<QTableView>("grdKeywords")->viewport());
    MovePointerOver(Find<QTableView>("vsFlexGridAssociate")->viewport());
    Over("chkIgnoreCC");
    EXPECT_EQ(host->helpTexts, (Texts{Text(1), Text(2), Text(1), Text(13), Text(15), Text(29)}));
    // Guards the equalities above against comparing empty texts.
    EXPECT_FALSE(Text(13).empty());
}

TEST_F(HotHelpTest, OptionsOfOneNameHaveTextsOfTheirOwn) {
    // Both radio buttons share the object name optSentFilter, yet send numbers 9 and 25.
    for (auto* option : page->Control()->findChildren<QRadioButton*>("optSentFilter")) {
        MovePointerOver(option);
    }
    EXPECT_EQ(host->helpTexts, (Texts{Text(9), Text(25)}));
}

// A control without a help number sends the empty text.
TEST_F(HotHelpTest, ControlWithoutANumberSendsNothingToRead) {
    // Switches to the tab at index 3 before hovering the frame.
    Find<QTabWidget>("vsFlexGridTab")->setCurrentIndex(3);
    Over("AssocFrame1");
    EXPECT_EQ(host->helpTexts, Texts{""});
}

TEST_F(HotHelpTest, ResetSendsTheSameTextAgain) {
    Over("cmdRunNow");
    // After a reset, the same control sends its text again.
    page->ResetHotHelp();
    Over("cmdRunNow");
    std::string data = "unused";
    // The mixed-case reset message clears the last control just as ResetHotHelp does, while
    // "Something else" does not. That gives three sends in all. Both messages answer "ok".
    for (const char* message : {"rEsEtHeLpTeXt", "Something else"}) {
        std::string text = message;
        EXPECT_EQ(page->SendPropMessage(text, data), "ok");
        Over("cmdRunNow");
    }
    EXPECT_EQ(host->helpTexts, Texts(3, Text(5)));
}

TEST_F(HotHelpTest, WithoutAHostNothingIsSent) {
    // With no host, the hover is neither sent nor reported as an error.
    plovanex::Prop().host.reset();
    Over("Label8");
    EXPECT_TRUE(host->calls.empty());
    EXPECT_TRUE(Reports().empty());
}

class AdvancedOptionsTest : public PageTest {
  protected:
    // Opens the advanced options form from its page button and finds it by window name.
    QWidget* Open() {
        Show();
        Click("cmdAdvancedSettings");
        QWidget* form = Window("frmAdvancedOptions");
        EXPECT_TRUE(form);
        return form;
    }
    static QCheckBox* CheckBox(QWidget* form, const char* name) {
        return form->findChild<QCheckBox*>(name);
    }
    static QLineEdit* Delay(QWidget* form) { return form->findChild<QLineEdit*>("txtDelayLength"); }
    // The five values that the form writes, in a fixed order for comparison.
    Texts Written() {
        Texts values;
        for (const char* key :
             {keys::OverrideSendButton, keys::MoveWanted, keys::IndexPublicFoldersWanted,
              keys::ProcessPriority, keys::DelayLength}) {
            values.push_back(Stored(key));
        }
        return values;
    }
};

TEST_F(AdvancedOptionsTest, EmptyStoreShowsTheDefaultsAndOkWritesThem) {
    QWidget* form = Open();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Advanced Options");
    EXPECT_TRUE(CheckBox(form, "chkOverrideSendButton")->isChecked());
    EXPECT_TRUE(CheckBox(form, "chkMoveWanted")->isChecked());
    EXPECT_FALSE(CheckBox(form, "chkIndexPublicFoldersWanted")->isChecked());
    auto* priority = form->findChild<QComboBox*>("cboPriority");
    EXPECT_EQ(priority->currentText(), "Idle");
    EXPECT_EQ(priority->count(), 4);
    EXPECT_EQ(Delay(form)->text(), "1000");
    Click("cmdOk", form);
    // Check boxes are written as "1" and "0" and the priority as its text. OK closes the form and
    // leaves the page not dirty.
    EXPECT_EQ(Written(), (Texts{"1", "1", "0", "Idle", "1000"}));
    EXPECT_FALSE(Window("frmAdvancedOptions"));
    EXPECT_FALSE(page->Dirty());
}

TEST_F(AdvancedOptionsTest, OkWritesTheChangesAndCancelNothing) {
    Store({{keys::MoveWanted, "0"}, {keys::ProcessPriority, "High"}});
    QWidget* form = Open();
    ASSERT_TRUE(form);
    EXPECT_FALSE(CheckBox(form, "chkMoveWanted")->isChecked());
    EXPECT_EQ(form->findChild<QComboBox*>("cboPriority")->currentText(), "High");
    Delay(form)->setText("250");
    CheckBox(form, "chkIndexPublicFoldersWanted")->click();
    Click("cmdCancel", form);
    // Cancel writes nothing: the unstored keys stay absent, and the preset values stay as they
    // were.
    EXPECT_EQ(Written(), (Texts{"<absent>", "0", "<absent>", "High", "<absent>"}));

    form = Open();
    ASSERT_TRUE(form);
    Delay(form)->setText("250");
    CheckBox(form, "chkOverrideSendButton")->click();
    Click("cmdOk", form);
    // OK writes all five values, the unchanged ones included.
    EXPECT_EQ(Written(), (Texts{"0", "0", "0", "High", "250"}));
}

class OverridesTest : public PageTest {
  protected:
    QWidget* Open() {
        Store({{"PromptOutlookFolder", "False"}});
        Show();
        Click("cmdManageOverrides");
        QWidget* form = Window("frmOverrides");
        EXPECT_TRUE(form);
        return form;
    }
    // The row's box is found by stem plus row number, for example "txtFromAccount" and 2 give
    // "txtFromAccount2".
    static QLineEdit* Box(QWidget* form, const char* stem, int n) {
        return form->findChild<QLineEdit*>((stem + std::to_string(n)).c_str());
    }
    // The picker yields `path` only for the duration of this one click on the row's choose button.
    void Pick(QWidget* form, int n, const std::string& path) {
        ScopedPickFolder picker(path);
        Click(("cmdFromChooseOutlook" + std::to_string(n)).c_str(), form);
    }
    // The account, folder name, entry id and store id stored for row n.
    Texts Row(int n) {
        return {Stored(keys::FromAccount(n)), Stored(keys::FromOutlookFolderName(n)),
                Stored(keys::FromOutlookFolderEntryId(n)),
                Stored(keys::FromOutlookFolderStoreId(n))};
    }
    Texts RowOf(const std::string& account, const std::string& path) {
        const auto ids = IdsOf(path);
        // The stored folder name is the path constant without its first two characters.
        return {account, path.substr(2), ids.entryId, ids.storeId};
    }
};

TEST_F(OverridesTest, OkSavesEveryRowTrimmed) {
    const auto globex = IdsOf(kGlobex);
    Store({{keys::FromAccount(2), "old@example.com"},
           {keys::FromOutlookFolderName(2), "Personal Folders\\Clients\\Globex"},
           {keys::FromOutlookFolderEntryId(2), globex.entryId},
           {keys::FromOutlookFolderStoreId(2), globex.storeId},
           {keys::FromAccount(4), "gone@example.com"},
           {keys::FromOutlookFolderName(4), "Somewhere"}});
    QWidget* form = Open();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), "Manage Overrides");
    EXPECT_EQ(Box(form, "txtFromAccount", 2)->text(), "old@example.com");
    EXPECT_EQ(Box(form, "txtFromOutlookFolder", 2)->text(), "Personal Folders\\Clients\\Globex");

    // Surrounding spaces are trimmed at OK, while the "; " between accounts is kept.
    Box(form, "txtFromAccount", 1)->setText("  team@example.com; desk@example.com  ");
    Pick(form, 1, kAcme);
    // Picking a folder marks the page dirty.
    EXPECT_TRUE(page->Dirty());
    Box(form, "txtFromAccount", 3)->setText("   ");
    Pick(form, 3, kApollo);
    Box(form, "txtFromAccount", 4)->setText("");
    Box(form, "txtFromAccount", 5)->setText("nofolder@example.com");
    Click("cmdOk", form);

    EXPECT_EQ(Row(1), RowOf("team@example.com; desk@example.com", kAcme));
    EXPECT_EQ(Row(2), RowOf("old@example.com", kGlobex));
    EXPECT_EQ(Row(3), RowOf("", kApollo));
    // The emptied account clears the stored folder name "Somewhere" as well. All four values are
    // written as empty texts, not deleted.
    EXPECT_EQ(Row(4), (Texts{"", "", "", ""}));
    // An account with no folder saves empty folder values.
    EXPECT_EQ(Row(5), (Texts{"nofolder@example.com", "", "", ""}));
    EXPECT_FALSE(Window("frmOverrides"));
}

TEST_F(OverridesTest, CancelAfterPickingSavesNothing) {
    QWidget* form = Open();
    ASSERT_TRUE(form);
    Box(form, "txtFromAccount", 1)->setText("team@example.com");
    Pick(form, 1, kAcme);
    Click("cmdCancel", form);
    // Cancel leaves every value of the row absent, picked folder included.
    EXPECT_EQ(Row(1), (Texts{"<absent>", "<absent>", "<absent>", "<absent>"}));
}

// The folder box takes no typing; Backspace shortens the box, and the saved
// path is the picked one.
TEST_F(OverridesTest, FolderBoxOnlyShortens) {
    QWidget* form = Open();
    ASSERT_TRUE(form);
    Box(form, "txtFromAccount", 1)->setText("team@example.com");
    Pick(form, 1, kGlobex);
    auto* folder = Box(form, "txtFromOutlookFolder", 1);
    folder->setFocus();
    folder->end(false);
    // The typed 'a' is refused. The two Backspaces then remove "ex" from "Globex".
    Type(folder, Qt::Key_A, "a");
    Type(folder, Qt::Key_Backspace);
    Type(folder, Qt::Key_Backspace);
    EXPECT_EQ(folder->text(), "Personal Folders\\Clients\\Glob");
    Click("cmdOk", form);
    // The store gets the picked Globex path and ids, not the shortened box text.
    EXPECT_EQ(Row(1), RowOf("team@example.com", kGlobex));
}

TEST_F(OverridesTest, FailedPickIsReportedAndChangesNothing) {
    QWidget* form = Open();
    ASSERT_TRUE(form);
    ScopedPickFolder picker(
        [](outlook::NameSpacePtr) -> outlook::FolderPtr { throw platform::Error("No folders"); });
    Click("cmdFromChooseOutlook2", form);
    EXPECT_EQ(Reports(), (std::vector<ostrevane::Report>{{"Error occurred.  Reason: No folders", 0,
                                                          "Plovanex.cmdFromOutlookFolder2"}}));
    EXPECT_EQ(Box(form, "txtFromOutlookFolder", 2)->text(), "");
    EXPECT_TRUE(Window("frmOverrides"));
}

// A form closed by its window frame with changes asks whether to save them:
// Yes saves as OK does (and keeps the form when OK refuses), No leaves the
// store as it was, Cancel keeps the form. An unchanged form asks nothing.
class ChangedFormTest : public PageTest {
  protected:
    void SetUp() override {
        PageTest::SetUp();
        Store({{"PromptOutlookFolder", "False"}});
        Show();
    }
};

TEST_F(ChangedFormTest, ClosingAsksToSave) {
    using platform::widgets::vbCancel;
    using platform::widgets::vbNo;
    using platform::widgets::vbYes;
    // Builds a change that puts `text` in the delay box. The empty text makes OK refuse.
    const auto delay = [](const char* text) {
        return
            [text](QWidget& form) { form.findChild<QLineEdit*>("txtDelayLength")->setText(text); };
    };
    const auto account = [](QWidget& form) {
        form.findChild<QLineEdit*>("txtFromAccount1")->setText("team@example.com");
    };
    const auto folder = [this](QWidget& form) {
        ScopedPickFolder picker(kAcme);
        Click("cmdFromChooseOutlook1", &form);
    };
    const Box advanced = {"Do you want to save changes?", "Advanced Options"};
    const Box overrides = {"Do you want to save changes?", "Manage Overrides"};
    // The message an empty delay brings when Yes tries to save as OK does.
    const Box refused = {"The pause delay must be a whole number of milliseconds from 0 to 60000.",
                         "Advanced Options"};
    // `button` opens the form and `window` finds it. `answer` is given to every message box.
    // `asked` lists the boxes expected, `open` says whether the form survives, and `stored` is one
    // key with its expected value.
    struct Case {
        const char* name;
        const char* button;
        const char* window;
        std::function<void(QWidget&)> change;
        int answer;
        std::vector<Box> asked;
        bool open;
        std::pair<std::string, std::string> stored;
    };
    const Case cases[] = {
        {"AdvancedYes",
         "cmdAdvancedSettings",
         "frmAdvancedOptions",
         delay("250"),
         vbYes,
         {advanced},
         false,
         {keys::DelayLength, "250"}},
        {"AdvancedNo",
         "cmdAdvancedSettings",
         "frmAdvancedOptions",
         delay("250"),
         vbNo,
         {advanced},
         false,
         {keys::DelayLength, "<absent>"}},
        {"AdvancedCancel",
         "cmdAdvancedSettings",
         "frmAdvancedOptions",
         delay("250"),
         vbCancel,
         {advanced},
         true,
         {keys::DelayLength, "<absent>"}},
        {"AdvancedYesRefused",
         "cmdAdvancedSettings",
         "frmAdvancedOptions",
         delay(""),
         vbYes,
         {advanced, refused},
         true,
         {keys::DelayLength, "<absent>"}},
        {"AdvancedUnchanged",
         "cmdAdvancedSettings",
         "frmAdvancedOptions",
         [](QWidget&) {},
         vbYes,
         {},
         false,
         {keys::DelayLength, "<absent>"}},
        {"OverridesYes",
         "cmdManageOverrides",
         "frmOverrides",
         account,
         vbYes,
         {overrides},
         false,
         {keys::FromAccount(1), "team@example.com"}},
        {"OverridesFolderNo",
         "cmdManageOverrides",
         "frmOverrides",
         folder,
         vbNo,
         {overrides},
         false,
         {keys::FromOutlookFolderName(1), "<absent>"}},
        {"OverridesUnchanged",
         "cmdManageOverrides",
         "frmOverrides",
         [](QWidget&) {},
         vbYes,
         {},
         false,
         {keys::FromAccount(1), "<absent>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what earlier cases saved, so that each case starts from absent values. A key that
        // is not there is no error.
        for (const auto& key :
             {std::string(keys::DelayLength), keys::FromAccount(1), keys::FromOutlookFolderName(1),
              keys::FromOutlookFolderEntryId(1), keys::FromOutlookFolderStoreId(1)}) {
            plovanex::DeleteSettingQuiet(key);
        }
        Click(c.button);
        QWidget* form = Window(c.window);
        ASSERT_TRUE(form);
        c.change(*form);
        {
            // The scope makes the shown boxes be compared before the window check below.
            Boxes boxes(c.answer);
            form->close();
            EXPECT_EQ(boxes.Shown(), c.asked);
        }
        EXPECT_EQ(Window(c.window) != nullptr, c.open);
        EXPECT_EQ(Stored(c.stored.first), c.stored.second);
        if (c.open) {
            // A form kept open is cancelled, so the next case can open a new one.
            Click("cmdCancel", form);
        }
        // Runs pending deferred deletions before the next case looks up its window by name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace options_test
