// The host's windows under a window manager on an X server of the test's
// own: what stands above what, and where frames lie on the screen.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QListView>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/settings_keys.h"
#include "host/message_window.h"
#include "host/options_dialog.h"
#include "host/tests/desktop_fixture.h"
#include "host/tests/windows_fixture.h"
#include "options/uc1.h"
#include "platform/ostrevane/settings_helper.h"
#include "platform/ostrevane/sink.h"
#include "platform/settings/settings_store.h"
#include "platform/testkit/qt_windows.h"
#include "platform/widgets/owner_window.h"

namespace host_test {

namespace {

class DesktopTest : public WindowsTest {
  protected:
    void SetUp() override {
        if (!Desktop::Up()) {
            GTEST_SKIP() << "no window manager to test under: " << Desktop::WhyNot();
        }
        WindowsTest::SetUp();
    }

    static void Report(const std::string& message) {
        ostrevane::Deliver(ostrevane::Report{message, 1, "Plovanex.Test"});
    }
    // Shows a window and waits until the window manager has framed it.
    static void Show(QWidget& window) {
        window.show();
        ASSERT_TRUE(Desktop::WaitFor([&window] { return !Desktop::Frame(&window).isEmpty(); }))
            << window.objectName().toStdString() << " was not framed";
    }
    // A click on the window's title bar, which only the window manager
    // sees, where no other window of the program covers it: at the middle
    // of the widest part left free, away from the icon and the buttons.
    static void ClickIn(QWidget& window) {
        const QRect frame = Desktop::Frame(&window);
        const int y = frame.top() + 8;
        // Spans of the title bar left free, as first and last x.
        std::vector<std::pair<int, int>> free{{frame.left() + 30, frame.right() - 80}};
        bool above = false;
        for (const QWidget* other : Desktop::Stacking()) {
            const QRect covers = Desktop::Frame(other);
            if (above && covers.top() <= y && y <= covers.bottom()) {
                std::vector<std::pair<int, int>> left;
                for (const auto& [first, last] : free) {
                    if (first < covers.left()) {
                        left.emplace_back(first, std::min(last, covers.left() - 1));
                    }
                    if (last > covers.right()) {
                        left.emplace_back(std::max(first, covers.right() + 1), last);
                    }
                }
                free = left;
            }
            above = above || other == &window;
        }
        ASSERT_FALSE(free.empty()) << "the title bar is covered";
        const auto widest = std::max_element(free.begin(), free.end(), [](auto a, auto b) {
            return a.second - a.first < b.second - b.first;
        });
        Desktop::Click({(widest->first + widest->second) / 2, y});
    }
    // The window that errors show in, once it shows and is framed.
    static QWidget* ErrorWindowShown(host::ScopedMessageWindow& messages) {
        QWidget* window = &messages.Window();
        const bool shown = Desktop::WaitFor(
            [window] { return window->isVisible() && !Desktop::Frame(window).isEmpty(); });
        return shown ? window : nullptr;
    }
    // Makes `front` the active window with a click, then reports an error:
    // the error window, once shown above it; nothing where it is not.
    static QWidget* ErrorOver(QWidget& front, host::ScopedMessageWindow& messages) {
        ClickIn(front);
        if (!Active(front)) {
            return nullptr;
        }
        Report("over " + front.objectName().toStdString());
        QWidget* errors = ErrorWindowShown(messages);
        return errors && StaysAbove(*errors, front) ? errors : nullptr;
    }
    static bool Active(const QWidget& window) {
        return Desktop::WaitFor([&window] { return QApplication::activeWindow() == &window; });
    }
    static bool StaysAbove(const QWidget& upper, const QWidget& lower) {
        return Desktop::WaitFor([&] { return Desktop::Above(&upper, &lower); });
    }
};

// A window of the given name and place, the frame's top left corner at `at`.
std::unique_ptr<QWidget> Window(const char* name, QRect geometry, QWidget* parent = nullptr) {
    auto window = parent ? std::make_unique<QDialog>(parent) : std::make_unique<QWidget>();
    window->setObjectName(name);
    window->setWindowTitle(name);
    window->setGeometry(geometry);
    return window;
}

// An error shown over a mail window stays above whichever window the user
// then clicks, here the options dialog, a dialog of the explorer.
TEST_F(DesktopTest, TheErrorWindowStaysAboveTheWindowClicked) {
    host::ScopedMessageWindow messages;
    // Each title bar clear of the other windows, however they are stacked.
    auto explorer = Window("explorer", {20, 40, 700, 500});
    auto options = Window("options", {500, 120, 600, 520}, explorer.get());
    auto mail = Window("mail", {40, 580, 400, 200});
    for (QWidget* window : {explorer.get(), options.get(), mail.get()}) {
        Show(*window);
    }
    QWidget* errors = ErrorOver(*mail, messages);
    ASSERT_TRUE(errors);
    for (const char* click : {"first click", "second click"}) {
        SCOPED_TRACE(click);
        ClickIn(*options);
        ASSERT_TRUE(Active(*options));
        EXPECT_TRUE(StaysAbove(*errors, *options));
        EXPECT_EQ(Desktop::TransientFor(errors), options.get());
        EXPECT_EQ(QApplication::activeWindow(), options.get());
    }
}

// The error window opens beside the window in front, its frame wholly on
// the screen, wherever that window was dragged.
TEST_F(DesktopTest, TheErrorWindowOpensBesideTheWindowInFrontWhollyOnTheScreen) {
    const QRect screen = Desktop::Screen();
    // The first time, the error window has not shown yet.
    for (const Qt::Corner corner : {Qt::TopLeftCorner, Qt::TopRightCorner, Qt::BottomLeftCorner}) {
        SCOPED_TRACE(corner == Qt::TopLeftCorner    ? "top left"
                     : corner == Qt::TopRightCorner ? "top right"
                                                    : "bottom left");
        host::ScopedMessageWindow messages;
        auto mail = Window("mail", {200, 200, 600, 380});
        Show(*mail);
        ClickIn(*mail);
        ASSERT_TRUE(Active(*mail));
        // Into the corner, as a drag by its title bar moves it.
        QRect there(QPoint(), Desktop::Frame(mail.get()).size());
        const bool right = corner == Qt::TopRightCorner;
        const bool bottom = corner == Qt::BottomLeftCorner;
        there.moveTo(right ? screen.right() - there.width() + 1 : 0,
                     bottom ? screen.bottom() - there.height() + 1 : 0);
        const auto draggedThere = [&] {
            return Desktop::Frame(mail.get()) == there && mail->frameGeometry() == there;
        };
        Desktop::MoveFrame(mail.get(), there.topLeft());
        Desktop::WaitFor(draggedThere);
        ASSERT_TRUE(draggedThere());
        ASSERT_TRUE(Active(*mail));
        Report("beside the mail window");
        QWidget* errors = ErrorWindowShown(messages);
        ASSERT_TRUE(errors);
        const QRect frame = Desktop::Frame(errors);
        const auto shown = [&frame] {
            return std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " " +
                   std::to_string(frame.width()) + "x" + std::to_string(frame.height());
        };
        EXPECT_TRUE(screen.contains(frame)) << shown();
        EXPECT_FALSE(frame.intersects(there)) << shown();
        errors->close();
    }
}

// With no room beside or below the options dialog at 1280x800, an error
// raised as the add-ins start, before the dialog is active or after, covers
// none of its buttons.
TEST_F(DesktopTest, WithNoRoomBesideTheErrorWindowCoversNoneOfTheButtonsOfTheWindowInFront) {
    for (const bool activeFirst : {false, true}) {
        SCOPED_TRACE(activeFirst ? "once the dialog is active" : "as the dialog opens");
        host::ScopedMessageWindow messages;
        host::OptionsDialog dialog(app);
        dialog.AddPage(std::make_shared<plovanex::UC1>());
        // In the middle of the screen, leaving less than the error window's
        // width on either side, and its height below.
        dialog.setGeometry(340, 97, 600, 620);
        if (activeFirst) {
            Show(dialog);
            ClickIn(dialog);
            ASSERT_TRUE(Active(dialog));
        } else {
            dialog.show();
        }
        Report("as the add-ins start");
        QWidget* errors = ErrorWindowShown(messages);
        ASSERT_TRUE(errors);
        const QRect frame = Desktop::Frame(errors);
        EXPECT_TRUE(Desktop::Screen().contains(frame));
        for (const auto* button : dialog.findChildren<QAbstractButton*>()) {
            if (button->isVisible()) {
                EXPECT_FALSE(
                    frame.intersects(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
                    << button->objectName().toStdString() << " is covered";
            }
        }
        dialog.close();
    }
}

// A chooser that opens modeless over the mail window while an error shows
// there opens above the error window, and stays above it while used.
TEST_F(DesktopTest, AChooserOpenedWhileAnErrorShowsOpensAboveIt) {
    host::ScopedMessageWindow messages;
    auto mail = Window("mail", {100, 100, 600, 400});
    auto* sendAndFile = new QPushButton("Send And File", mail.get());
    auto chooser = Window("frmChooseOutlookFolders4", {0, 0, 500, 380});
    // As the chooser shows itself: over the window that asks for it.
    QObject::connect(sendAndFile, &QPushButton::clicked, chooser.get(), [&chooser] {
        platform::widgets::ShowInFront(chooser.get(), platform::widgets::OwnerWindow());
    });
    Show(*mail);
    QWidget* errors = ErrorOver(*mail, messages);
    ASSERT_TRUE(errors);
    ASSERT_FALSE(Desktop::Frame(errors).contains(sendAndFile->mapToGlobal(QPoint(5, 5))));

    // Opened by the user's click, as the window system sees it.
    Desktop::Click(sendAndFile->mapToGlobal(QPoint(5, 5)));
    ASSERT_TRUE(Active(*chooser));
    EXPECT_TRUE(StaysAbove(*chooser, *errors));
    ClickIn(*chooser);
    EXPECT_TRUE(StaysAbove(*chooser, *errors));
    EXPECT_EQ(QApplication::activeWindow(), chooser.get());
}

// The forms that the options page opens modeless stay above the options
// dialog when the user clicks in it.
TEST_F(DesktopTest, TheFormsOfTheOptionsPageStayAboveTheOptionsDialogClicked) {
    struct Case {
        const char* form;
        const char* button;
    };
    const Case cases[] = {
        {"frmAdvancedOptions", "cmdAdvancedSettings"},
        {"frmOverrides", "cmdManageOverrides"},
    };
    // Mail is filed to a folder without asking, which the overrides adjust.
    platform::settings::SaveSetting(ostrevane::SettingsHelper().SettingsAppName(),
                                    common::keys::SectionPlovanex,
                                    common::keys::PromptOutlookFolder, "False");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        host::OptionsDialog dialog(app);
        dialog.AddPage(std::make_shared<plovanex::UC1>());
        dialog.setGeometry(100, 60, 600, 620);
        Show(dialog);
        ClickIn(dialog);
        ASSERT_TRUE(Active(dialog));
        testkit::Press(dialog, c.button);
        QWidget* form = nullptr;
        ASSERT_TRUE(Desktop::WaitFor([&] {
            form = testkit::ShownWindow(c.form);
            return form && !Desktop::Frame(form).isEmpty();
        }));
        ClickIn(dialog);
        ASSERT_TRUE(Active(dialog));
        EXPECT_TRUE(StaysAbove(*form, dialog));
        // Qt itself raises the form again once it sees the click; the window
        // manager keeps it above for its own part.
        EXPECT_EQ(Desktop::TransientFor(form), &dialog);
        form->close();
        dialog.close();
    }
}

}  // namespace

}  // namespace host_test
