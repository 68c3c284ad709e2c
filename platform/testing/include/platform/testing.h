// Resetting every stand-in at once. Only tests and stand-in programs include this.
//
// Each stand-in registers its reset() when it is loaded (see ResetRegistration);
// resetAll() runs those of the stand-ins in the process. The test programs' main calls
// it after every test, so that no test sees what another one set or recorded.
#pragma once

namespace platform::testing {

// Runs the reset() of every stand-in loaded in the process, in the reverse order of
// their loading: a library is loaded after the ones it uses, so each stand-in is reset
// while those below it still hold their state (the client's objects are released before
// the base library forgets its components, the Windows API comes last).
//
// Whatever holds a stand-in's objects (the app, the component root) must be gone first.
void resetAll();

// Registers a stand-in's reset() for the life of the object: a stand-in defines one at
// namespace scope, so that it is registered on loading and removed on unloading.
class ResetRegistration {
public:
    explicit ResetRegistration(void (*reset)());
    ~ResetRegistration();
    ResetRegistration(const ResetRegistration&) = delete;
    ResetRegistration& operator=(const ResetRegistration&) = delete;

private:
    void (*m_reset)();
};

}  // namespace platform::testing
