#include "TsiLangDispatcher.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QList>
#include <QTranslator>
#include <memory>

namespace {

// Live dispatchers, oldest first; the newest one is in charge of Qt's standard texts.
QList<TsiLangDispatcher*>& dispatchers() {
    static QList<TsiLangDispatcher*> list;
    return list;
}

// Qt's translations of its standard texts (button captions, message box texts) per language;
// English is Qt's own language and needs none.
const char* qtTranslationFile(int shownLanguage) {
    switch (shownLanguage) {
    case 2:
        return "qtbase_es";
    case 3:
        return nullptr;
    default:
        return "qtbase_pt_BR";
    }
}

} // namespace

TsiLangDispatcher::TsiLangDispatcher(QObject* parent) : QObject(parent) {
    if (TsiLangDispatcher* previous = Current())
        previous->removeQtTexts();
    dispatchers().append(this);
    installQtTexts();
}

TsiLangDispatcher::~TsiLangDispatcher() {
    dispatchers().removeAll(this);
    removeQtTexts();
    if (TsiLangDispatcher* previous = Current())
        previous->installQtTexts();
}

QStringList TsiLangDispatcher::LangNames() const {
    return {"Portuguese", "Spanish", "English"};
}

int TsiLangDispatcher::Shown(int language) {
    return language >= 1 && language <= 3 ? language : 1;
}

TsiLangDispatcher* TsiLangDispatcher::Current() {
    return dispatchers().isEmpty() ? nullptr : dispatchers().constLast();
}

void TsiLangDispatcher::SetActiveLanguage(int language) {
    if (language == m_language)
        return;
    m_language = language;
    if (Current() == this)
        installQtTexts();
    emit ActiveLanguageChanged(language);
}

// Only the current dispatcher's translator is installed, so an older dispatcher's language never
// shows through a text the current language lacks. Without the translation files the standard
// texts stay in Qt's built-in English.
void TsiLangDispatcher::installQtTexts() {
    removeQtTexts();
    const char* file = qtTranslationFile(ShownLanguage());
    if (!file || !QCoreApplication::instance())
        return;
    auto translator = std::make_unique<QTranslator>(this);
    if (translator->load(file, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        m_qtTexts = translator.release();
        QCoreApplication::installTranslator(m_qtTexts);
    }
}

void TsiLangDispatcher::removeQtTexts() {
    if (!m_qtTexts)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::removeTranslator(m_qtTexts);
    delete m_qtTexts;
    m_qtTexts = nullptr;
}
