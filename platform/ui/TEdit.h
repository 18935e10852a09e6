// A single-line text editor not bound to any field.
#pragma once

#include "TControl.h"

#include <QLineEdit>

class TEdit : public TControl<QLineEdit> {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr, const QString& name = {});

    QString Text() const { return text(); }
    void SetText(const QString& text) { setText(text); }

    // Runs whenever the text changes, by the user or by code.
    TNotifyEvent OnChange;
};
