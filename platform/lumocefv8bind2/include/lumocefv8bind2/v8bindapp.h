// The JavaScript binding: one per process.
#pragma once

class LumoCefV8BindApp2 {
public:
    static LumoCefV8BindApp2* getInstance();

private:
    LumoCefV8BindApp2() = default;
};
