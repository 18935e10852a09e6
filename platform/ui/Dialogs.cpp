/*
 * Turns a kind, a text and a list of modal results into a message box, and the button pressed back
 * into one of those results. The short functions all go through Show, which hands the box to the
 * service in place: the one given to SetService, or a window service while none is set.
 */
#include "Dialogs.h"

#include "platform/lang/TsiLangDispatcher.h"

#include <QApplication>
#include <QMessageBox>

namespace Dialogs {

namespace {

// Box captions in the language of the interface (Qt translates the buttons itself).
QString caption(Kind kind) {
    // Rows follow the order of Kind and columns the language numbers, which start at 1:
    // Kind::Confirmation in language 2 reads texts[3][1], "Confirmación". A new Kind needs its row
    // at the same position.
    static const char* const texts[4][3] = {{"Aviso", "Advertencia", "Warning"},
                                            {"Erro", "Error", "Error"},
                                            {"Informação", "Información", "Information"},
                                            {"Confirmação", "Confirmación", "Confirm"}};
    const TsiLangDispatcher* d = TsiLangDispatcher::Current();
    // Without a dispatcher the captions come from the first column. The language must lie between
    // 1 and 3, as it indexes the row.
    const int language = d ? d->ShownLanguage() : 1;
    return QString::fromUtf8(texts[static_cast<int>(kind)][language - 1]);
}

QMessageBox::Icon icon(Kind kind) {
    switch (kind) {
    case Kind::Warning:
        return QMessageBox::Warning;
    case Kind::Error:
        return QMessageBox::Critical;
    case Kind::Information:
        return QMessageBox::Information;
    case Kind::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton standardButton(TModalResult result) {
    switch (result) {
    case mrOk:
        return QMessageBox::Ok;
    case mrCancel:
        return QMessageBox::Cancel;
    case mrAbort:
        return QMessageBox::Abort;
    case mrRetry:
        return QMessageBox::Retry;
    case mrIgnore:
        return QMessageBox::Ignore;
    case mrYes:
        return QMessageBox::Yes;
    case mrNo:
        return QMessageBox::No;
    case mrClose:
        return QMessageBox::Close;
    default:
        return QMessageBox::NoButton;
    }
}

// The message boxes as windows, modal over the window the user is working in.
class WindowService final : public Service {
public:
    TModalResult Show(const Box& box) override {
        // A modal window is preferred, so that a box raised from a dialog opens over that dialog;
        // with no active window either, the box has no parent.
        QWidget* parent = QApplication::activeModalWidget();
        if (!parent)
            parent = QApplication::activeWindow();
        QMessageBox m(icon(box.kind), caption(box.kind), box.text, QMessageBox::NoButton, parent);
        for (TModalResult b : box.buttons)
            m.addButton(standardButton(b));
        m.exec();
        // The button is looked up through the box's own list, because the caller expects a
        // TModalResult and not Qt's button code.
        QAbstractButton* clicked = m.clickedButton();
        for (TModalResult b : box.buttons)
            if (clicked && m.button(standardButton(b)) == clicked)
                return b;
        // Closed without a button: the escape answer of the box.
        return box.buttons.contains(mrCancel) ? mrCancel : box.buttons.contains(mrNo) ? mrNo : mrOk;
    }
};

Service* g_service = nullptr;

Service& current() {
    // Built on first use and kept from then on, so taking a replacement service away needs no new
    // window service.
    static WindowService window;
    return g_service ? *g_service : window;
}

TModalResult show(Kind kind, const QString& text, QList<TModalResult> buttons) {
    return Show(Box{kind, text, std::move(buttons)});
}

} // namespace

// The service is not owned here: the caller keeps it alive while it is in place. The answer is
// nullptr when the window service was in use, so passing it back later restores the earlier state
// either way.
Service* SetService(Service* service) {
    Service* previous = g_service;
    g_service = service;
    return previous;
}

TModalResult Show(const Box& box) {
    return current().Show(box);
}

void Warning(const QString& text) {
    show(Kind::Warning, text, {mrOk});
}
void Error(const QString& text) {
    show(Kind::Error, text, {mrOk});
}
void Information(const QString& text) {
    show(Kind::Information, text, {mrOk});
}
TModalResult Confirm(const QString& text) {
    return show(Kind::Confirmation, text, {mrYes, mrNo});
}
TModalResult ConfirmCancel(const QString& text) {
    return show(Kind::Confirmation, text, {mrYes, mrNo, mrCancel});
}

} // namespace Dialogs
