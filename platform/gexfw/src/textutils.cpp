#include "gexfw/textutils.h"

#include <functional>

#include "gexfw/testing.h"
#include "state.h"

namespace {

std::function<QString(const QString&)>& nameFormat() {
    static auto* format = new std::function<QString(const QString&)>;
    return *format;
}

}  // namespace

namespace gextextutils {

// Partly emulated: the client's rules are not known; the name comes back as it is, or
// as the format a test set gives it.
QString formatName(const QString& name) {
    const std::function<QString(const QString&)>& format = nameFormat();
    return format ? format(name) : name;
}

}  // namespace gextextutils

namespace gexfw::testing {

void setNameFormat(std::function<QString(const QString&)> format) {
    nameFormat() = std::move(format);
}

}  // namespace gexfw::testing

namespace gexfw::detail {

void resetTextUtils() {
    nameFormat() = nullptr;
}

}  // namespace gexfw::detail
