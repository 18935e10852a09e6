/*
 * Builds menus of TMenuItem actions, finds the item for a pressed key, and ties a menu to a
 * control through a dynamic property. Attach stores the menu there; the context menu request and
 * Of read it back, so a later Attach takes effect without reconnecting.
 */
#include "TPopupMenu.h"

#include <QPointer>
#include <QWidget>

Q_DECLARE_METATYPE(QPointer<TPopupMenu>)

namespace {
const char* const PopupProperty = "TPopupMenu";
}

QKeyCombination NormalizedKey(QKeyCombination key) {
    Qt::Key k = key.key();
    if (k == Qt::Key_Enter)
        k = Qt::Key_Return;
    // Both sides of a comparison pass through here: keypad Enter with Ctrl becomes Ctrl+Return and
    // matches an item set to either key.
    return QKeyCombination(key.keyboardModifiers() & ~Qt::KeypadModifier, k);
}

TPopupMenu::TPopupMenu(QWidget* parent, const QString& name) : QMenu(parent) {
    setObjectName(name);
    // Items hidden between two separators leave one line between the groups, not two.
    setSeparatorsCollapsible(true);
    // The key names follow the language the interface has when the menu opens.
    connect(this, &QMenu::aboutToShow, this, [this] {
        for (TMenuItem* item : Items())
            item->UpdateText();
    });
}

TMenuItem* TPopupMenu::Add(const QString& name, const QString& caption, const QKeySequence& shortCut,
                           TNotifyEvent onClick) {
    auto* item = new TMenuItem(this, name);
    item->SetCaption(caption);
    item->SetShortCut(shortCut);
    item->OnClick = std::move(onClick);
    addAction(item);
    return item;
}

QList<TMenuItem*> TPopupMenu::Items() const {
    QList<TMenuItem*> items;
    for (QAction* a : actions())
        if (auto* item = qobject_cast<TMenuItem*>(a))
            items << item;
    return items;
}

TMenuItem* TPopupMenu::FindShortCut(QKeyCombination key) const {
    const QKeyCombination wanted = NormalizedKey(key);
    for (TMenuItem* item : Items()) {
        const QKeySequence s = item->ShortCut();
        // Only single-key shortcuts can match: a sequence such as Ctrl+K, Ctrl+C has count 2 and
        // is passed over, as is an empty one with count 0.
        if (s.count() == 1 && NormalizedKey(s[0]) == wanted && item->isEnabled() && item->isVisible())
            return item;
    }
    return nullptr;
}

bool TPopupMenu::IsShortCut(QKeyCombination key) {
    TMenuItem* item = FindShortCut(key);
    if (!item)
        return false;
    // Click ignores the enabled state, so FindShortCut's filter is what keeps disabled items from
    // running. The key counts as taken even when the item has no handler.
    item->Click();
    return true;
}

void TPopupMenu::Attach(QWidget* control, TPopupMenu* menu) {
    // The QPointer turns null when the menu is destroyed, so Of then answers nullptr instead of a
    // dangling pointer.
    control->setProperty(PopupProperty, QVariant::fromValue(QPointer<TPopupMenu>(menu)));
    // One connection per control, whatever menu it holds at the moment of the request.
    if (!control->property("TPopupMenuConnected").toBool()) {
        control->setProperty("TPopupMenuConnected", true);
        QObject::connect(control, &QWidget::customContextMenuRequested, control,
                         [control](const QPoint& pos) {
                             if (TPopupMenu* m = Of(control))
                                 m->popup(control->mapToGlobal(pos));
                         });
    }
    // With no menu the default policy brings back the control's own context menu handling; the
    // connection stays but gets no requests.
    control->setContextMenuPolicy(menu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
}

TPopupMenu* TPopupMenu::Of(const QWidget* control) {
    return control->property(PopupProperty).value<QPointer<TPopupMenu>>();
}
