// A form's translation component: captions, hints and named strings (IDS_0, ...) per language,
// applied to the form's components whenever the dispatcher's language changes.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "platform/lang/TsiLangDispatcher.h"

class TsiLang : public QObject {
    Q_OBJECT

public:
    // owner: the form whose components (found by objectName) this component translates.
    explicit TsiLang(QObject* owner, TsiLangDispatcher* dispatcher = nullptr);

    TsiLangDispatcher* LangDispatcher() const { return m_dispatcher; }
    void SetLangDispatcher(TsiLangDispatcher* dispatcher);

    // texts: Portuguese, Spanish, English; a missing or empty text falls back to Portuguese.
    // The component's caption is its "Caption", "text" or "title" property, or the window title of
    // a window; its hint is its "Hint" or "toolTip" property. An entry takes effect at once on the
    // components that exist; Apply() sets the ones created later.
    void AddCaption(const QString& component, const QStringList& texts);
    void AddHint(const QString& component, const QStringList& texts);
    void AddString(const QString& key, const QStringList& texts);

    // The named string in the shown language; empty for an unknown key.
    QString GetText(const QString& key) const;

    // The dispatcher's shown language (1..3); Portuguese without a dispatcher.
    int ShownLanguage() const;

    // Sets every caption and hint in the shown language.
    void Apply();

private:
    enum class Kind { Caption, Hint };
    struct Entry {
        QString component;
        Kind kind;
        QStringList texts;
    };

    QString pick(const QStringList& texts) const;
    QMultiHash<QString, QObject*> components() const;
    void applyEntry(const Entry& entry, const QMultiHash<QString, QObject*>& found) const;
    void add(const QString& component, Kind kind, const QStringList& texts);

    QPointer<TsiLangDispatcher> m_dispatcher;
    QMetaObject::Connection m_connection;
    QList<Entry> m_entries;
    QHash<QString, QStringList> m_strings;
};
