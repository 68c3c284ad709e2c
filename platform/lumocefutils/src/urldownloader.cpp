#include "lumocefutils/urldownloader.h"
