// A module that holds a mail window as it opens, for the tests that stop a
// send at that moment: while the file "hold-inspector" is in OSTREVANE_HOME,
// QvInspectorOpen writes "inspector-held" beside it and waits until the
// file goes.

#include <time.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/ostrevane/module.h"
#include "platform/ostrevane/module_api.h"
#include "platform/ostrevane/tests/idle_module.h"

namespace {

namespace fs = std::filesystem;

// Counts the Module objects now alive, so DllCanUnloadNow can refuse unloading while any exists.
std::atomic<int> liveObjects{0};

class Module : public ostrevane::ModuleObject, public ostrevane_test::IdleModule {
  public:
    Module() { ++liveObjects; }
    ~Module() override { --liveObjects; }

    void RegistryName(ostrevane::ModuleResult& r) override { r = std::string("HoldModule"); }
    void FriendlyName(ostrevane::ModuleResult& r) override { r = std::string("Hold Module"); }
    void QvInspectorOpen(outlook::InspectorPtr, ostrevane::ModuleResult& r) override {
        const char* home = std::getenv("OSTREVANE_HOME");
        // Falls back to the current directory when OSTREVANE_HOME is unset.
        const fs::path hold = fs::path(home ? home : ".") / "hold-inspector";
        if (fs::exists(hold)) {
            std::ofstream(hold.parent_path() / "inspector-held") << "held\n";
            // A 10 ms pause between checks; the caller's thread stays blocked until the file is
            // removed.
            const timespec pause{0, 10'000'000};
            while (fs::exists(hold)) {
                nanosleep(&pause, nullptr);
            }
        }
        // The result is 0 whether or not the window was held.
        r = 0;
    }
};

class Factory : public ostrevane::ClassFactory {
  public:
    ostrevane::ModuleObjectPtr CreateInstance() override { return std::make_shared<Module>(); }
};

constexpr char kClass[] = "HoldModule.Module";
// One factory for the whole module; DllGetClassObject hands out its address, so callers share it
// and must not free it.
Factory factory;

}  // namespace

extern "C" {

int DllRegisterServer(ostrevane::ClassRegistrar* registrar) {
    // Registering and unregistering both only name kClass to the registrar.
    registrar->Class(kClass);
    return ostrevane::kModuleOk;
}

int DllUnregisterServer(ostrevane::ClassRegistrar* registrar) {
    registrar->Class(kClass);
    return ostrevane::kModuleOk;
}

int DllGetClassObject(const char* className, ostrevane::ClassFactory** result) {
    // Any other class name gets kClassNotAvailable and leaves *result untouched.
    if (std::strcmp(className, kClass) != 0) {
        return ostrevane::kClassNotAvailable;
    }
    *result = &factory;
    return ostrevane::kModuleOk;
}

int DllCanUnloadNow() {
    return liveObjects == 0 ? ostrevane::kModuleOk : ostrevane::kModuleFalse;
}
}
