// The CEF wrapper's diagnosis record of the process.
#pragma once

#include <QtGlobal>

class LumoCefDiagnosis {
public:
    static LumoCefDiagnosis* getInstance();
    void setUid(quint64 uid);

private:
    LumoCefDiagnosis() = default;
};
