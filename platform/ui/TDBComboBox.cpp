/*
 * Matches a field's text to a fixed list of items and writes the picked item's text back, running
 * OnChange after the write succeeds.
 */
#include "TDBComboBox.h"

#include "TApplication.h"
#include "TFieldDataLink.h"

#include "platform/db/TField.h"

TDBComboBox::TDBComboBox(QWidget* parent, const QString& name)
    : TControl<QComboBox>(parent), TDataAware(this) {
    setObjectName(name);
    Link()->DataChange = [this] { ShowField(); };
    connect(this, &QComboBox::activated, this, &TDBComboBox::Picked);
}

void TDBComboBox::SetItems(const QStringList& items) {
    clear();
    addItems(items);
    // Refilling lost the selection, so the field's text is looked up again among the new items.
    ShowField();
}

void TDBComboBox::ShowField() {
    const TField* field = Link()->Field();
    // Text missing from the items gives -1, which shows no selection.
    setCurrentIndex(field ? findText(field->AsString()) : -1);
}

void TDBComboBox::Picked(int index) {
    if (!WriteFromUser(this, [&](TField* field) { field->SetAsString(itemText(index)); }))
        return;
    if (const TNotifyEvent handler = OnChange)
        Application()->Guard(this, [&] { handler(this); });
}
