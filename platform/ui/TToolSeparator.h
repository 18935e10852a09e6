// A gap between tool bar buttons: blank (a separator) or with an etched vertical line (a divider).
#pragma once

#include <QWidget>

class TToolSeparator : public QWidget {
    Q_OBJECT
public:
    TToolSeparator(QWidget* parent, const QString& name, int width, bool divider);

    bool Divider() const { return m_divider; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_divider;
};
