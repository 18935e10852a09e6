// Translations of the grids' built-in texts (empty-grid text, sort menu, footer captions) read
// from a translation file. The file has one section per language, in file order, each holding
// key=text lines; lines starting with ';' or '#' are comments. UTF-8.
#pragma once

#include <QHash>
#include <QObject>
#include <QStringList>

class TLocalizer : public QObject {
    Q_OBJECT

public:
    explicit TLocalizer(QObject* parent = nullptr);
    ~TLocalizer() override;

    // Loads the file, replacing what was loaded before. A missing file loads nothing and answers
    // false; a file that exists but cannot be read throws std::runtime_error.
    bool LoadFromFile(const QString& fileName);
    // A file's text read into its sections: the language names in file order and each section's
    // texts by key (a later key=text line of a key replaces an earlier one).
    struct Contents {
        QStringList languages;
        QList<QHash<QString, QString>> texts;
    };
    static Contents Parse(const QString& content);
    QString FileName() const { return m_fileName; }

    // The languages of the file: its section names in file order.
    QStringList Languages() const { return m_languages; }

    // Index into Languages(), counted from 0; kept as set and clamped to the languages present
    // when read.
    int LanguageIndex() const;
    void SetLanguageIndex(int index);

    // While active (and holding a language) its texts replace the built-in ones.
    bool Active() const { return m_active; }
    void SetActive(bool active);

    // This localizer's text for key in its language, or builtIn when it has none.
    QString Translate(const QString& key, const QString& builtIn) const;

    // The text the grids show: the active localizer's (the last one activated), else builtIn.
    static QString Text(const QString& key, const QString& builtIn);

signals:
    void Changed();

private:
    QString m_fileName;
    QStringList m_languages;
    QList<QHash<QString, QString>> m_texts;
    int m_index = 0;
    bool m_active = false;
};
