// The language dispatcher: the user-interface language of every form (1 Portuguese, 2 Spanish,
// 3 English). Translation components follow it, and so do Qt's own standard texts.
#pragma once

#include <QObject>
#include <QStringList>

class QTranslator;

class TsiLangDispatcher : public QObject {
    Q_OBJECT
    Q_PROPERTY(int ActiveLanguage READ ActiveLanguage WRITE SetActiveLanguage NOTIFY ActiveLanguageChanged)

public:
    explicit TsiLangDispatcher(QObject* parent = nullptr);
    ~TsiLangDispatcher() override;

    // "Portuguese", "Spanish", "English": language n is LangNames()[n - 1].
    QStringList LangNames() const;

    // The number as it was set, also outside 1..3 (the host may hand any number over).
    int ActiveLanguage() const { return m_language; }
    void SetActiveLanguage(int language);

    // The language the interface shows: the active one, or Portuguese for a number outside 1..3.
    int ShownLanguage() const { return Shown(m_language); }
    static int Shown(int language);

    // The dispatcher whose language Qt's standard texts follow (the last one created that is
    // still alive), or none.
    static TsiLangDispatcher* Current();

signals:
    void ActiveLanguageChanged(int language);

private:
    void installQtTexts();
    void removeQtTexts();

    int m_language = 1;
    QTranslator* m_qtTexts = nullptr;
};
