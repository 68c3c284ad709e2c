// Files of the client's cache that parts of the plug-in name alike: a folder of the cache
// by name, and a web address's hash name. Nothing is kept; any thread.
#pragma once

#include <QString>

namespace lumo {

// The client's cache folder followed by `name`, made (with its parents) when missing.
QString cacheFolder(const QString& name);
// The hash text of the address's Latin-1 bytes, as files of the cache are named.
QString urlHashName(const QString& url);
// The cache file of the avatar picture at `url`: its hash name in the cache's
// "imheadphoto" folder. The folder is made when missing.
QString avatarFile(const QString& url);

}  // namespace lumo
