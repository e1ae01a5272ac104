/*
 * Helpers shared by the option forms: converting stored setting text into control values and back,
 * small string helpers, a filter that lets a text box only shrink, a common layout, and the close
 * and unload flow of ModelessForm. Conversions from stored text raise RefusedValue naming the
 * reason, the text and its key, so a caller can report one bad value and carry on. ModelessForm
 * compares Shown() with the snapshot MarkLoaded took to decide whether a close asks to save.
 * Unload does its work at most once, then the widget is deleted later by the event loop.
 */
#include "options/form_support.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cctype>

#include "common/error_text.h"
#include "common/vb_convert.h"
#include "platform/error.h"
#include "platform/widgets/message_box.h"
#include "platform/widgets/owner_window.h"

namespace plovanex {

namespace {

[[noreturn]] void Refuse(const std::string& reason, const std::string& text,
                         const std::string& key) {
    // The message joins the reason, the quoted text and the key, so a report names which stored
    // value was refused.
    throw RefusedValue(reason + " (\"" + text + "\" stored under " + key + ")");
}

// The stored text as a 16-bit number.
std::int16_t NumberOf(const std::string& text, const std::string& key) {
    // Any failure from vb::ToInteger becomes a RefusedValue carrying its own message.
    try {
        return vb::ToInteger(text);
    } catch (const std::exception& e) {
        Refuse(e.what(), text, key);
    }
}

class DropTyping : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Backspace and Delete pass even if they carry a control character as text, since they
            // only shorten the text.
            const bool shortens = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
            // Paste (Shift+Insert too) and undo lengthen the text without typing a character.
            const bool lengthens = key->matches(QKeySequence::Paste) ||
                                   key->matches(QKeySequence::Undo) ||
                                   key->matches(QKeySequence::Redo);
            // Any other key that produces text would insert it, so returning true consumes it;
            // keys with no text, such as arrows, pass on.
            if (lengthens || (!shortens && !key->text().isEmpty())) {
                return true;
            }
        }
        // A middle click pastes the selection where the window system has one.
        if ((event->type() == QEvent::MouseButtonPress ||
             event->type() == QEvent::MouseButtonRelease) &&
            static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) {
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int ListIndexOf(const std::string& text, const std::string& key, int listCount) {
    const int index = NumberOf(text, key);
    // -1 stands for no selection; with listCount 4, "3" passes while "4" and "-2" are refused.
    if (index < -1 || index >= listCount) {
        Refuse("Invalid property value", text, key);
    }
    return index;
}

Qt::CheckState CheckStateOf(const std::string& text, const std::string& key) {
    switch (NumberOf(text, key)) {
        case 0:
            return Qt::Unchecked;
        case 1:
            return Qt::Checked;
        case 2:
            return Qt::PartiallyChecked;
        default:
            // Any other number, such as 3, is refused; Refuse never returns, so no value is needed
            // after the switch.
            Refuse("Invalid property value", text, key);
    }
}

bool BooleanOf(const std::string& text, const std::string& key) {
    try {
        return vb::ToBoolean(text);
    } catch (const std::exception& e) {
        Refuse(e.what(), text, key);
    }
}

std::string CheckValueText(Qt::CheckState state) {
    switch (state) {
        case Qt::Checked:
            return "1";
        case Qt::PartiallyChecked:
            return "2";
        default:
            return "0";
    }
}

std::string Trim(const std::string& text) {
    // Only spaces count as blanks, not tabs: "  ab " gives first 2 and last 3, so substr(2, 2) is
    // "ab"; empty or all-space text gives "".
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
    // Sizes are compared first so std::equal never reads past b; the unsigned char cast keeps
    // std::tolower defined for bytes above 127.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

void TakeNoTyping(QWidget* box) {
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setAcceptDrops(false);
    // The filter is parented to the box and goes with it; no context menu and no drops close the
    // other routes that would add text.
    box->installEventFilter(new DropTyping(box));
}

void StackAboveButtons(QWidget* form, std::initializer_list<QWidget*> frames, QWidget* ok,
                       QWidget* cancel) {
    auto* layout = new QVBoxLayout(form);
    for (QWidget* frame : frames) {
        layout->addWidget(frame);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

void ModelessForm::ShowModeless() {
    platform::widgets::ShowInFront(this, parentWidget());
}

void ModelessForm::Unload() {
    if (unloaded_) {
        return;
    }
    // The flag is set before Form_Unload, so a close or unload reached from inside it returns at
    // once.
    unloaded_ = true;
    Form_Unload();
    hide();
    deleteLater();
}

void ModelessForm::closeEvent(QCloseEvent* event) {
    using namespace platform::widgets;
    // Only a form whose shown values differ from its snapshot asks; an unchanged form closes
    // without a question.
    if (!unloaded_ && Shown() != loaded_) {
        const int answer =
            MsgBox(common::kSaveChangesQuestion, vbYesNoCancel, windowTitle().toStdString(), this);
        if (answer == vbYes) {
            SaveChanges();
        } else if (answer == vbNo) {
            Unload();
        }
        // A Yes whose OK refuses does not unload, and Cancel never does, so in both cases the
        // close is ignored and the window stays.
        if (!unloaded_) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // When the answer already unloaded the form, this call returns on the flag.
    Unload();
}

}  // namespace plovanex
