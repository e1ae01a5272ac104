// A module for the loader's tests. Built once complete and once without
// each entry point (OMIT_<entry point>).

#include <atomic>
#include <cstring>
#include <stdexcept>

#include "platform/ostrevane/module.h"
#include "platform/ostrevane/module_api.h"
#include "platform/ostrevane/tests/idle_module.h"
#include "platform/ostrevane/tests/test_module.h"

namespace {

// Counts live Module instances; DllCanUnloadNow allows unloading only at zero. Plain instances are
// not counted.
std::atomic<int> liveObjects{0};

class Module : public ostrevane::ModuleObject,
               public ostrevane_test::IdleModule,
               public ITestGreeter {
  public:
    // The constructor and destructor keep liveObjects in step with each Module's lifetime.
    Module() { ++liveObjects; }
    ~Module() override { --liveObjects; }

    std::string Greeting() override { return "hello from the test module"; }

    void RegistryName(ostrevane::ModuleResult& r) override { r = std::string("TestModule"); }
    void FriendlyName(ostrevane::ModuleResult& r) override { r = std::string("Test Module"); }
};

// A plain class with only the common base.
class Plain : public ostrevane::ModuleObject {};

class Factory : public ostrevane::ClassFactory {
  public:
    enum Kind { kModule, kPlain, kNothing, kThrows };
    explicit Factory(Kind kind) : kind_(kind) {}
    // The kind fixed at construction picks the outcome: a Module, a Plain, a null pointer, or a
    // thrown std::runtime_error.
    ostrevane::ModuleObjectPtr CreateInstance() override {
        switch (kind_) {
            case kModule:
                return std::make_shared<Module>();
            case kPlain:
                return std::make_shared<Plain>();
            case kNothing:
                return nullptr;
            case kThrows:
                break;
        }
        throw std::runtime_error("out of widgets");
    }

  private:
    Kind kind_;
};

struct Class {
    const char* name;
    Factory factory;
};

// DllGetClassObject hands out pointers into this static table, so the factories stay valid while
// the module is loaded.
Class classes[] = {
    {"TestModule.Module", Factory(Factory::kModule)},
    {"TestModule.Plain", Factory(Factory::kPlain)},
    {"TestModule.Nothing", Factory(Factory::kNothing)},
    {"TestModule.Throws", Factory(Factory::kThrows)},
};

// Registers the names in table order and always reports kModuleOk; register and unregister share
// it, so both see the same names.
int NameClasses(ostrevane::ClassRegistrar* registrar) {
    for (auto& c : classes) {
        registrar->Class(c.name);
    }
    return ostrevane::kModuleOk;
}

}  // namespace

extern "C" {

#ifndef OMIT_NoRegister
int DllRegisterServer(ostrevane::ClassRegistrar* registrar) {
    return NameClasses(registrar);
}
#endif

#ifndef OMIT_NoUnregister
int DllUnregisterServer(ostrevane::ClassRegistrar* registrar) {
    return NameClasses(registrar);
}
#endif

#ifndef OMIT_NoGetClassObject
// Exact, case-sensitive match on the name; on a miss *factory is left untouched. className must
// not be null, since strcmp reads it.
int DllGetClassObject(const char* className, ostrevane::ClassFactory** factory) {
    for (auto& c : classes) {
        if (std::strcmp(c.name, className) == 0) {
            *factory = &c.factory;
            return ostrevane::kModuleOk;
        }
    }
    return ostrevane::kClassNotAvailable;
}
#endif

#ifndef OMIT_NoCanUnloadNow
int DllCanUnloadNow() {
    // Gives kModuleFalse while any Module made by the factory is still alive.
    return liveObjects == 0 ? ostrevane::kModuleOk : ostrevane::kModuleFalse;
}
#endif
}
