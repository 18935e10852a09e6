/*
 * Changes the look of a control by taking a copy of its palette or font, altering the entries
 * concerned and setting the copy back, so its other colours and font attributes stay as they were.
 * Each getter reads one role that its setter writes.
 */
#include "ControlLook.h"

#include <QWidget>

void SetFontColor(QWidget* control, const QColor& color) {
    QPalette p = control->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(role, color);
    control->setPalette(p);
}

QColor FontColor(const QWidget* control) {
    return control->palette().color(QPalette::WindowText);
}

void SetControlColor(QWidget* control, const QColor& color) {
    QPalette p = control->palette();
    p.setColor(QPalette::Base, color);
    p.setColor(QPalette::Button, color);
    control->setPalette(p);
}

QColor ControlColor(const QWidget* control) {
    return control->palette().color(QPalette::Base);
}

void SetBold(QWidget* control, bool bold) {
    QFont f = control->font();
    f.setBold(bold);
    control->setFont(f);
}
