// How answers reach the callers' callbacks: the testing header chooses.
#pragma once

#include <QString>

#include "farobject/farobjectclient.h"

namespace farobject::detail {

// True when a call to a node of this process is to be answered before invoke returns.
bool answersInsideCalls();
// Hands an answer to its callback as the chosen mode says.
void deliverAnswer(weftrpc::InvokeCallback callback, void* receiver, const weftrpc::Variant& value);
// Records a call a node received.
void recordCall(const QString& call);
// The part of testing::reset() that restores the answers and the calls.
void resetAnswers();

}  // namespace farobject::detail
