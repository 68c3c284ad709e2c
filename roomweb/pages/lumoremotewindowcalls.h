// The values that cross to and from the other process's remote window service: the
// wire form of call arguments, the answer of "openBrowserWindow" and the data of its
// "pageErrored" signal.
#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include "weftrpc/variant.h"

namespace remotewindow {

// A text as a UTF-8 character string.
weftrpc::Variant wireText(const QString& text);
// Window ids as a list of ints.
weftrpc::Variant wireWindowIds(const QVariantList& windowIds);
// A page's window options as the fixed key table sends them: twelve keys always (at
// their defaults when absent), "x", "y", "border", "captionRects" and "sharemem" only
// when present; other keys of the page stay here.
weftrpc::Variant wireOptions(const QVariantMap& options);

// The answer of "openBrowserWindow": a map whose every value reads as an int (true is 1,
// a value of another type 0); empty when the stream holds no map.
QVariantMap readOpenAnswer(weftrpc::Stream& reply);

struct PageError {
    int windowId = 0;
    QString failedUrl;
    int statusCode = 0;
};
// The data of "pageErrored": a list of the window id, the failed url and the status code
// (the numbers read as unsigned 32-bit and passed on as int); false when it holds no list
// of at least three elements.
bool readPageError(weftrpc::Stream& data, PageError* error);

}  // namespace remotewindow
