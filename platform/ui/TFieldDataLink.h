// The tie between a control and one field of a data source's dataset: tells the control when to
// show the field again (open, close, scroll, state and field changes), puts the dataset into edit
// when the user starts typing, and has the control write its pending input before a post.
#pragma once

#include "platform/db/TDataSource.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QWidget;

class TFieldDataLink : public QObject {
    Q_OBJECT
public:
    // control: the control the link belongs to (it writes its input through WriteData).
    explicit TFieldDataLink(QWidget* control);
    ~TFieldDataLink() override;

    TDataSource* DataSource() const { return m_source; }
    void SetDataSource(TDataSource* source);
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& name);

    TDataSet* DataSet() const;
    // The field in the open dataset; null while closed or when the dataset has no such field.
    TField* Field() const;
    bool Active() const;
    bool Editing() const;
    // The control's own read-only setting.
    bool ReadOnly = false;
    // Whether the user may change the field from the control.
    bool CanModify() const;
    // Readies the dataset for the user's input: true when it is in edit or insert state, or was put
    // into edit because the data source allows it (AutoEdit). Errors of the dataset's edit propagate.
    bool Edit();

    // The user changed the control's input; it is written at the next UpdateRecord.
    void Modified() { m_modified = true; }
    bool IsModified() const { return m_modified; }
    // Drops the pending input and shows the field again.
    void Reset();
    // Writes the pending input into the field (through WriteData); errors propagate.
    void UpdateRecord();

    std::function<void()> DataChange; // show the field's value, or nothing without a field
    std::function<void()> WriteData;  // write the control's input into Field()

private:
    void Changed();

    QWidget* m_control;
    QPointer<TDataSource> m_source;
    QString m_fieldName;
    bool m_modified = false;
    QList<QMetaObject::Connection> m_connections;
};

// What every control bound to one field offers: its data source and field, and the write of a
// value the user picked.
class TDataAware {
public:
    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    QString DataField() const;
    void SetDataField(const QString& fieldName);
    TField* Field() const;

protected:
    explicit TDataAware(QWidget* control);
    TFieldDataLink* Link() const { return m_link; }
    // The user picked a value: readies the dataset and writes the value through write, inside the
    // application's guard. False when the dataset refused (the control shows the field again);
    // true without a data source.
    bool WriteFromUser(QWidget* control, const std::function<void(TField*)>& write);

private:
    TFieldDataLink* m_link; // owned by the control
};

// Whether two field values are the same (numbers compare by value, other values as text; null
// equals nothing).
bool SameValue(const QVariant& a, const QVariant& b);

// Whether a key changes the text of an editor (multiLine: one where Enter breaks the line).
bool KeyChangesText(const QKeyEvent* event, bool multiLine);

// Whether typing into a control of source puts its browsing dataset into edit (true unless set off).
bool AutoEdit(const TDataSource* source);
void SetAutoEdit(TDataSource* source, bool autoEdit);
