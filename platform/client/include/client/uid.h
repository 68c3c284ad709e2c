// The client's uid type as its Qt signals and slots spell it. Signature texts are
// matched as written, so a receiver names a uid UID_T wherever the client does.
#pragma once

#include <QtGlobal>

typedef quint64 UID_T;
