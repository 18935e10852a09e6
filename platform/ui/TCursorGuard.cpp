/*
 * Pushes an override cursor and pops it again, so nested guards unwind in order.
 */
#include "TCursorGuard.h"

#include <QCursor>
#include <QGuiApplication>

TCursorGuard::TCursorGuard(Qt::CursorShape shape) {
    QGuiApplication::setOverrideCursor(QCursor(shape));
}

TCursorGuard::~TCursorGuard() {
    QGuiApplication::restoreOverrideCursor();
}
