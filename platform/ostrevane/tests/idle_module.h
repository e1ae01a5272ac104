/*
 * Answers every IModuleAPI call through its ModuleResult out-parameter with a fixed value: zero
 * for startup, shutdown, the explorer and inspector window calls, the button, menu and hotkey
 * actions and the item event, the text "noerror" for a sent message, and "1.0.0" for Version. No
 * argument is read and no state is kept, so one instance serves any number of calls in any order.
 */
#pragma once

// A module for tests that answers every call of the host and does nothing;
// a test's module overrides the calls it is about.

#include <string>

#include "platform/ostrevane/module_api.h"

namespace ostrevane_test {

class IdleModule : public ostrevane::IModuleAPI {
  public:
    void QvStartup(ostrevane::EnginePtr&, ostrevane::ModuleResult& r) override { r = 0; }
    void QvShutdown(ostrevane::ModuleResult& r) override { r = 0; }
    // The only call, besides Version, whose answer is a text rather than a number.
    void QvSendMessage(const std::string&, ostrevane::ModuleResult& r) override {
        r = std::string("noerror");
    }
    void QvExplorerOpen(outlook::ExplorerPtr, ostrevane::ModuleResult& r) override { r = 0; }
    void QvExplorerClose(outlook::ExplorerPtr, ostrevane::ModuleResult& r) override { r = 0; }
    void QvExplorerActivate(outlook::ExplorerPtr, ostrevane::ModuleResult& r) override { r = 0; }
    void QvExplorerDeactivate(outlook::ExplorerPtr, ostrevane::ModuleResult& r) override { r = 0; }
    void QvInspectorOpen(outlook::InspectorPtr, ostrevane::ModuleResult& r) override { r = 0; }
    void QvInspectorClose(outlook::InspectorPtr, ostrevane::ModuleResult& r) override { r = 0; }
    void QvInspectorActivate(outlook::InspectorPtr, ostrevane::ModuleResult& r) override { r = 0; }
    void QvInspectorDeactivate(outlook::InspectorPtr, ostrevane::ModuleResult& r) override {
        r = 0;
    }
    void QvButtonAction(std::int32_t, const std::string&, ostrevane::ModuleResult& r) override {
        r = 0;
    }
    void QvMenuAction(std::int32_t, const std::string&, ostrevane::ModuleResult& r) override {
        r = 0;
    }
    void QvHotkeyAction(std::int32_t, ostrevane::ModuleResult& r) override { r = 0; }
    // The reference arguments are left as they came; only r is set.
    void QvItemEvent(std::int32_t&, outlook::ItemPtr&, bool&, std::string&, std::string&,
                     ostrevane::ModuleResult& r) override {
        r = 0;
    }
    // A fixed text, whatever the module does.
    void Version(ostrevane::ModuleResult& r) override { r = std::string("1.0.0"); }
};

}  // namespace ostrevane_test
