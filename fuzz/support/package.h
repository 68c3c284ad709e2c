// A binary resource package (the format of Qt's rcc, version 1) holding
// ":/web/<name>/index.html" for each name: the JavaScript and asset packages of the web
// component, as targets that register page folders need them.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace fuzz {

QByteArray package(const QStringList& names);

}  // namespace fuzz
