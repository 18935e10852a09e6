#include "TMenuItem.h"

#include "TApplication.h"
#include "platform/lang/KeyNames.h"
#include "platform/lang/TsiLangDispatcher.h"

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

// The shortcut is shown in the menu's shortcut column (the text after the tab), named as the
// keyboard of the interface language names the keys, without being registered with Qt. A separator
// has no text: a style would draw it as a section title.
void TMenuItem::UpdateText() {
    if (isSeparator()) {
        setText({});
        return;
    }
    QString text = m_caption;
    if (!m_shortCut.isEmpty()) {
        const TsiLangDispatcher* dispatcher = TsiLangDispatcher::Current();
        text += QLatin1Char('\t') + KeySequenceText(m_shortCut, dispatcher ? dispatcher->ShownLanguage() : 1);
    }
    setText(text);
}

void TMenuItem::Click() {
    if (const TNotifyEvent handler = OnClick)
        Application()->Guard(this, [&] { handler(this); });
}
