#include "TApplication.h"

#include "Dialogs.h"
#include "TForm.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <optional>
#include <utility>

namespace {

TApplication* g_instance = nullptr;

// A window system without a keyboard grab (the remote display, the offscreen platform) sends a
// key to the window under an open drop-down list: the key is first offered to the list, which
// closes on Esc or F4, and then pressed where the focus is by then, the control under the list.
// That press already did its work there: Esc would close the form, F4 open the list again. Enter,
// which picks the item, goes on as the form's Enter.
struct KeyOfferedToList {
    QPointer<QWidget> list;
    QKeyCombination key;
    quint64 timestamp = 0;
};
std::optional<KeyOfferedToList> g_keyOfferedToList;

void rememberKeyOfferedToList(const QKeyEvent& offer) {
    if (QWidget* list = QApplication::activePopupWidget();
        list && offer.key() != Qt::Key_Return && offer.key() != Qt::Key_Enter)
        g_keyOfferedToList = KeyOfferedToList{list, offer.keyCombination(), offer.timestamp()};
}

// Whether press is the key an open list was offered and closed on.
bool takenByClosedList(const QKeyEvent& press) {
    const std::optional<KeyOfferedToList> offered = std::exchange(g_keyOfferedToList, std::nullopt);
    return offered && offered->key == press.keyCombination() && offered->timestamp == press.timestamp() &&
           (!offered->list || offered->list != QApplication::activePopupWidget());
}

void finalizeAtExit() {
    TApplication::Finalize();
}

// The fonts the forms name are not installed here; their metric twins from the project's font
// packages stand in for them.
void substituteFonts() {
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
}

} // namespace

TApplication* TApplication::Instance() {
    if (!g_instance) {
        g_instance = new TApplication;
        // Released before the Qt application tears its windows down.
        qAddPostRoutine(finalizeAtExit);
    }
    // Key presses reach the forms through the Qt application, which may come after the instance.
    if (!g_instance->m_routingKeys && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(g_instance);
        g_instance->m_routingKeys = true;
    }
    return g_instance;
}

void TApplication::Finalize() {
    if (!g_instance)
        return;
    qRemovePostRoutine(finalizeAtExit);
    // Forms released by the destructor still reach this instance for their destroy handlers;
    // a new one must not be made (and registered for exit) while the module is going away.
    delete g_instance;
    g_instance = nullptr;
}

TApplication* Application() {
    return TApplication::Instance();
}

TApplication::TApplication() {
    setObjectName(QStringLiteral("Application"));
    substituteFonts();
}

TApplication::~TApplication() {
    for (const QPointer<QWidget>& w : std::as_const(m_owned)) {
        if (!w)
            continue;
        if (auto* form = qobject_cast<TForm*>(w.data()))
            form->Free();
        else
            delete w.data();
    }
}

void TApplication::SetOnException(QObject* owner, TExceptionEvent handler) {
    m_hookOwner = owner;
    m_hookHasOwner = owner != nullptr;
    m_hook = std::move(handler);
}

void TApplication::ClearOnException() {
    SetOnException(nullptr, {});
}

bool TApplication::HasOnException() const {
    if (!m_hook)
        return false;
    return !m_hookHasOwner || m_hookOwner;
}

void TApplication::HandleException(QObject* sender, const Exception& error) noexcept {
    if (!HasOnException()) {
        ShowException(error);
        return;
    }
    // A copy: the hook may replace itself while it runs.
    const TExceptionEvent hook = m_hook;
    try {
        hook(sender, error);
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        ShowException(e);
    } catch (const std::exception& e) {
        ShowException(Exception(QString::fromUtf8(e.what())));
    } catch (...) {
        ShowException(error);
    }
}

void TApplication::PostException(QObject* sender, std::exception_ptr error) noexcept {
    if (m_errorPosted)
        return;
    m_errorPosted = true;
    QPointer<QObject> from(sender);
    QMetaObject::invokeMethod(
        this,
        [this, from, error] {
            m_errorPosted = false;
            Guard(from.data(), [&] { std::rethrow_exception(error); });
        },
        Qt::QueuedConnection);
}

void TApplication::ShowException(const Exception& error) noexcept {
    try {
        Dialogs::Error(error.Message());
    } catch (...) {
        // Nothing is left to show an error with.
    }
}

void TApplication::Own(QWidget* widget) {
    if (widget && !m_owned.contains(widget))
        m_owned.append(widget);
}

void TApplication::Created(TForm* form) {
    Own(form);
    if (!m_mainForm)
        m_mainForm = form;
}

void TApplication::ProcessMessages() {
    QCoreApplication::processEvents();
}

// Key presses go to the form of the focused control first: its pop-up menus' shortcuts and its
// key preview come before the control itself.
bool TApplication::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        rememberKeyOfferedToList(*static_cast<QKeyEvent*>(event));
        return false;
    }
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    if (takenByClosedList(*static_cast<QKeyEvent*>(event)))
        return true;
    // A drop-down list open takes its own keys (Esc closes it, not the form under it).
    if (QApplication::activePopupWidget())
        return false;
    auto* target = static_cast<QWidget*>(watched);
    QWidget* focus = QApplication::focusWidget();
    // Only the first delivery: a key the control ignores travels on to its parents afterwards.
    if (focus ? target != focus : !target->isWindow())
        return false;
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (auto* form = qobject_cast<TForm*>(w)) {
            // A key whose routing failed is taken: it must not reach the control half-handled.
            bool taken = true;
            Contain(form, [&] { taken = form->DispatchKey(target, static_cast<QKeyEvent*>(event)); });
            return taken;
        }
        if (w->isWindow())
            break;
    }
    return false;
}
