// A multi-line editor bound to a text field: shows the field, puts the dataset into edit when the
// user types, writes the text when it is left or before a post. Enter breaks the line unless the
// form's key preview takes it; Tab moves to the next control.
#pragma once

#include "TControl.h"

#include <QPlainTextEdit>

class TDataSource;
class TField;
class TFieldDataLink;

class TDBMemo : public TControl<QPlainTextEdit> {
    Q_OBJECT
public:
    explicit TDBMemo(QWidget* parent = nullptr, const QString& name = {});

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    QString DataField() const;
    void SetDataField(const QString& fieldName);
    TField* Field() const;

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

    TFieldDataLink* m_link;
    bool m_showing = false;
};
