// A group of radio buttons bound to a field: each item stands for a value of the field. Picking an
// item (a click, Space, or an arrow key moving to it) writes its value (the dataset is put into edit
// first) and runs OnClick; the group as a whole is entered and left like one control.
#pragma once

#include "TControl.h"
#include "TFieldDataLink.h"

#include <QGroupBox>
#include <QVariant>

class QButtonGroup;
class QGridLayout;
class QKeyEvent;
class QRadioButton;

class TDBRadioGroup : public QGroupBox, public TControlEvents, public TDataAware {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TDBRadioGroup(QWidget* parent = nullptr, const QString& name = {});

    QString Caption() const { return title(); }
    void SetCaption(const QString& caption) { setTitle(caption); }
    // The items' captions and the field values they stand for (a missing value is the caption).
    void SetItems(const QStringList& captions, const QStringList& values = {});
    QStringList Items() const { return m_captions; }
    void SetColumns(int columns);
    int ItemIndex() const;
    void SetItemIndex(int index);
    // The value of the checked item; empty when none is checked.
    QString Value() const;
    QRadioButton* Button(int index) const;

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);

    TNotifyEvent OnClick;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Rebuild();
    void ShowField();
    void Clicked(int index);
    bool ChooseByArrow(QObject* watched, const QKeyEvent* key);

    QButtonGroup* m_group;
    QGridLayout* m_grid;
    QStringList m_captions;
    QStringList m_values;
    int m_columns = 1;
    bool m_readOnly = false;
};
