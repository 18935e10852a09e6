// A plain container of a form: a coloured area that holds controls, either placed by position or
// kept on its edges (SetAlign), optionally with a centred caption.
#pragma once

#include <QColor>
#include <QWidget>

class TPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TPanel(QWidget* parent = nullptr, const QString& name = {});

    QColor Color() const;
    void SetColor(const QColor& color);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
};
