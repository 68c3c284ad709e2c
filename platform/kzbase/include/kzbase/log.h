// The client's logging: named log objects and the module-less log function.
// Texts are UTF-16; level 1 is the ordinary level.
#pragma once

#include <cstdint>

// A client logging object. Its operations are declared in the order of the object's
// virtual table; the unnamed ones are not used by plug-ins.
class LogExport {
public:
    virtual void reserved0() {}
    virtual void reserved1() {}
    // slot 2
    virtual void write(uint16_t level, const char* tag, const char* file, uint16_t line,
                       const char* function, const char16_t* text, const char* moduleName) = 0;
    virtual void reserved3() {}
    // slot 4
    virtual bool isLevelEnabled(uint16_t level) = 0;

protected:
    virtual ~LogExport() = default;
};

// The process-wide log object of that name, created on first use; never freed.
LogExport* GetLogInstance(const wchar_t* name);

// The client's default log.
bool IsLogLevelEnabled(uint16_t level);
void DoLog2(uint16_t level, const char* tag, const char* file, uint16_t line, const char* function,
            const char16_t* text, const char* moduleName);
void FlushLog();
