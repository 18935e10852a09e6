// Colours and font weight of a control as the forms set them: the caption (font) colour, the
// background colour of an editor (clWindow while editable, clBtnFace while locked), bold text.
#pragma once

#include <QColor>

class QWidget;

void SetFontColor(QWidget* control, const QColor& color);
QColor FontColor(const QWidget* control);
void SetControlColor(QWidget* control, const QColor& color);
QColor ControlColor(const QWidget* control);
void SetBold(QWidget* control, bool bold);
