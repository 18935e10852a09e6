// The flat tool bar button of the forms: bold navy caption with its '&' accelerator, glyph above
// the caption, hint, and a click handler that Click() runs whatever the enabled state.
#pragma once

#include "Glyphs.h"
#include "UiTypes.h"

#include <QToolButton>

class TSpeedButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
public:
    // A button of 65 x 26 pixels without glyph, hint not shown. That size is only where it starts:
    // the geometry, bounds or fixed size its owner gives it later hold.
    explicit TSpeedButton(QWidget* parent = nullptr, const QString& name = {});

    QSize sizeHint() const override;

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    QString Hint() const { return m_hint; }
    void SetHint(const QString& hint);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool show);
    void SetGlyph(TGlyph glyph);

    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool enabled) { setEnabled(enabled); }
    // The button's own visibility (also while its form is hidden).
    bool Visible() const { return !isHidden(); }
    void SetVisible(bool visible) { setVisible(visible); }
    void SetBounds(int left, int top, int width, int height);
    int Width() const { return width(); }
    int Left() const { return x(); }

    TNotifyEvent OnClick;
    // Runs the click handler (inside the application's guard), enabled or not.
    void Click();

protected:
    // The glyph sits above the caption even in the strip's low buttons.
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_hint;
    bool m_showHint = false;
};
