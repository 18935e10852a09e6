/*
 * Keeps a list of lines and calls its owner after an edit, so that what the owner derives from the
 * text stays in step. Replacing the whole list, by assignment or SetText, goes through Assign and
 * notifies once, where adding line by line notifies for each line. Name lookups split the lines on
 * demand and store nothing.
 */
#include "TStrings.h"

#include <QRegularExpression>

// Only the lines are taken over: the target keeps its own OnChange, which is then called.
TStrings& TStrings::operator=(const TStrings& other) {
    Assign(other.m_lines);
    return *this;
}

TStrings& TStrings::operator=(const QStringList& lines) {
    Assign(lines);
    return *this;
}

void TStrings::Changed() {
    if (OnChange)
        OnChange();
}

void TStrings::SetStrings(int index, const QString& line) {
    m_lines[index] = line;
    Changed();
}

int TStrings::Add(const QString& line) {
    m_lines.append(line);
    Changed();
    return Count() - 1;
}

void TStrings::Insert(int index, const QString& line) {
    m_lines.insert(index, line);
    Changed();
}

void TStrings::Delete(int index) {
    m_lines.removeAt(index);
    Changed();
}

void TStrings::Clear() {
    // Clearing an empty list changes nothing, so the owner is not called.
    if (m_lines.isEmpty())
        return;
    m_lines.clear();
    Changed();
}

int TStrings::IndexOf(const QString& line) const {
    return int(m_lines.indexOf(line));
}

QString TStrings::Text() const {
    QString text;
    for (const QString& line : m_lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

void TStrings::SetText(const QString& text) {
    // CR LF is tried first so that it counts as one break; as CR and then LF it would add an empty
    // line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    // "A\r\nB\r\n" splits into A, B and an empty text, and gives two lines; an empty text gives
    // none.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the break after the last line ends it, it opens no further line
    Assign(lines);
}

void TStrings::Assign(const QStringList& lines) {
    m_lines = lines;
    Changed();
}

QString TStrings::NameOf(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

int TStrings::IndexOfName(const QString& name) const {
    for (int i = 0; i < Count(); ++i)
        if (NameOf(m_lines[i]).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString TStrings::Values(const QString& name) const {
    const int i = IndexOfName(name);
    if (i < 0)
        return {};
    const QString& line = m_lines[i];
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Only the first '=' separates: LIST=A=B gives A=B. A line without one is all name, so its
    // value is empty.
    return eq < 0 ? QString() : line.mid(eq + 1);
}
