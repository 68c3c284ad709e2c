#include "lumocefv8bind2/v8bindapp.h"

LumoCefV8BindApp2* LumoCefV8BindApp2::getInstance() {
    static auto* app = new LumoCefV8BindApp2;
    return app;
}
