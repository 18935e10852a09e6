// A caption on a form.
#pragma once

#include <QLabel>

// Keeps no copy of the caption: Caption reads and writes QLabel's own text, so the two cannot
// differ.
class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TLabel(QWidget* parent = nullptr, const QString& name = {}, const QString& caption = {});

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
};
