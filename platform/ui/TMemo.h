// A multi-line text editor not bound to any field. Enter breaks the line (unless the form's key
// preview takes it first); Tab moves to the next control.
#pragma once

#include "TControl.h"

#include <QPlainTextEdit>

class TMemo : public TControl<QPlainTextEdit> {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr, const QString& name = {});

    QString Text() const { return toPlainText(); }
    void SetText(const QString& text) { setPlainText(text); }
    QStringList Lines() const;

    TNotifyEvent OnChange;
};
