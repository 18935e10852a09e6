// What the window tests share: showing a form as the active window of the offscreen platform,
// pressing keys where the focus is, clicking where the user sees a control, and failing the test
// when a step scripted for later never ran.
#pragma once

#include "platform/ui/TForm.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QtTest>

// Shows form (not modally) as the active window, so that focus moves work.
inline bool showActive(TForm* form) {
    form->Show();
    QApplication::setActiveWindow(form);
    return QTest::qWaitForWindowActive(form);
}

// A key pressed where the focus is, as the window system delivers it. While a busy machine has not
// yet told the modal window it is active again, the key goes to that window.
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target)
        target = QApplication::activeModalWidget();
    QVERIFY2(target, "no window to take the key");
    QTest::keyClick(target, key, modifiers);
}

// A key typed while window has the keyboard, as a window system without a keyboard grab (the
// remote display) delivers it: offered to the window first, where an open drop-down list takes
// its keys, then pressed where the focus is by then.
inline void pressAtWindow(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QVERIFY2(window->windowHandle(), "the window is not shown");
    QTest::keyClick(window->windowHandle(), key, modifiers);
}

// A click in the middle of control as its window shows it: the click goes to whatever widget lies
// at that point, so a covered control is not the one clicked.
inline void clickWhereSeen(QWidget* control, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* window = control->window();
    const QPoint at = control->mapTo(window, control->rect().center());
    QWidget* under = window->childAt(at);
    if (!under)
        under = window;
    QTest::mouseClick(under, button, {}, under->mapFrom(window, at));
}

// A right click in the middle of control as its window shows it: the widget at that point gets the
// context menu request the window system sends on a right click.
inline void contextMenuWhereSeen(QWidget* control) {
    QWidget* window = control->window();
    const QPoint at = control->mapTo(window, control->rect().center());
    QWidget* under = window->childAt(at);
    if (!under)
        under = window;
    const QPoint local = under->mapFrom(window, at);
    QTest::mouseClick(under, Qt::RightButton, {}, local);
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, under->mapToGlobal(local));
    QApplication::sendEvent(under, &event);
}

// The entries a pop-up menu shows, in order (separators as "-"); collapsed separators are left out.
inline QStringList shownEntries(const QMenu* menu) {
    QStringList entries;
    for (QAction* a : menu->actions())
        if (!menu->actionGeometry(a).isEmpty())
            entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return entries;
}

// Whether control lies whole inside its window.
inline bool insideItsWindow(const QWidget* control) {
    const QWidget* window = control->window();
    return window->rect().contains(QRect(control->mapTo(window, QPoint(0, 0)), control->size()));
}

// Fails the running test, from a destructor or a timer where QFAIL cannot return: a step
// scripted to run inside a window did not run, so its checks were never made.
inline void failUnrun(const QString& what) {
    if (!QTest::currentTestFailed())
        QTest::qFail(qPrintable(what), __FILE__, __LINE__);
}
