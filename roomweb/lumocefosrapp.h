// The OSR host process's app: made by the host's entry point and never deleted.
#pragma once

class LumoCefOsrApp {
public:
    static LumoCefOsrApp* instance();
    void run();

private:
    LumoCefOsrApp() = default;
};
