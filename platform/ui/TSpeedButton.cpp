#include "TSpeedButton.h"

#include "TApplication.h"

TSpeedButton::TSpeedButton(QWidget* parent, const QString& name) : QToolButton(parent) {
    setObjectName(name);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(20, 20));
    // Like the original speed buttons they never take the focus, so the control being edited
    // keeps it when a button is clicked.
    setFocusPolicy(Qt::NoFocus);
    QFont f;
    f.setBold(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, clNavy);
    setPalette(p);
    setFixedSize(65, 26);
    connect(this, &QToolButton::clicked, this, [this] { Click(); });
}

void TSpeedButton::SetHint(const QString& hint) {
    m_hint = hint;
    setToolTip(m_showHint ? m_hint : QString());
}

void TSpeedButton::SetShowHint(bool show) {
    m_showHint = show;
    setToolTip(m_showHint ? m_hint : QString());
}

void TSpeedButton::SetGlyph(TGlyph glyph) {
    setIcon(MakeGlyph(glyph));
}

void TSpeedButton::SetBounds(int left, int top, int width, int height) {
    move(left, top);
    setFixedSize(width, height);
}

void TSpeedButton::Click() {
    if (const TNotifyEvent handler = OnClick)
        Application()->Guard(this, [&] { handler(this); });
}
