// The host's options dialog around the options page: the tab, OK, Cancel
// and Apply, the help area, the pages a module registers, and a rule added
// through the page that files a mail the host then sends.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <functional>

#include "host/engine.h"
#include "host/explorer_window.h"
#include "host/options_dialog.h"
#include "host/tests/windows_fixture.h"
#include "indexer/global.h"
#include "options/uc1.h"
#include "platform/ostrevane/settings_helper.h"
#include "platform/outlook/outlook.h"
#include "platform/settings/settings_store.h"
#include "platform/testkit/profile_kit.h"
#include "platform/testkit/qt_application.h"
#include "platform/testkit/qt_windows.h"
#include "platform/testkit/testkit.h"
#include "platform/widgets/message_box.h"

namespace {

namespace fs = std::filesystem;

const std::string kAcme = "\\\\Personal Folders\\Clients\\Acme";

// Directory of the built program OSTREVANE_BIN; the modules and FolderList.xml used below are
// looked up beside it.
fs::path BinFolder() {
    return fs::path(OSTREVANE_BIN).parent_path();
}

// Installs a folder-chooser hook that answers with the given path for as long as the object lives;
// InstallPickFolderHook returns the hook it replaces, which is kept here and reinstalled by the
// destructor, so a later test or scope sees the earlier hook again.
class ScopedPickFolder {
  public:
    explicit ScopedPickFolder(const std::string& path)
        : previous_(outlook::InstallPickFolderHook(testkit::PickFolderAt(path))) {}
    ~ScopedPickFolder() { outlook::InstallPickFolderHook(std::move(previous_)); }

  private:
    outlook::PickFolderHook previous_;
};

// Processes events after the press so the slots and queued work it starts have run before the
// caller checks any state.
void Press(QWidget& window, const char* name) {
    testkit::Press(window, name);
    QApplication::processEvents();
}

// Delivers a synthetic move with no buttons at local point (1,1) straight to the control;
// sendEvent is synchronous, so the help label is already updated when this returns.
void MoveOver(QWidget* control) {
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), control->mapToGlobal(QPointF(1, 1)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(control, &move);
}

// Returns "<absent>" for a missing key, so absence can be compared like any stored value in the
// expectations below.
std::string Stored(const std::string& section, const std::string& key) {
    return platform::settings::Default()
        .Find(ostrevane::SettingsHelper().SettingsAppName(), section, key)
        .value_or("<absent>");
}

// SetUpTestSuite makes sure a Qt application exists before any widget is built; SetUp fills a demo
// profile and creates the mail client and the dialog bound to it.
class OptionsDialogTest : public testkit::HomeTest {
  protected:
    static void SetUpTestSuite() { testkit::EnsureQtApplication(); }
    void SetUp() override {
        kit.Demo();
        app = outlook::CreateApplication(kit.Profile(), "11.0.8217");
        dialog = std::make_unique<host::OptionsDialog>(app);
    }
    // The dialog goes first; then every remaining top-level window, such as forms and choosers
    // opened by a page, is scheduled for deletion. Without an event loop deleteLater never runs,
    // so the deferred deletes are flushed by hand to keep windows from leaking into the next test.
    void TearDown() override {
        dialog.reset();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            window->deleteLater();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // findChild searches the whole tree under the dialog. EXPECT rather than ASSERT records a
    // failure that names the control and still returns, possibly null.
    template <class T>
    T* Find(const char* name) {
        auto* found = dialog->findChild<T*>(name);
        EXPECT_TRUE(found) << name;
        return found;
    }
    void PickOrder(int mode) {
        auto* order = Find<QComboBox>("cboOrder1");
        order->setCurrentIndex(mode);
        emit order->activated(mode);
    }
    std::string Help() { return Find<QLabel>("lblHotHelp")->text().toStdString(); }

    testkit::ProfileBuilder kit;
    outlook::ApplicationPtr app;
    std::unique_ptr<host::OptionsDialog> dialog;
};

// Apply stores the choice, disables itself and clears the page's Dirty flag; Cancel hides the
// dialog without storing index 3; reopening shows the stored 2; OK accepts and stores 1.
TEST_F(OptionsDialogTest, ApplyOkAndCancel) {
    dialog->AddPage(std::make_shared<plovanex::UC1>());
    dialog->show();
    QApplication::processEvents();
    auto* tabs = Find<QTabWidget>("tabPages");
    ASSERT_EQ(tabs->count(), 1);
    EXPECT_EQ(tabs->tabText(0), "Plovanex");
    auto* apply = Find<QAbstractButton>("cmdApply");
    EXPECT_FALSE(apply->isEnabled());

    PickOrder(2);
    EXPECT_TRUE(apply->isEnabled());
    Press(*dialog, "cmdApply");
    EXPECT_EQ(Stored("Plovanex", "Order1"), "2");
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_FALSE(dialog->Pages()[0]->Dirty());

    PickOrder(3);
    Press(*dialog, "cmdCancel");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Stored("Plovanex", "Order1"), "2");

    dialog->show();
    QApplication::processEvents();
    EXPECT_EQ(Find<QComboBox>("cboOrder1")->currentIndex(), 2);
    PickOrder(1);
    Press(*dialog, "cmdOK");
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Stored("Plovanex", "Order1"), "1");
}

// OK or Cancel of the dialog first closes the page's forms: each with
// changes asks whether to save them, and Cancel there keeps the dialog, the
// forms and the page's changes as they are.
TEST_F(OptionsDialogTest, ClosingAsksEachChangedFormOfThePage) {
    using namespace platform::widgets;
    platform::settings::SaveSetting("Ostrevane", "Plovanex", "PromptOutlookFolder", "False");
    dialog->AddPage(std::make_shared<plovanex::UC1>());
    // answer is returned to every message box. closes says whether the dialog ends up hidden.
    // stored lists the expected DelayLength, FromAccount1 and Order1, in that order.
    struct Case {
        const char* name;
        const char* button;
        int answer;
        bool closes;
        std::vector<std::string> stored;
    };
    // OkNo drops both forms' edits but OK still stores Order1, while CancelYes saves both forms
    // and the dialog's Cancel drops Order1. OkCancel stops at the first form, so nothing at all is
    // stored.
    const Case cases[] = {
        {"OkYes", "cmdOK", vbYes, true, {"250", "team@example.com", "2"}},
        {"OkNo", "cmdOK", vbNo, true, {"<absent>", "<absent>", "2"}},
        {"OkCancel", "cmdOK", vbCancel, false, {"<absent>", "<absent>", "<absent>"}},
        {"CancelYes", "cmdCancel", vbYes, true, {"250", "team@example.com", "<absent>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with the three keys absent, so values stored by an earlier case cannot
        // satisfy this case's expectations.
        for (const char* key : {"DelayLength", "FromAccount1", "Order1"}) {
            if (Stored("Plovanex", key) != "<absent>") {
                platform::settings::DeleteSetting("Ostrevane", "Plovanex", key);
            }
        }
        dialog->show();
        QApplication::processEvents();
        // Both forms are opened from the page and are found as shown top-level windows, not as
        // children of the dialog.
        Press(*dialog, "cmdAdvancedSettings");
        Press(*dialog, "cmdManageOverrides");
        QWidget* advanced = testkit::ShownWindow("frmAdvancedOptions");
        QWidget* overrides = testkit::ShownWindow("frmOverrides");
        ASSERT_TRUE(advanced && overrides);
        advanced->findChild<QLineEdit*>("txtDelayLength")->setText("250");
        overrides->findChild<QLineEdit*>("txtFromAccount1")->setText("team@example.com");
        PickOrder(2);

        std::vector<std::string> asked;
        {
            // The hook is scoped to the one press, so the cleanup presses at 198–200 run without
            // it.
            ScopedMessageBoxHook answer(
                [&](const std::string& prompt, int buttons, const std::string& title) {
                    EXPECT_EQ(buttons, vbYesNoCancel);
                    asked.push_back(title + ": " + prompt);
                    return c.answer;
                });
            Press(*dialog, c.button);
        }
        const std::vector<std::string> both = {"Advanced Options: Do you want to save changes?",
                                               "Manage Overrides: Do you want to save changes?"};
        // A Cancel at the first prompt ends the closing there, so only the Advanced Options prompt
        // is recorded; otherwise both forms are asked, Advanced Options first.
        EXPECT_EQ(asked, c.closes ? both : std::vector<std::string>{both.front()});
        EXPECT_EQ(dialog->isVisible(), !c.closes);
        EXPECT_EQ(testkit::ShownWindow("frmAdvancedOptions") != nullptr, !c.closes);
        EXPECT_EQ(testkit::ShownWindow("frmOverrides") != nullptr, !c.closes);
        EXPECT_EQ((std::vector<std::string>{Stored("Plovanex", "DelayLength"),
                                            Stored("Plovanex", "FromAccount1"),
                                            Stored("Plovanex", "Order1")}),
                  c.stored);
        // Where the dialog stayed open, the forms and the dialog are cancelled so the next case
        // starts from a closed dialog.
        if (!c.closes) {
            Press(*advanced, "cmdCancel");
            Press(*overrides, "cmdCancel");
            Press(*dialog, "cmdCancel");
        }
        // Flushes the deletion of the forms closed in this case, so the next case's ShownWindow
        // lookups cannot return them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// However the dialog closes, the window that opened it is active again, even
// where the window manager hands the activation to another window shown
// meanwhile (the builder's).
TEST_F(OptionsDialogTest, ClosingGivesTheActivationBackToTheOpener) {
    QWidget opener;
    opener.setObjectName("explorer");
    opener.show();
    opener.activateWindow();
    QWidget builder;
    builder.setObjectName("builder");
    // Shown without taking activation, so the opener stays active and the builder only becomes
    // active through HandsOn.
    builder.setAttribute(Qt::WA_ShowWithoutActivating);
    builder.show();
    // What the window manager does as the dialog goes.
    struct HandsOn : QObject {
        QWidget* to;
        explicit HandsOn(QWidget* next) : to(next) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Hide) {
                to->activateWindow();
            }
            return false;
        }
    } handsOn(&builder);
    dialog->installEventFilter(&handsOn);
    dialog->AddPage(std::make_shared<plovanex::UC1>());
    struct Case {
        const char* how;
        std::function<void()> close;
    };
    // close() stands for the title bar's close button.
    const Case cases[] = {
        {"OK", [this] { Press(*dialog, "cmdOK"); }},
        {"Cancel", [this] { Press(*dialog, "cmdCancel"); }},
        {"the title bar", [this] { dialog->close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Every case begins with the opener active, which is asserted before the dialog is shown.
        opener.activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), &opener);
        dialog->show();
        dialog->activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), dialog.get());
        c.close();
        QApplication::processEvents();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), &opener);
    }
    // Detaches the filter before the local handsOn goes out of scope, since the dialog lives on
    // until TearDown.
    dialog->removeEventFilter(&handsOn);
}

// The page's hot help shows under it; leaving the page or changing the tab
// clears it, and the page then sends the same text again.
TEST_F(OptionsDialogTest, HelpAreaShowsThePagesHotHelp) {
    dialog->AddPage(std::make_shared<plovanex::UC1>());
    dialog->AddPage(std::make_shared<plovanex::UC1>());
    dialog->show();
    QApplication::processEvents();
    ostrevane::HelpTexts texts;
    ostrevane::SettingsHelper().LoadHelpTexts(texts, "Plovanex");
    // The expected text comes from the same help texts the page uses, under key "1" for Label8.
    const std::string label8 = ostrevane::SettingsHelper().GetHelpText(texts, "1");

    auto* label = dialog->Pages()[0]->Control()->findChild<QLabel*>("Label8");
    ASSERT_TRUE(label);
    MoveOver(label);
    EXPECT_EQ(Help(), label8);
    QEvent leave(QEvent::Leave);
    // The Leave goes to the page's own control, not to the label; the move that follows must show
    // the same text again.
    QApplication::sendEvent(dialog->Pages()[0]->Control(), &leave);
    EXPECT_EQ(Help(), "");
    MoveOver(label);
    EXPECT_EQ(Help(), label8);
    Find<QTabWidget>("tabPages")->setCurrentIndex(1);
    EXPECT_EQ(Help(), "");
}

// The page picks the default folder from the dialog's mail client.
TEST_F(OptionsDialogTest, PageReachesTheMailClientThroughTheDialog) {
    // Stored before the page is added, so the page reads it when it is created.
    platform::settings::SaveSetting("Ostrevane", "Plovanex", "PromptOutlookFolder", "False");
    dialog->AddPage(std::make_shared<plovanex::UC1>());
    dialog->show();
    QApplication::processEvents();
    // The hook answers the chooser opened by cmdChooseFolder; the choice also counts as a change,
    // which enables Apply.
    ScopedPickFolder picker(kAcme);
    Press(*dialog, "cmdChooseFolder");
    EXPECT_EQ(Find<QLineEdit>("txtSaveToFolder")->text(), "Personal Folders\\Clients\\Acme");
    EXPECT_TRUE(Find<QAbstractButton>("cmdApply")->isEnabled());
}

TEST_F(OptionsDialogTest, RegisteredPagesComeFromTheirModule) {
    std::vector<std::string> pages;
    // An empty result is expected from the install, and the names of the registered pages are
    // filled into pages; the registration is stored under kPropertyPagesSection.
    EXPECT_TRUE(host::InstallModule(BinFolder() / "libPlovanexProp.so", &pages).empty());
    EXPECT_EQ(pages, std::vector<std::string>{"UC1"});
    EXPECT_EQ(Stored(host::kPropertyPagesSection, "UC1"), "1");
    ostrevane::ModuleLoader loader;
    auto library = loader.Load(BinFolder() / "libPlovanexProp.so");
    ASSERT_TRUE(library);
    // ElementsAre checks the order of the classes as well as their names.
    EXPECT_THAT(library->Classes(),
                testing::ElementsAre("UC1", "CAssociateRow", "CAssocRowCollection", "CKeywordRow",
                                     "CKeywordRowCollection", "CProcessOneSentItem"));
    for (const auto& name : library->Classes()) {
        EXPECT_TRUE(library->Create(name)) << name;
    }
    // The library can be unloaded while no registered page holds it; once AddRegisteredPages has
    // added its one page, it can no longer be unloaded.
    EXPECT_TRUE(library->CanUnloadNow());
    EXPECT_EQ(dialog->AddRegisteredPages(loader), 1);
    EXPECT_FALSE(library->CanUnloadNow());
    dialog->show();
    QApplication::processEvents();
    EXPECT_EQ(Find<QTabWidget>("tabPages")->tabText(0), "Plovanex");
    // Nothing may have been reported to the home's capture during loading or showing.
    EXPECT_TRUE(home.Capture().Reports().empty());
}

// A keyword rule added through the page files a mail that the host sends.
TEST_F(OptionsDialogTest, KeywordRuleAddedThroughThePageFilesASentMail) {
    fs::create_directories(home.Path() / "data");
    std::ofstream(home.Path() / "data" / "MyFolderList.xml") << "index";
    ASSERT_FALSE(host::InstallModule(BinFolder() / "libPlovanex.so").empty());
    host::InstallModule(BinFolder() / "libPlovanexProp.so");
    ostrevane::ModuleLoader loader;
    ASSERT_EQ(dialog->AddRegisteredPages(loader), 1);
    dialog->show();
    QApplication::processEvents();

    // Index 2 selects the third tab of the grid's tabs before the Add action.
    Find<QTabWidget>("vsFlexGridTab")->setCurrentIndex(2);
    ScopedPickFolder picker(kAcme);
    // Queued before mnuAdd opens its modal editor; the editor's own event loop runs this lambda,
    // which fills the keyword, answers the folder choice through the hook and presses OK. An
    // ASSERT here returns only from the lambda.
    QTimer::singleShot(0, [] {
        QWidget* editor = QApplication::activeModalWidget();
        ASSERT_TRUE(editor);
        editor->findChild<QLineEdit*>("KeywordNames")->setText("Initech");
        Press(*editor, "ChooseFolderButton");
        Press(*editor, "cmdOK");
    });
    Find<QAction>("mnuAdd")->trigger();
    PickOrder(2);
    Press(*dialog, "cmdOK");
    // The dialog is destroyed after OK, before the send runs as a separate process.
    dialog.reset();

    // The program prints the folder the sent mail was filed in, and this must be kAcme.
    auto sent = testkit::RunProgram(
        OSTREVANE_BIN, {"send", "--to", "contact@acme.example", "--subject", "Initech offer"});
    ASSERT_EQ(sent.exitCode, 0) << sent.err;
    EXPECT_EQ(sent.out, "\\\\Personal Folders\\Clients\\Acme\n");
}

// A Run Now that prompts asks through the library's own search chooser, and
// the answer files the item after the run.
TEST_F(OptionsDialogTest, RunNowThatPromptsAsksThroughTheSearchChooser) {
    kit.Folder("\\\\Personal Folders\\Old");
    auto item =
        kit.Add("\\\\Personal Folders\\Old", {.subject = "Earlier mail", .to = "lead@example.com"});
    platform::settings::SaveSetting("Ostrevane", "Plovanex", "PromptOutlookFolder", "True");
    platform::settings::SaveSetting("Ostrevane", "Plovanex", "Order1", "1");
    // The folder index of the profile, for the chooser's search tab.
    const fs::path data = ostrevane::SettingsHelper().GetDataFolder(0);
    fs::copy_file(BinFolder() / "FolderList.xml", data / "FolderList.xml");
    platform::settings::SaveSetting("Ostrevane", "Plovanex", "DelayLength", "0");
    platform::settings::SaveSetting("Ostrevane", "Plovanex", "KeepGoingWanted", "1");
    kestrune::BuildIndex();
    host::InstallModule(BinFolder() / "libPlovanexProp.so");
    ostrevane::ModuleLoader loader;
    ASSERT_EQ(dialog->AddRegisteredPages(loader), 1);
    dialog->show();
    QApplication::processEvents();
    {
        ScopedPickFolder picker("\\\\Personal Folders\\Old");
        Press(*dialog, "cmdRunNow");
    }
    EXPECT_EQ(Find<QLabel>("lblSubject")->text(), "Done.  Moved 1 items.");
    QWidget* chooser = nullptr;
    // Looks for the visible chooser among the top-level windows; if several match, the last one
    // wins.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == "frmChooseOutlookFolders4" && window->isVisible()) {
            chooser = window;
        }
    }
    ASSERT_TRUE(chooser) << "no chooser on screen";
    auto* tree = chooser->findChild<QTreeView*>("TreeView1");
    ASSERT_TRUE(tree);
    QModelIndex at;
    // Walks the tree one level per name: the parent is expanded so its rows exist, column 0 of
    // each row is compared, and a missing level fails with the name it was looking for.
    for (const char* text : {"Personal Folders", "Clients", "Acme"}) {
        if (at.isValid()) {
            tree->expand(at);
        }
        QModelIndex next;
        for (int row = 0; row < tree->model()->rowCount(at); ++row) {
            if (tree->model()->index(row, 0, at).data().toString() == text) {
                next = tree->model()->index(row, 0, at);
            }
        }
        ASSERT_TRUE(next.isValid()) << text;
        at = next;
    }
    // Scrolls first so the row's visual rect lies in the viewport before the click lands on its
    // centre.
    tree->scrollTo(at);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(at).center());
    Press(*chooser, "cmdOk");
    // The answer given in the chooser moved the item from Old to the Acme folder.
    EXPECT_EQ(kit.Profile()->Item(item).folderId, kit.FolderId(kAcme));
    EXPECT_TRUE(home.Capture().Reports().empty());
}

// Exit closes the options dialog as it closes the mail windows: Cancel at a
// changed form of its page stops the exit with every window open, and Yes
// at the next try saves the form's values.
class ExplorerOptionsTest : public host_test::WindowsTest {};

TEST_F(ExplorerOptionsTest, ExitAsksForAChangedFormOfTheOptions) {
    using namespace platform::widgets;
    host::InstallModule(BinFolder() / "libPlovanexProp.so");
    auto ns = app->GetNamespace("MAPI");
    host::ExplorerWindow window(*modules,
                                app->OpenExplorer(ns->GetDefaultFolder(outlook::olFolderInbox)));
    window.show();
    QPointer<QDialog> options = window.ShowOptions();
    ASSERT_TRUE(options);
    Press(*options, "cmdAdvancedSettings");
    QPointer<QWidget> advanced = testkit::ShownWindow("frmAdvancedOptions");
    ASSERT_TRUE(advanced);
    advanced->findChild<QLineEdit*>("txtDelayLength")->setText("250");

    // The first prompt is answered Cancel and the second Yes; any further prompt gets Cancel.
    std::vector<int> answers = {vbCancel, vbYes};
    std::size_t asked = 0;
    ScopedMessageBoxHook hook([&](const std::string& prompt, int, const std::string& title) {
        EXPECT_EQ(title + ": " + prompt, "Advanced Options: Do you want to save changes?");
        return asked < answers.size() ? answers[asked++] : vbCancel;
    });
    window.findChild<QAction*>("actExit")->trigger();
    LetRun();
    // A Cancel at the changed form stops the exit: one prompt, every window still visible and
    // DelayLength not stored.
    EXPECT_EQ(asked, 1u);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(options && options->isVisible());
    EXPECT_TRUE(advanced && advanced->isVisible());
    EXPECT_EQ(Stored("Plovanex", "DelayLength"), "<absent>");

    // The second try gets Yes, so 250 is stored and both the dialog and the form are deleted.
    window.close();
    LetRun();
    EXPECT_EQ(asked, 2u);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(options);
    EXPECT_FALSE(advanced);
    EXPECT_EQ(Stored("Plovanex", "DelayLength"), "250");
}

}  // namespace
