// A caption showing a field's display text for the current record.
#pragma once

#include <QLabel>

class TDataSource;
class TField;
class TFieldDataLink;

class TDBText : public QLabel {
    Q_OBJECT
public:
    explicit TDBText(QWidget* parent = nullptr, const QString& name = {});

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);
    QString DataField() const;
    void SetDataField(const QString& fieldName);
    TField* Field() const;

private:
    TFieldDataLink* m_link;
};
