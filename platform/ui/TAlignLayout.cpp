/*
 * Lays children out by cutting strips off the parent's free rectangle, one aligned child after
 * another. SetAlign makes the layout when a parent first needs it and AddWidget records the child
 * with its edge; setGeometry then places the children, using the same heights and widths that
 * sizeHint adds up. The layout owns its items but not the widgets in them.
 */
#include "TAlignLayout.h"

#include <QWidget>

namespace {

// A maximum below Qt's default limit counts as a fixed size: a maximum of 41 with a hint of 30
// gives 41, while an untouched maximum gives 30.
int fixedOr(int fixed, int hint) {
    return fixed < QWIDGETSIZE_MAX ? fixed : hint;
}

int heightOf(const QLayoutItem* item) {
    const QWidget* w = item->widget();
    return w ? fixedOr(w->maximumHeight(), w->sizeHint().height()) : item->sizeHint().height();
}

int widthOf(const QLayoutItem* item) {
    const QWidget* w = item->widget();
    return w ? fixedOr(w->maximumWidth(), w->sizeHint().width()) : item->sizeHint().width();
}

} // namespace

TAlignLayout::TAlignLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

TAlignLayout::~TAlignLayout() {
    for (const Item& i : std::as_const(m_items))
        delete i.item;
}

// The old entry goes first, so a widget is listed once at most, and aligning it again moves it
// behind the others on its edge. With alNone it is only removed from the list and stays a child of
// its parent.
void TAlignLayout::AddWidget(QWidget* widget, TAlign align) {
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i].item->widget() == widget) {
            delete m_items.takeAt(i).item;
            break;
        }
    }
    if (align != alNone) {
        addChildWidget(widget);
        m_items.append({new QWidgetItem(widget), align});
    }
    invalidate();
}

// Items added through the general QLayout interface carry no edge, so they fill what is left.
void TAlignLayout::addItem(QLayoutItem* item) {
    m_items.append({item, alClient});
}

QLayoutItem* TAlignLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index].item : nullptr;
}

// The caller takes over the item. Qt walks a layout by index until it gets nullptr, so an index
// out of range must answer that.
QLayoutItem* TAlignLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index).item : nullptr;
}

// Top and bottom children add only height, left and right ones only width, and a filling child
// nothing: tops of 30 and 20 with a left of 100 give 100 by 50.
QSize TAlignLayout::sizeHint() const {
    int width = 0, height = 0;
    for (const Item& i : m_items) {
        if (i.item->isEmpty())
            continue;
        switch (i.align) {
        case alTop:
        case alBottom:
            height += heightOf(i.item);
            break;
        case alLeft:
        case alRight:
            width += widthOf(i.item);
            break;
        default:
            break;
        }
    }
    return {width, height};
}

QSize TAlignLayout::minimumSize() const {
    return sizeHint();
}

// Edges are served in the original platform's order: top, bottom, left, right, then the filling
// child; within one edge in the order of alignment. A child may overlap one laid before it when
// the room runs out, as there.
void TAlignLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    QRect free = rect;
    for (TAlign edge : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (const Item& i : std::as_const(m_items)) {
            // Hidden widgets count as empty, so their strip goes to the children that follow.
            if (i.align != edge || i.item->isEmpty())
                continue;
            switch (edge) {
            case alTop: {
                const int h = heightOf(i.item);
                i.item->setGeometry(QRect(free.left(), free.top(), free.width(), h));
                free.setTop(free.top() + h);
                break;
            }
            case alBottom: {
                const int h = heightOf(i.item);
                // QRect's bottom is the last row inside it, hence the + 1: with rows 0 to 99 free
                // and h = 20, the child gets rows 80 to 99 and the free bottom becomes 79.
                i.item->setGeometry(QRect(free.left(), free.bottom() - h + 1, free.width(), h));
                free.setBottom(free.bottom() - h);
                break;
            }
            case alLeft: {
                const int w = widthOf(i.item);
                i.item->setGeometry(QRect(free.left(), free.top(), w, free.height()));
                free.setLeft(free.left() + w);
                break;
            }
            case alRight: {
                const int w = widthOf(i.item);
                i.item->setGeometry(QRect(free.right() - w + 1, free.top(), w, free.height()));
                free.setRight(free.right() - w);
                break;
            }
            default:
                // The free rectangle is not reduced here, so several filling children share the
                // same place. When the edges have used up the room, the child gets size zero
                // instead of a negative one.
                i.item->setGeometry(free.isValid() ? free : QRect(free.topLeft(), QSize(0, 0)));
                break;
            }
        }
    }
}

void SetAlign(QWidget* child, TAlign align) {
    QWidget* parent = child->parentWidget();
    if (!parent)
        return;
    auto* layout = qobject_cast<TAlignLayout*>(parent->layout());
    if (!layout) {
        // Taking a child off its edge needs no layout to be made for it.
        if (align == alNone)
            return;
        layout = new TAlignLayout(parent);
    }
    layout->AddWidget(child, align);
}
