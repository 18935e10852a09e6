// An item of a pop-up menu: caption, keyboard shortcut, enabled and visible states, and a click
// handler that Click() runs whatever the enabled state. A caption "-" makes a separator.
#pragma once

#include "UiTypes.h"

#include <QAction>
#include <QKeySequence>

class TMenuItem : public QAction {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TMenuItem(QObject* parent = nullptr, const QString& name = {});

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    // The shortcut is dispatched by the form (TForm::DispatchKey), never by Qt's shortcut map.
    QKeySequence ShortCut() const { return m_shortCut; }
    void SetShortCut(const QKeySequence& shortCut);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }
    bool Visible() const { return isVisible(); }
    void SetVisible(bool visible) { setVisible(visible); }

    TNotifyEvent OnClick;
    // Runs the click handler (inside the application's guard), enabled or not.
    void Click();

    // The text the menu shows: the caption and the shortcut's key names in the current language.
    void UpdateText();

private:
    QString m_caption;
    QKeySequence m_shortCut;
};
