/*
 * Shows a key value as the matching text from a second dataset, the list. Each item carries its
 * row's text and key, and its index equals the row number, which lets a pick move the list's
 * cursor as well. The key lives in the bound field, or in m_keyValue when there is no data source.
 * Changes to the list lead to ReloadList, which rebuilds the items and looks up the same key
 * again. A pick goes through Picked: the key is written first, then the list moves, then OnClick
 * runs.
 */
#include "TDBLookupComboBox.h"

#include "ControlLook.h"
#include "TApplication.h"
#include "TFieldDataLink.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/Variants.h"

#include <QKeyEvent>

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent, const QString& name)
    : TControl<QComboBox>(parent), TDataAware(this) {
    setObjectName(name);
    Link()->DataChange = [this] {
        // A bound control whose field is not available shows no selection; an unbound one keeps
        // the key it holds.
        if (const TField* field = Link()->Field())
            ShowKey(field->Value());
        else if (DataSource())
            ShowKey(QVariant());
    };
    connect(this, &QComboBox::activated, this, &TDBLookupComboBox::Picked);
}

void TDBLookupComboBox::SetListSource(TDataSource* source) {
    // Disconnects just the list's own signals, so other connections of this control stay in place.
    for (const QMetaObject::Connection& c : std::as_const(m_listConnections))
        disconnect(c);
    m_listConnections.clear();
    m_listSource = source;
    if (source) {
        m_listConnections << connect(source, &TDataSource::ActiveChanged, this,
                                     &TDBLookupComboBox::ReloadList)
                          << connect(source, &TDataSource::DataSetChanged, this,
                                     &TDBLookupComboBox::ReloadList);
    }
    ReloadList();
}

void TDBLookupComboBox::SetKeyField(const QString& name) {
    m_keyField = name;
    ReloadList();
}

void TDBLookupComboBox::SetListField(const QString& name) {
    m_listField = name;
    ReloadList();
}

// One item per row of the list, in the rows' order, so that an item's index is its row.
void TDBLookupComboBox::ReloadList() {
    // Read before clear(), so the selection can be restored once the items are rebuilt.
    const QVariant key = KeyValue();
    clear();
    TDataSet* list = m_listSource && m_listSource->State() != dsInactive ? m_listSource->DataSet() : nullptr;
    const TField* keyField = list && !m_keyField.isEmpty() ? list->FindField(m_keyField) : nullptr;
    const TField* listField = list && !m_listField.isEmpty() ? list->FindField(m_listField) : nullptr;
    // Until the list is open and both field names are set and found, the box stays empty. The
    // setters may therefore be called in any order, each one trying the load again.
    if (keyField && listField) {
        for (int row = 0; row < list->RowCount(); ++row)
            addItem(VarToStr(list->ValueAt(row, listField->Index())), list->ValueAt(row, keyField->Index()));
    }
    ShowKey(key);
}

// Searches from the top, so with duplicate keys the first row wins; -1 means the key is not in the
// list.
int TDBLookupComboBox::IndexOfKey(const QVariant& key) const {
    for (int i = 0; i < count(); ++i)
        if (SameValue(itemData(i), key))
            return i;
    return -1;
}

void TDBLookupComboBox::ShowKey(const QVariant& key) {
    // The key is kept even when no item matches it, so an unbound control shows it as soon as a
    // later reload brings its row.
    if (!DataSource())
        m_keyValue = key;
    setCurrentIndex(IndexOfKey(key));
}

QVariant TDBLookupComboBox::KeyValue() const {
    if (DataSource()) {
        const TField* field = Link()->Field();
        return field ? field->Value() : QVariant();
    }
    return m_keyValue;
}

void TDBLookupComboBox::SetKeyValue(const QVariant& key) {
    if (DataSource()) {
        if (Link()->Edit())
            Link()->Field()->SetValue(key);
    } else {
        ShowKey(key);
    }
    LocateInList(key);
}

void TDBLookupComboBox::LocateInList(const QVariant& key) {
    // With keys 10, 20 and 30 in rows 0 to 2, key 20 gives index 1 and the list's cursor moves to
    // row 1. A key that is not found leaves the cursor where it is.
    const int index = IndexOfKey(key);
    if (index >= 0 && m_listSource && m_listSource->DataSet())
        m_listSource->DataSet()->MoveToRow(index);
}

void TDBLookupComboBox::Picked(int index) {
    // Taken before the write, so the steps below do not depend on the items should the write cause
    // a reload.
    const QVariant key = itemData(index);
    if (!WriteFromUser(this, [&](TField* field) { field->SetValue(key); }))
        return;
    // Without a data source no link reports the new value, so the key is stored here.
    if (!DataSource())
        ShowKey(key);
    LocateInList(key);
    if (const TNotifyEvent handler = OnClick)
        Application()->Guard(this, [&] { handler(this); });
}

void TDBLookupComboBox::SetReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    Link()->ReadOnly = readOnly;
}

QColor TDBLookupComboBox::Color() const {
    return ControlColor(this);
}
void TDBLookupComboBox::SetColor(const QColor& color) {
    SetControlColor(this, color);
}

void TDBLookupComboBox::showPopup() {
    if (m_readOnly)
        return;
    m_popupShown = true;
    QComboBox::showPopup();
}

// The close-up handler runs after the list's pick was written: the pick arrives right after the
// list hides, so the handler waits for the events of this moment.
void TDBLookupComboBox::hidePopup() {
    QComboBox::hidePopup();
    // Qt can call hidePopup with no list open; the flag gives one close-up for each opening.
    if (!m_popupShown)
        return;
    m_popupShown = false;
    // With this as the context object, the queued call is dropped if the control is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (const TNotifyEvent handler = OnCloseUp)
                Application()->Guard(this, [&] { handler(this); });
        },
        Qt::QueuedConnection);
}

void TDBLookupComboBox::keyPressEvent(QKeyEvent* event) {
    if (ControlKeyPress(this, event))
        return;
    // The key handlers above still run on a read-only control. Ignoring the event then offers the
    // key to the parent instead of letting it change the selection.
    if (m_readOnly) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TDBLookupComboBox::wheelEvent(QWheelEvent* event) {
    // Over a closed box the wheel steps through the items, which would count as a pick.
    if (m_readOnly)
        return;
    QComboBox::wheelEvent(event);
}
