// The client's proxy set-up for CEF.
#pragma once

#include <QString>

// The proxy server text for CEF from the client's network settings; empty for none.
QString initLumoProxy();
