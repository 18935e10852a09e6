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
    // The most characters the memo takes (0: no limit); what is typed or pasted beyond it is cut
    // where it was put in.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length);

    TNotifyEvent OnChange;

private:
    bool cutExcess();

    int m_maxLength = 0;
};
