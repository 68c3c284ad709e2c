// The exported entry over the library's one ProductInfo, built when the library is
// loaded and gone when it is unloaded: each load reads the registry afresh.
#include "prodinfo/prodinfo.h"
#include "prodinfo/productinfo.h"

namespace {
prodinfo::ProductInfo g_productInfo(prodinfo::builtTexts());
}

extern "C" int getProductInfo(const wchar_t* name, wchar_t* buffer, int bufferChars) {
    return g_productInfo.get(name, buffer, bufferChars);
}
