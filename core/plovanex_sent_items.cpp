// Items that arrive in Sent Items: the deferred copy and automatic filing.

#include <optional>
#include <vector>

#include "common/error_text.h"
#include "common/settings_keys.h"
#include "common/vb_convert.h"
#include "core/copy_suffix.h"
#include "core/globals.h"
#include "core/plovanex_state.h"
#include "platform/error.h"

namespace plovanex {

namespace keys = common::keys;

// Two settings choose the path. When MoveWanted reads 0, any copy suffix in the billing text is
// dealt with first. Automatic filing runs only when no suffix was found and OverrideSendButton is
// non-zero. A suffixed item is never filed, even when its copy failed or named Sent Items itself,
// because FinishDeferredCopy reports a suffix as found before it tries the copy.
void CPlovanex::State::ItemEvent(outlook::ItemPtr& item) {
    bool handled = false;
    auto& mail = Need(item);
    if (mail.TypeName() == "MailItem" &&
        vb::ToInteger(GetSetting(keys::MoveWanted, int{keys::MoveWantedDefault})) == 0) {
        LogToEngine("QvItemEvent", "Copy wanted for another folder");
        handled = FinishDeferredCopy(item);
    }
    if (!handled && vb::ToInteger(GetSetting(keys::OverrideSendButton,
                                             int{keys::OverrideSendButtonDefault})) != 0) {
        ProcessSentItem(item);
    }
}

// SplitCopySuffix splits the billing text into the original billing and the target's EntryID and
// StoreID. No suffix gives false and changes nothing. Otherwise the billing text is put back.
// Unless the target is Sent Items, a fresh CProcessOneSentItem copies the item there. The result
// is true even when the copy fails.
bool CPlovanex::State::FinishDeferredCopy(outlook::ItemPtr& item) {
    auto& mail = Need(item);
    bool found = false;
    // The billing text is restored and the copy made as one change, read
    // inside it: a failure or an end half-way leaves the suffix for a later
    // try, and a try that another run finished first finds no suffix.
    try {
        outlook::AsOneChange(*Application(), [&] {
            auto suffix = SplitCopySuffix(mail.BillingInformation());
            if (!suffix) {
                return;
            }
            found = true;
            mail.SetBillingInformation(suffix->billing);
            const auto& values = Library();
            // A copy into Sent Items itself would only arrive here again.
            if (suffix->entryId == values.sentItemsEntryId &&
                suffix->storeId == values.sentItemsStoreId) {
                return;
            }
            // This processor is made for this one copy. It is not the `processor` field that
            // ProcessSentItem keeps.
            auto processor = std::make_shared<CProcessOneSentItem>();
            processor->SetolApp(Application());
            std::string who = "QvItemEvent";
            if (!processor->MoveIt(item, suffix->entryId, suffix->storeId, who)) {
                LogToEngine("QvItemEvent",
                            "Error occurred.  Could not move/copy item to desired folder.");
                // The failure is thrown out of the change so that AsOneChange does not complete
                // it. The catch below reports it.
                throw platform::Error(common::kCopyFailed);
            }
        });
    } catch (const std::exception& e) {
        // Any exception from the change is reported under source QvItemEvent with the item's
        // subject, at code 1. `found` keeps whatever it was set to before the error.
        ReportError(common::CopyNotMade(mail.Subject(), e.what()), 1,
                    common::Source("QvItemEvent"));
    }
    return found;
}

// This uses the same MoveWanted gate as ItemEvent. It makes two passes: the first collects the
// sent mail in Sent Items whose suffix resolves to a folder, and the second finishes each copy.
// Each FinishDeferredCopy reads the suffix again inside its own change, so an item another run
// finished in between is left alone.
void CPlovanex::State::FinishDeferredCopies(const outlook::FolderPtr& sentItems) {
    if (vb::ToInteger(GetSetting(keys::MoveWanted, int{keys::MoveWantedDefault})) != 0) {
        return;
    }
    auto nameSpace = Application()->GetNamespace("MAPI");
    // Read before any copy is made: the copies go elsewhere, but a folder
    // list is read afresh at each look.
    std::vector<outlook::ItemPtr> waiting;
    auto items = Need(sentItems).Items();
    // The Items collection is 1-based, and its count is read once before the loop.
    for (int i = 1, count = items->Count(); i <= count; ++i) {
        auto item = items->Item(i);
        if (item->TypeName() != "MailItem" || !item->Sent()) {
            continue;
        }
        auto suffix = SplitCopySuffix(item->BillingInformation());
        if (!suffix) {
            continue;
        }
        // Only a suffix that names a folder of the profile is one of ours.
        try {
            // The folder itself is not used. The call serves as a test that throws when the ids
            // name no folder.
            nameSpace->GetFolderFromID(suffix->entryId, suffix->storeId);
        } catch (const std::exception&) {
            continue;
        }
        waiting.push_back(item);
    }
    for (auto& item : waiting) {
        LogToEngine("QvItemEvent", "Copy wanted for another folder");
        // The result is ignored, because failures are reported inside FinishDeferredCopy.
        FinishDeferredCopy(item);
    }
}

// The body runs under Trapped, and `step` records how far it got. A MeetingItem is not wanted
// (reason 1). A MailItem whose save-sent folder text is non-empty is not wanted (reason 2) unless
// that text equals the Sent Items name. RunNow being on overrides both (reason 3). Example: a mail
// saved to a folder named differently from Sent Items, with RunNow off, logs "ProcessingWanted:
// False" and then reason 2.
bool CPlovanex::State::ProcessSentItem(outlook::ItemPtr& item) {
    const std::string procedure = "ProcessSentItem";
    return Trapped({common::Source(procedure)}, [&](long& step) {
        step = 20;
        auto& mail = Need(item);
        bool wanted = true;
        int reason = 0;
        LogToEngine(procedure, "Subject: " + mail.Subject());
        step = 22;
        auto type = mail.TypeName();
        if (type == "MeetingItem") {
            wanted = false;
            reason = 1;
        }
        const auto& values = Library();
        // Read once: the text does not change while the item is looked at.
        std::optional<std::string> saveIn;
        if (type == "MailItem") {
            LogToEngine(procedure, "Typename: " + type);
            step = 24;
            saveIn = mail.SaveSentMessageFolderText();
            if (!saveIn->empty()) {
                wanted = false;
                reason = 2;
            }
            step = 26;
            // The optional compares equal only when it is set and holds the same text, so a
            // non-mail item never matches here.
            if (saveIn == values.sentItemsName) {
                wanted = true;
            }
        }
        step = 28;
        if (GetSetting(keys::RunNow, keys::RunNowDefault) == keys::OnText) {
            wanted = false;
            reason = 3;
        }
        step = 30;
        LogToEngine(procedure, "ProcessingWanted: " + vb::BooleanText(wanted));
        if (!wanted) {
            LogToEngine(procedure, "Reasoning: " + vb::NumberText(reason));
        }
        // For a non-mail item the text is read only here, and only for the log lines below.
        if (!saveIn) {
            saveIn = mail.SaveSentMessageFolderText();
        }
        LogToEngine(procedure, "SaveSentMessageFolder: " + *saveIn);
        LogToEngine(procedure, "SaveSentMessageFolderName: " + values.sentItemsName);
        step = 32;
        if (wanted) {
            // The processor is made on first use and kept in State, so later sent items share it.
            if (!processor) {
                auto made = std::make_shared<CProcessOneSentItem>();
                made->SetolApp(Application());
                processor = made;
            }
            LogToEngine(procedure, "Processing one item");
            processor->processOneSentItem(item);
        }
        LogToEngine(procedure, "Leaving");
        return true;
    });
}

// This reads the item's NTLoginName property and logs its value. When the property is absent, it
// logs a warning and returns an empty text.
std::string CPlovanex::State::GetSenderNTUserName(outlook::ItemPtr& item) {
    const std::string procedure = "GetSenderNTUserName";
    return Trapped({common::Source(procedure)}, [&](long& step) -> std::string {
        step = 2;
        auto properties = Need(item).ItemProperties();
        step = 4;
        auto property = Need(properties).Item("NTLoginName");
        step = 6;
        if (!property) {
            LogToEngine(procedure, "Warning: Could not find property 'NTLoginName'");
            return "";
        }
        LogToEngine(procedure, "myItemProperty.Value = " + property->Value());
        step = 8;
        return property->Value();
    });
}

}  // namespace plovanex
