// The etched line along the bottom of the tool bar strip.
#pragma once

#include <QWidget>

class TBevel : public QWidget {
    Q_OBJECT
public:
    explicit TBevel(QWidget* parent = nullptr, const QString& name = {});

protected:
    void paintEvent(QPaintEvent* event) override;
};
