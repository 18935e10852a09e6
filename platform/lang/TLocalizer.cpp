/*
 * Reads translation text into one key table per language and answers lookups from the table the
 * language index selects. A single shared pointer holds the localizer that the static Text asks;
 * without one, the caller's own text comes back. Loading, changing the index and switching
 * activity each emit Changed, so listeners can fetch their texts again.
 */
#include "TLocalizer.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <stdexcept>

namespace {

QPointer<TLocalizer>& activeLocalizer() {
    static QPointer<TLocalizer> active;
    return active;
}

} // namespace

TLocalizer::TLocalizer(QObject* parent) : QObject(parent) {}

TLocalizer::~TLocalizer() {
    if (activeLocalizer() == this)
        activeLocalizer() = nullptr;
}

bool TLocalizer::LoadFromFile(const QString& fileName) {
    if (!QFileInfo(fileName).isFile())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QString("Não foi possível ler o arquivo de tradução %1: %2")
                                     .arg(fileName, file.errorString())
                                     .toStdString());
    // The members are replaced only after the file was opened and parsed, so a failed load leaves
    // the earlier texts in place.
    Contents contents = Parse(QString::fromUtf8(file.readAll()));
    m_fileName = fileName;
    m_languages = std::move(contents.languages);
    m_texts = std::move(contents.texts);
    emit Changed();
    return true;
}

TLocalizer::Contents TLocalizer::Parse(const QString& content) {
    Contents out;
    for (QString line : content.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[') && line.endsWith(']')) {
            // Names and tables grow together, which lets one index serve both lists.
            out.languages.append(line.mid(1, line.size() - 2).trimmed());
            out.texts.emplaceBack();
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // Lines before the first section or without a key are dropped. Only the first '='
        // separates, so "a=b=c" stores "b=c" under "a".
        if (eq > 0 && !out.texts.isEmpty())
            out.texts.last().insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return out;
}

int TLocalizer::LanguageIndex() const {
    // With three languages a stored index of 5 reads as 2.
    return m_languages.isEmpty() ? 0 : std::clamp(m_index, 0, int(m_languages.size()) - 1);
}

void TLocalizer::SetLanguageIndex(int index) {
    m_index = index;
    emit Changed();
}

void TLocalizer::SetActive(bool active) {
    m_active = active;
    if (active)
        activeLocalizer() = this;
    else if (activeLocalizer() == this)
        activeLocalizer() = nullptr;
    emit Changed();
}

QString TLocalizer::Translate(const QString& key, const QString& builtIn) const {
    // LanguageIndex answers 0 even with nothing loaded, so the empty list must be caught before it
    // is indexed.
    if (m_texts.isEmpty())
        return builtIn;
    return m_texts[LanguageIndex()].value(key, builtIn);
}

QString TLocalizer::Text(const QString& key, const QString& builtIn) {
    const TLocalizer* active = activeLocalizer();
    return active && active->Active() ? active->Translate(key, builtIn) : builtIn;
}
