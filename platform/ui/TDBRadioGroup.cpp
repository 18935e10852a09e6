/*
 * Shows a field's value as the checked button of an exclusive group and writes the value of the
 * button the user picks. Data changes run through ShowField to SetItemIndex, while clicks and
 * arrow keys run through Clicked, which writes the field and then calls OnClick. A button's id in
 * the group is its index into the captions and values, which is what ties these paths together. An
 * event filter on each button joins their focus and key events into those of one control.
 */
#include "TDBRadioGroup.h"

#include "TApplication.h"
#include "TFieldDataLink.h"

#include "platform/db/TField.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QRadioButton>

TDBRadioGroup::TDBRadioGroup(QWidget* parent, const QString& name)
    : QGroupBox(parent), TDataAware(this), m_group(new QButtonGroup(this)), m_grid(new QGridLayout(this)) {
    setObjectName(name);
    m_grid->setContentsMargins(6, 2, 6, 2);
    Link()->DataChange = [this] { ShowField(); };
    // idClicked comes from clicks, not from setChecked, so SetItemIndex can show a value without
    // writing it back to the field.
    connect(m_group, &QButtonGroup::idClicked, this, &TDBRadioGroup::Clicked);
}

void TDBRadioGroup::SetItems(const QStringList& captions, const QStringList& values) {
    m_captions = captions;
    m_values = values;
    Rebuild();
}

void TDBRadioGroup::SetColumns(int columns) {
    m_columns = qMax(1, columns);
    Rebuild();
}

void TDBRadioGroup::Rebuild() {
    // buttons() returns a list of its own, so removing and deleting buttons inside the loop does
    // not disturb the iteration.
    for (QAbstractButton* b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    // Rounds up, and items then fill column by column: 5 captions in 2 columns give (5 + 2 - 1) /
    // 2 = 3 rows, so item 3 lands in row 0 of column 1.
    const int rows = (int(m_captions.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < m_captions.size(); ++i) {
        auto* b = new QRadioButton(m_captions[i], this);
        b->installEventFilter(this);
        m_group->addButton(b, i);
        m_grid->addWidget(b, i % qMax(1, rows), i / qMax(1, rows));
    }
    // The new buttons start unchecked, so the field's value has to be shown again; unbound, the
    // group is left with no item chosen.
    ShowField();
}

QRadioButton* TDBRadioGroup::Button(int index) const {
    return qobject_cast<QRadioButton*>(m_group->button(index));
}

int TDBRadioGroup::ItemIndex() const {
    return m_group->checkedId();
}

void TDBRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* b = m_group->button(index)) {
        b->setChecked(true);
        // The focus shows on the item chosen.
        if (isAncestorOf(QApplication::focusWidget()) && !b->hasFocus())
            b->setFocus(Qt::OtherFocusReason);
        return;
    }
    // No item checked: the exclusive group would keep the checked one.
    m_group->setExclusive(false);
    for (QAbstractButton* b : m_group->buttons())
        b->setChecked(false);
    m_group->setExclusive(true);
}

QString TDBRadioGroup::Value() const {
    const int i = ItemIndex();
    if (i < 0)
        return {};
    return i < m_values.size() ? m_values[i] : m_captions[i];
}

void TDBRadioGroup::SetReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    Link()->ReadOnly = readOnly;
}

void TDBRadioGroup::ShowField() {
    if (!DataSource())
        return;
    const TField* field = Link()->Field();
    // Stays -1 for a null field or a value no item stands for, which unchecks every button. With
    // duplicate values the first item wins, as the loop ends once index is set.
    int index = -1;
    if (field && !field->IsNull()) {
        const QString value = field->AsString();
        for (int i = 0; i < m_captions.size() && index < 0; ++i)
            if ((i < m_values.size() ? m_values[i] : m_captions[i]) == value)
                index = i;
    }
    SetItemIndex(index);
}

void TDBRadioGroup::Clicked(int index) {
    const QString value = index < m_values.size() ? m_values[index] : m_captions[index];
    // OnClick runs only after the write succeeded, so a handler finds the new value in the field.
    if (!WriteFromUser(this, [&](TField* field) { field->SetAsString(value); }))
        return;
    // The handler is copied first, so it stays valid while it runs even if it assigns OnClick
    // anew.
    if (const TNotifyEvent handler = OnClick)
        Application()->Guard(this, [&] { handler(this); });
}

// The focus moving among the group's own buttons neither enters nor leaves the group.
bool TDBRadioGroup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Tabbing into the group lands on the item chosen, where the focus then shows.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        QAbstractButton* chosen = m_group->checkedButton();
        // The nested setFocus sends its own FocusIn through this filter with the chosen button as
        // watched, and that pass reports the group as entered. Returning here keeps it from being
        // reported twice.
        if (chosen && chosen != watched && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
            chosen->setFocus(reason);
            return false;
        }
        ControlFocusIn(this, reason);
    } else if (event->type() == QEvent::FocusOut) {
        QWidget* next = QApplication::focusWidget();
        if (!next || !isAncestorOf(next))
            ControlFocusOut(this, static_cast<QFocusEvent*>(event)->reason());
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true keeps the key from the button, so its built-in arrow handling does not
        // move the focus a second time.
        return ControlKeyPress(this, key) || ChooseByArrow(watched, key);
    }
    return QGroupBox::eventFilter(watched, event);
}

// An arrow key moves to the previous or next item and chooses it, as a click would, also when no
// item was chosen yet (the buttons alone would then only move the focus).
bool TDBRadioGroup::ChooseByArrow(QObject* watched, const QKeyEvent* key) {
    int step = 0;
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Right)
        step = 1;
    else if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Left)
        step = -1;
    const int from = m_group->id(qobject_cast<QAbstractButton*>(watched));
    const int count = int(m_group->buttons().size());
    // Arrows on the numeric keypad carry KeypadModifier and still count; with Ctrl, Shift or Alt
    // the key is left to others. from is -1 when watched is not a button of the group.
    if (step == 0 || (key->modifiers() & ~Qt::KeypadModifier) || from < 0 || count == 0)
        return false;
    // Adding count keeps the dividend from going negative, so the ends wrap: with 3 items, Up on
    // item 0 gives (0 - 1 + 3) % 3 = 2.
    QAbstractButton* next = m_group->button((from + step + count) % count);
    next->click();
    // With a Tab reason the filter passes the focus on to the checked button, so it ends on the
    // item that is checked after the click.
    next->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}
