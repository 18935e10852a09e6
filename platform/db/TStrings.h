// A list of text lines as the module's components hold them: statement lines, parameter lists
// (NAME=value), update statements. A change notifies the owner through OnChange.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TStrings {
public:
    TStrings() = default;
    TStrings(const QStringList& lines) : m_lines(lines) {}
    TStrings(const TStrings& other) : m_lines(other.m_lines) {}
    TStrings& operator=(const TStrings& other);
    TStrings& operator=(const QStringList& lines);

    int Count() const { return int(m_lines.size()); }
    const QString& operator[](int index) const { return m_lines.at(index); }
    const QString& Strings(int index) const { return m_lines.at(index); }
    void SetStrings(int index, const QString& line);
    int Add(const QString& line);
    void Insert(int index, const QString& line);
    void Delete(int index);
    void Clear();
    int IndexOf(const QString& line) const; // exact line, -1 when absent

    // Every line followed by CR LF. SetText splits at CR LF, LF or CR.
    QString Text() const;
    void SetText(const QString& text);
    const QStringList& Lines() const { return m_lines; }
    void Assign(const QStringList& lines);

    // NAME=value lines: the value of the first line whose name matches without regard to case;
    // an empty text when there is none.
    QString Values(const QString& name) const;
    int IndexOfName(const QString& name) const;
    static QString NameOf(const QString& line);

    // Called after every change.
    std::function<void()> OnChange;

private:
    void Changed();
    QStringList m_lines;
};
