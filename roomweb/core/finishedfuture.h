// A future that already holds its answer, for calls that can answer at once.
#pragma once

#include <QFuture>
#include <QFutureInterface>

template <typename T>
QFuture<T> finishedFuture(const T& value) {
    QFutureInterface<T> promise;
    promise.reportStarted();
    promise.reportResult(value);
    promise.reportFinished();
    return promise.future();
}
