// A pop-up menu holding menu items. Attached to a control (or a form) it pops up on the context
// menu request, and its items' shortcuts are asked first when a key is pressed in that control.
#pragma once

#include "TMenuItem.h"

#include <QKeyCombination>
#include <QMenu>

class TPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TPopupMenu(QWidget* parent = nullptr, const QString& name = {});

    // Appends an item owned by the menu.
    TMenuItem* Add(const QString& name, const QString& caption, const QKeySequence& shortCut = {},
                   TNotifyEvent onClick = {});
    QList<TMenuItem*> Items() const;
    // The first enabled and visible item with that shortcut, or none.
    TMenuItem* FindShortCut(QKeyCombination key) const;
    // Runs the item that takes key and answers true, or answers false.
    bool IsShortCut(QKeyCombination key);

    // control's pop-up menu from now on (nullptr removes it).
    static void Attach(QWidget* control, TPopupMenu* menu);
    static TPopupMenu* Of(const QWidget* control);
};

// A key as the menus compare it: the keypad's Enter counts as Return, the keypad flag is dropped.
QKeyCombination NormalizedKey(QKeyCombination key);
