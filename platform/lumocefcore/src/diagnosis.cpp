/*
 * Gives one process-wide diagnosis object whose setUid only records the call, with the uid, in the
 * shared call log.
 */
#include "lumocefcore/diagnosis.h"

#include <QString>

#include "state.h"

LumoCefDiagnosis* LumoCefDiagnosis::getInstance() {
    static auto* diagnosis = new LumoCefDiagnosis;
    return diagnosis;
}

void LumoCefDiagnosis::setUid(quint64 uid) {
    lumocefcore::detail::recordCall(QStringLiteral("LumoCefDiagnosis::setUid(%1)").arg(uid));
}
