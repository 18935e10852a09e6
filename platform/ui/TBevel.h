// An etched line of a form; the tool bar strip ends with one drawn along its bottom.
#pragma once

#include <QWidget>

class TBevel : public QWidget {
    Q_OBJECT
public:
    enum TBevelShape { bsBottomLine, bsTopLine, bsBox };
    explicit TBevel(QWidget* parent = nullptr, const QString& name = {});

    TBevelShape Shape() const { return m_shape; }
    void SetShape(TBevelShape shape);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TBevelShape m_shape = bsBottomLine;
};
