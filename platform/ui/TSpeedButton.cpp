#include "TSpeedButton.h"

#include "TApplication.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {
constexpr int GlyphSize = 12;
constexpr QSize DefaultSize(65, 26);
} // namespace

TSpeedButton::TSpeedButton(QWidget* parent, const QString& name) : QToolButton(parent) {
    setObjectName(name);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(GlyphSize, GlyphSize));
    // Like the original speed buttons they never take the focus, so the control being edited
    // keeps it when a button is clicked.
    setFocusPolicy(Qt::NoFocus);
    QFont f;
    f.setBold(true);
    setFont(f);
    // Navy while enabled; a disabled button keeps the style's greyed text, so it looks disabled.
    QPalette p = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::ButtonText, clNavy);
    setPalette(p);
    // A fixed size would override any geometry the owner gives later (a navigator's 22 x 22).
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    resize(DefaultSize);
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

QSize TSpeedButton::sizeHint() const {
    return DefaultSize;
}

void TSpeedButton::SetBounds(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
}

void TSpeedButton::Click() {
    if (const TNotifyEvent handler = OnClick)
        Application()->Guard(this, [&] { handler(this); });
}

void TSpeedButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text.clear();
    option.icon = QIcon();
    p.drawComplexControl(QStyle::CC_ToolButton, option);

    const int shift = isDown() ? 1 : 0;
    QRect area = rect().adjusted(1 + shift, 1 + shift, -1 + shift, -1 + shift);
    if (!icon().isNull()) {
        icon().paint(&p, QRect(area.left(), area.top(), area.width(), GlyphSize), Qt::AlignCenter,
                     isEnabled() ? QIcon::Normal : QIcon::Disabled);
        area.setTop(area.top() + GlyphSize);
    }
    p.drawItemText(area, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), text(),
                   QPalette::ButtonText);
}
