// A multi-line editor bound to a text field: shows the field, puts the dataset into edit when the
// user types, writes the text when it is left or before a post. Enter breaks the line unless the
// form's key preview takes it; Tab moves to the next control.
#pragma once

#include "TControl.h"
#include "TFieldDataLink.h"

#include <QPlainTextEdit>

class TDBMemo : public TControl<QPlainTextEdit>, public TDataAware {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* parent = nullptr, const QString& name = {});

    QString Text() const { return toPlainText(); }
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool readOnly);
    QColor Color() const;
    void SetColor(const QColor& color);

    void UpdateRecord() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowField();

    bool m_showing = false;
};
