// The end of an opening as its user sees it: a shown table view has painted rows. Watches every
// paint of the application from its making, so that a paint made before the caller looks (inside
// the call that shows the window) counts too.
#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>

class LinhasPintadas : public QObject {
public:
    LinhasPintadas() { QCoreApplication::instance()->installEventFilter(this); }
    ~LinhasPintadas() override { QCoreApplication::instance()->removeEventFilter(this); }
    LinhasPintadas(const LinhasPintadas&) = delete;
    LinhasPintadas& operator=(const LinhasPintadas&) = delete;

    // True once a table view's rows began to paint; the paint is over when the event loop pass
    // that saw it returns.
    bool Pintou() const { return m_pintou; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (!m_pintou && evento->type() == QEvent::Paint)
            if (auto* tabela = qobject_cast<QAbstractItemView*>(objeto->parent()))
                m_pintou = objeto == tabela->viewport() && tabela->isVisible() && tabela->model() &&
                           tabela->model()->rowCount() > 0;
        return false;
    }

private:
    bool m_pintou = false;
};
