#include "TMenuItem.h"

#include "TApplication.h"

TMenuItem::TMenuItem(QObject* parent, const QString& name) : QAction(parent) {
    setObjectName(name);
    connect(this, &QAction::triggered, this, [this] { Click(); });
}

void TMenuItem::SetCaption(const QString& caption) {
    m_caption = caption;
    setSeparator(caption == QLatin1String("-"));
    UpdateText();
}

void TMenuItem::SetShortCut(const QKeySequence& shortCut) {
    m_shortCut = shortCut;
    UpdateText();
}

// The shortcut is shown in the menu's shortcut column (the text after the tab) without being
// registered with Qt.
void TMenuItem::UpdateText() {
    QString text = m_caption;
    if (!m_shortCut.isEmpty())
        text += QLatin1Char('\t') + m_shortCut.toString(QKeySequence::NativeText);
    setText(text);
}

void TMenuItem::Click() {
    if (const TNotifyEvent handler = OnClick)
        Application()->Guard(this, [&] { handler(this); });
}
