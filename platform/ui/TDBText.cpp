/*
 * Refreshes a label from its field's display text at each data change, and blanks it without a
 * field.
 */
#include "TDBText.h"

#include "TFieldDataLink.h"

#include "platform/db/TField.h"

TDBText::TDBText(QWidget* parent, const QString& name) : QLabel(parent), TDataAware(this) {
    setObjectName(name);
    // Markup inside field data is shown literally instead of being rendered.
    setTextFormat(Qt::PlainText);
    Link()->DataChange = [this] {
        const TField* field = Link()->Field();
        setText(field ? field->DisplayText() : QString());
    };
}
