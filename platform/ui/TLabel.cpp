/*
 * Builds a label that shows its caption literally, markup characters included.
 */
#include "TLabel.h"

TLabel::TLabel(QWidget* parent, const QString& name, const QString& caption) : QLabel(caption, parent) {
    setObjectName(name);
    setTextFormat(Qt::PlainText);
}
