// Identity values of the own user and of the web component, cached for the process
// once read successfully (unlocked: GUI thread only). Those that go through
// com_service::getService throw when the client lacks the service or interface.
#pragma once

#include <QString>
#include <cstdint>

namespace lumo {
// The own uid; read again while it is 0. Throws without the authentication service.
uint64_t myUid();
// The number named by the web component's version folder (131330 prints as 2.1.2);
// 0, and read again next time, when the path has no such folder. Throws without the
// component information.
uint32_t versionNumber();
// The number that versionNumber reads from a component path ("<...>/<number>/<file or
// nothing>"): the leading decimal digits of the folder before the last separator; 0 when
// there is no such folder, it starts with no digit or the number passes 32 bits.
uint32_t versionNumberOf(const QString& componentPath);
// "major.minor.patch" of versionNumber(); "0.0.0" (not kept) until a number is read.
QString versionString();
}  // namespace lumo

namespace com_service {
// The web component's version folder; throws without the component information.
QString componentPath();
// The friend module's template folder beside the web component; throws likewise.
QString friendTemplateDir();
// The top channel id, kept from the first non-zero read for the life of the process.
uint32_t cachedSid();
uint32_t currentSubSid();
}  // namespace com_service

namespace lumoutils {
// The client's "ProductVersionForStat" configuration text; empty without the service.
QString productVersionForStat();
}  // namespace lumoutils

// True when the process is the client itself (its program or main-frame library is loaded).
bool isInsideClientProcess();
