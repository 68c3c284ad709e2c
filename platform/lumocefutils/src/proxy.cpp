#include "lumocefutils/proxy.h"
