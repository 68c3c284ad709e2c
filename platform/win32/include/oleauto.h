// Automation values: length-prefixed strings (BSTR) and tagged values (VARIANT).
#pragma once

#include <objbase.h>

typedef OLECHAR* BSTR;
typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
typedef uint16_t USHORT;
typedef int16_t SHORT;

#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

enum VARENUM {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
};

// The members by their usual names; only the kinds above are held.
struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        ULONGLONG ullVal;
        LONG lVal;
        ULONG ulVal;
        INT intVal;
        UINT uintVal;
        SHORT iVal;
        USHORT uiVal;
        CHAR cVal;
        BYTE bVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
    };
};
typedef VARIANT* LPVARIANT;

extern "C" {
// A copy of `text` (null for a null text); freed with SysFreeString.
BSTR SysAllocString(const OLECHAR* text);
void SysFreeString(BSTR text);
// The length in characters, without the terminator.
UINT SysStringLen(BSTR text);
void VariantInit(VARIANT* value);
// Frees what the value holds (a BSTR) and leaves it VT_EMPTY.
HRESULT VariantClear(VARIANT* value);
}
