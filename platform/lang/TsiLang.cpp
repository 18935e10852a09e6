/*
 * Keeps a list of captions and hints by component name and writes them into the owner's object
 * tree in the language shown. Each addition is stored and applied at once; a language change runs
 * Apply, which walks the tree again and repeats every entry. Named strings are not pushed
 * anywhere: GetText picks them on request.
 */
#include "TsiLang.h"

#include <QWidget>

namespace {

bool hasOwnTranslations(const QObject* o) {
    for (const QObject* c : o->children())
        if (qobject_cast<const TsiLang*>(c))
            return true;
    return false;
}

// Named components under o, in creation order, leaving out nested forms that translate
// themselves (a detail form owned by a browse form has buttons of the same names).
void collect(QObject* o, QMultiHash<QString, QObject*>& found) {
    for (QObject* c : o->children()) {
        // Skips the nested form together with everything below it. The owner has a TsiLang child
        // too, but the walk starts at its children, so it is not skipped itself.
        if (hasOwnTranslations(c))
            continue;
        if (!c->objectName().isEmpty())
            found.insert(c->objectName(), c);
        collect(c, found);
    }
}

bool setFirstProperty(QObject* o, std::initializer_list<const char*> names, const QString& text) {
    for (const char* name : names) {
        // setProperty with an undeclared name would merely create a dynamic property, so the class
        // is asked first. The first declared name wins and the later ones stay untouched.
        if (o->metaObject()->indexOfProperty(name) >= 0) {
            o->setProperty(name, text);
            return true;
        }
    }
    return false;
}

void setCaption(QObject* o, const QString& text) {
    auto* w = qobject_cast<QWidget*>(o);
    // A window class that declares its own Caption property is set through that property instead
    // of the window title.
    if (w && w->isWindow() && o->metaObject()->indexOfProperty("Caption") < 0) {
        w->setWindowTitle(text);
        return;
    }
    setFirstProperty(o, {"Caption", "text", "title", "windowTitle"}, text);
}

} // namespace

TsiLang::TsiLang(QObject* owner, TsiLangDispatcher* dispatcher) : QObject(owner) {
    SetLangDispatcher(dispatcher);
}

void TsiLang::SetLangDispatcher(TsiLangDispatcher* dispatcher) {
    // Without this, a replaced dispatcher would go on triggering Apply.
    disconnect(m_connection);
    m_dispatcher = dispatcher;
    if (dispatcher)
        m_connection = connect(dispatcher, &TsiLangDispatcher::ActiveLanguageChanged, this, &TsiLang::Apply);
    Apply();
}

int TsiLang::ShownLanguage() const {
    return m_dispatcher ? m_dispatcher->ShownLanguage() : 1;
}

QString TsiLang::pick(const QStringList& texts) const {
    const int i = ShownLanguage() - 1;
    // For {"Salvar", "", "Save"}, language 2 finds an empty text and falls through to "Salvar"; an
    // empty list ends as an empty text.
    if (i < texts.size() && !texts[i].isEmpty())
        return texts[i];
    return texts.value(0);
}

void TsiLang::AddCaption(const QString& component, const QStringList& texts) {
    add(component, Kind::Caption, texts);
}

void TsiLang::AddHint(const QString& component, const QStringList& texts) {
    add(component, Kind::Hint, texts);
}

void TsiLang::AddString(const QString& key, const QStringList& texts) {
    m_strings.insert(key, texts);
}

QString TsiLang::GetText(const QString& key) const {
    return pick(m_strings.value(key));
}

void TsiLang::add(const QString& component, Kind kind, const QStringList& texts) {
    m_entries.append({component, kind, texts});
    applyEntry(m_entries.constLast(), components());
}

QMultiHash<QString, QObject*> TsiLang::components() const {
    QMultiHash<QString, QObject*> found;
    if (QObject* owner = parent()) {
        // The owner is listed under its own name, so an entry can set the form's title as well.
        if (!owner->objectName().isEmpty())
            found.insert(owner->objectName(), owner);
        collect(owner, found);
    }
    return found;
}

void TsiLang::applyEntry(const Entry& entry, const QMultiHash<QString, QObject*>& found) const {
    const QString text = pick(entry.texts);
    for (QObject* o : found.values(entry.component)) {
        if (entry.kind == Kind::Caption)
            setCaption(o, text);
        else
            setFirstProperty(o, {"Hint", "toolTip"}, text);
    }
}

void TsiLang::Apply() {
    if (m_entries.isEmpty())
        return;
    // One walk of the tree serves all entries; components sharing a name all receive the text.
    const QMultiHash<QString, QObject*> found = components();
    for (const Entry& entry : m_entries)
        applyEntry(entry, found);
}
