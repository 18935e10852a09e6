/*
 * Turns statements with named parameters into text with "?" placeholders, holds the parameters'
 * values, and assembles statements from fragments. The scanner splits a text into code, literals
 * and comments, so that names and semicolons count only in code. A parameter keeps its value as
 * given and converts it to its data type only in BoundValue. A fragment alternates text pieces
 * with values and names shared subqueries by index marks, which Resolved turns into a WITH clause.
 */
#include "TParams.h"

#include "Exceptions.h"
#include "Variants.h"

#include <algorithm>
#include <functional>

namespace {

bool IsNameChar(QChar c) {
    // As "$" counts as part of a name, ":A$B" is one parameter and the "$" in it opens no dollar
    // quote.
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Walks a statement's text, telling apart literals, quoted names, comments and the rest.
class SqlScanner {
public:
    // Quoted names are reported as Literal as well, since their content must be left alone just
    // the same.
    enum Kind { Code, Literal, Comment };
    explicit SqlScanner(const QString& text) : m_text(text) {}

    // The next piece [start, end) and its kind; false at the end of the text.
    bool Next(Kind& kind, qsizetype& start, qsizetype& end) {
        const qsizetype n = m_text.size();
        if (m_pos >= n)
            return false;
        // Each piece starts where the last one ended, so the pieces joined together give the whole
        // text again.
        start = m_pos;
        const QChar c = m_text[m_pos];
        const QChar next = m_pos + 1 < n ? m_text[m_pos + 1] : QChar();
        if (c == u'\'' || c == u'"') {
            // E'...' takes backslash escapes, unless the E is a parameter's name (":E'...'"): the
            // server then gets a placeholder before a plain literal.
            const bool backslashes =
                c == u'\'' && m_pos > 0 && (m_text[m_pos - 1] == u'E' || m_text[m_pos - 1] == u'e') &&
                (m_pos < 2 || !IsNameChar(m_text[m_pos - 2])) && !NamesParameter(m_pos - 1);
            qsizetype j = m_pos + 1;
            while (j < n) {
                if (backslashes && m_text[j] == u'\\') {
                    // Skips the escaped character, so the quote in E'it\'s' does not end the
                    // literal. This can step past the end of the text, which qMin below corrects.
                    j += 2;
                    continue;
                }
                if (m_text[j] == c) {
                    // A doubled quote is part of the content: 'it''s' is one literal.
                    if (j + 1 < n && m_text[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            m_pos = qMin(j + 1, n);
            kind = Literal;
        } else if (c == u'-' && next == u'-') {
            const qsizetype eol = m_text.indexOf(u'\n', m_pos);
            // The line break is left to the next code piece, so a copied comment still ends where
            // it did.
            m_pos = eol < 0 ? n : eol;
            kind = Comment;
        } else if (c == u'/' && next == u'*') {
            const qsizetype close = m_text.indexOf(QStringLiteral("*/"), m_pos + 2);
            m_pos = close < 0 ? n : close + 2;
            // DollarQuote has moved the position and set the kind when it returns true, so this
            // branch has nothing left to do. On false it has changed nothing and the "$" is read
            // as code.
            kind = Comment;
        } else if (c == u'$' && (m_pos == 0 || !IsNameChar(m_text[m_pos - 1])) && DollarQuote(kind)) {
        } else {
            // Starting one further on takes at least one character, so the scan always advances,
            // even from a "$" that opens no quote.
            qsizetype j = m_pos + 1;
            while (j < n && !StartsSpecial(j))
                ++j;
            m_pos = j;
            kind = Code;
        }
        end = m_pos;
        return true;
    }

private:
    // Whether the name starting at i is a parameter's: an odd run of colons before it (each "::"
    // is a cast).
    bool NamesParameter(qsizetype i) const {
        qsizetype colons = 0;
        while (i - colons > 0 && m_text[i - colons - 1] == u':')
            ++colons;
        return colons % 2 == 1;
    }

    // Looks at the character before i, so i must be at least 1; Next calls it from m_pos + 1
    // onwards.
    bool StartsSpecial(qsizetype i) const {
        const QChar c = m_text[i];
        const QChar next = i + 1 < m_text.size() ? m_text[i + 1] : QChar();
        return c == u'\'' || c == u'"' || (c == u'-' && next == u'-') || (c == u'/' && next == u'*') ||
               (c == u'$' && !IsNameChar(m_text[i - 1]));
    }

    // $tag$ ... $tag$ (PostgreSQL's dollar quoting).
    bool DollarQuote(Kind& kind) {
        qsizetype j = m_pos + 1;
        while (j < m_text.size() && (m_text[j].isLetterOrNumber() || m_text[j] == u'_'))
            ++j;
        // The tag may be empty ("$$") but may not start with a digit, so "$1" stays code.
        if (j >= m_text.size() || m_text[j] != u'$' || (j > m_pos + 1 && m_text[m_pos + 1].isDigit()))
            return false;
        const QString tag = m_text.mid(m_pos, j - m_pos + 1);
        const qsizetype close = m_text.indexOf(tag, j + 1);
        m_pos = close < 0 ? m_text.size() : close + tag.size();
        kind = Literal;
        return true;
    }

    // Only a reference is held: the text must outlive the scanner.
    const QString& m_text;
    qsizetype m_pos = 0;
};

} // namespace

void TParam::SetDataType(TFieldType type) {
    // A value already set is not touched; BoundValue converts it to the new type.
    m_type = type;
}

void TParam::SetValue(const QVariant& value) {
    m_source.reset();
    m_value = value;
    // Only the first typed value decides the type. Once it is known, later values are converted to
    // it when bound.
    if (m_type == ftUnknown)
        m_type = FieldTypeOf(value.metaType());
}

bool TParam::IsNull() const {
    return VarIsNull(m_value);
}

void TParam::Clear() {
    // The data type stays, so the null is still bound with the right type.
    m_source.reset();
    m_value = QVariant();
}

QString TParam::AsString() const {
    return VarToStr(m_value);
}

void TParam::SetAsString(const QString& value) {
    m_source.reset();
    m_type = ftString;
    // An empty text becomes null, but the type is ftString all the same.
    m_value = value.isEmpty() ? QVariant() : QVariant(value);
}

double TParam::AsFloat() const {
    return VarToFloat(m_value);
}

void TParam::SetAsFloat(double value) {
    m_source.reset();
    m_type = ftFloat;
    m_value = value;
}

int TParam::AsInteger() const {
    return VarToInt(m_value);
}

void TParam::SetAsInteger(int value) {
    m_source.reset();
    m_type = ftInteger;
    m_value = value;
}

QDateTime TParam::AsDateTime() const {
    return VarToDateTime(m_value);
}

void TParam::SetAsDateTime(const QDateTime& value) {
    m_source.reset();
    m_type = ftDateTime;
    m_value = value.isValid() ? QVariant(value) : QVariant();
}

QDate TParam::AsDate() const {
    return VarToDateTime(m_value).date();
}

void TParam::SetAsDate(const QDate& value) {
    m_source.reset();
    m_type = ftDate;
    m_value = value.isValid() ? QVariant(value) : QVariant();
}

bool TParam::AsBoolean() const {
    return VarToBool(m_value);
}

void TParam::SetAsBoolean(bool value) {
    m_source.reset();
    m_type = ftBoolean;
    m_value = value;
}

void TParam::SetFromQuery(TQuery* Source, const QString& Column, const QVariant& Fallback,
                          const QVariant& Factor) {
    // Only records where the value comes from; m_value and m_type stay as they were. The setters
    // for values and Clear drop this record again.
    m_source = TParamSource{Source, Column, Fallback, Factor};
}

void TSqlFragment::AppendValue(const QVariant& value) {
    // Value i stands between pieces i and i + 1, so each value opens a new empty piece for the
    // text that follows. This keeps one more piece than there are values.
    Values.append(value);
    Pieces.append(QString());
}

namespace {

// A source's name in a text is a mark that no statement text can hold (a NUL is refused in every
// statement) until the statement is resolved.
constexpr QChar Marca(u'\0');

// The text with each source mark renamed by name(index).
QString Renomeia(const QString& text, const std::function<QString(int)>& name) {
    if (!text.contains(Marca))
        return text;
    QString out;
    qsizetype from = 0;
    for (;;) {
        // A mark is a NUL, the index in digits and a second NUL. With names like FONTE_1 for index
        // 0, "FROM", a blank and the mark for 0 become "FROM FONTE_1". The marks must come in
        // complete pairs, as SourceRef writes them.
        const qsizetype open = text.indexOf(Marca, from);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(Marca, open + 1);
        out += QStringView(text).sliced(from, open - from);
        out += name(QStringView(text).sliced(open + 1, close - open - 1).toInt());
        from = close + 1;
    }
    out += QStringView(text).sliced(from);
    return out;
}

void Renomeia(QStringList& pieces, const std::function<QString(int)>& name) {
    for (QString& piece : pieces)
        piece = Renomeia(piece, name);
}

bool MesmoTexto(const TSqlFragment& a, const TSqlFragment& b) {
    // Sources are not compared: the marks in the text already name them by their place in the same
    // fragment.
    return a.Pieces == b.Pieces && a.Values == b.Values;
}

// The text and values of fragment (not its sources), naming its source i as onde[i].
TSqlFragment Renumerado(const TSqlFragment& fragment, const std::vector<int>& onde) {
    TSqlFragment out;
    out.Pieces = fragment.Pieces;
    out.Values = fragment.Values;
    // Every index named in the text needs an entry in onde.
    Renomeia(out.Pieces, [&](int i) { return TSqlFragment::SourceRef(onde[size_t(i)]); });
    return out;
}

// The length of the word at the start of text (after blanks) when it is word, else 0.
qsizetype Palavra(QStringView text, QStringView word) {
    const QStringView t = text.trimmed();
    // A blank must follow the word, so "WITHIN" gives 0, and so does the word alone. For "  WITH
    // A" the result is 6: two blanks and four letters.
    if (t.size() <= word.size() || !t.startsWith(word, Qt::CaseInsensitive) || !t[word.size()].isSpace())
        return 0;
    return (t.data() - text.data()) + word.size();
}

} // namespace

QString TSqlFragment::SourceRef(int index) {
    return Marca + QString::number(index) + Marca;
}

int TSqlFragment::PlaceSource(TSqlFragment body) {
    const auto igual =
        std::find_if(Sources.begin(), Sources.end(), [&](const TSqlFragment& s) { return MesmoTexto(s, body); });
    // An equal source is used again under its old index, so the same subquery is written only
    // once.
    if (igual != Sources.end())
        return int(igual - Sources.begin());
    Sources.push_back(std::move(body));
    return int(Sources.size()) - 1;
}

std::vector<int> TSqlFragment::MergeSources(const std::vector<TSqlFragment>& sources) {
    // A source names only the sources before it, already placed.
    std::vector<int> onde;
    onde.reserve(sources.size());
    // If this fragment holds X and A, and the list is A and B with B naming index 0, A is found at
    // 1, the mark in B is changed to 1, and B is placed at 2. The result is {1, 2}.
    for (const TSqlFragment& source : sources)
        onde.push_back(PlaceSource(Renumerado(source, onde)));
    return onde;
}

void TSqlFragment::Append(const TSqlFragment& other) {
    const TSqlFragment proprio = Renumerado(other, MergeSources(other.Sources));
    // The other's first piece continues the last piece here; the rest follow with their values, so
    // pieces and values stay paired.
    AppendText(proprio.Pieces.first());
    Pieces.append(proprio.Pieces.mid(1));
    Values.append(proprio.Values);
}

int TSqlFragment::AddSource(const TSqlFragment& source) {
    // Its sources first, then itself naming their places in this fragment.
    return PlaceSource(Renumerado(source, MergeSources(source.Sources)));
}

TSqlFragment TSqlFragment::Resolved(const QString& firstRowOnly) const {
    if (Sources.empty())
        return *this;
    const auto nome = [](int i) { return QStringLiteral("FONTE_%1").arg(i + 1); };
    TSqlFragment out;
    out.AppendText(u"WITH ");
    // Sources go out in index order, so each named subquery refers only to ones defined before it.
    for (size_t i = 0; i < Sources.size(); ++i) {
        if (i > 0)
            out.AppendText(u", ");
        out.AppendText(nome(int(i)) + QStringLiteral(" AS (SELECT * FROM ("));
        QStringList corpo = Sources[i].Pieces;
        Renomeia(corpo, nome);
        out.AppendText(corpo.first());
        out.Pieces.append(corpo.mid(1));
        // Values must follow the order of their places in the text: those of the sources first,
        // the statement's own last.
        out.Values.append(Sources[i].Values);
        // With " WHERE ROWNUM = 1" this closes the subquery as ") FONTE WHERE ROWNUM = 1)". The
        // clause must bring its own leading blank.
        out.AppendText(QStringLiteral(") FONTE%1)").arg(firstRowOnly));
    }
    QStringList pieces = Pieces;
    Renomeia(pieces, nome);
    // A reference into pieces: cutting words off it changes the piece appended at the end.
    QString& primeiro = pieces.first();
    if (const qsizetype with = Palavra(primeiro, u"WITH")) {
        // The statement's own named subqueries follow the sources; a recursive clause is the
        // whole clause's.
        primeiro = primeiro.mid(with);
        if (const qsizetype recursivo = Palavra(primeiro, u"RECURSIVE")) {
            // Position 5 is just after "WITH ", so the text now starts "WITH RECURSIVE FONTE_1".
            out.Pieces.first().insert(5, QStringLiteral("RECURSIVE "));
            primeiro = primeiro.mid(recursivo);
        }
        // No blank is needed after the comma, since what is left starts with the one that followed
        // the keyword.
        out.AppendText(u",");
    } else {
        out.AppendText(u" ");
    }
    out.AppendText(pieces.first());
    out.Pieces.append(pieces.mid(1));
    out.Values.append(Values);
    return out;
}

void TParam::SetServerExpression(const QString& expression) {
    m_source.reset();
    TSqlFragment fragment;
    // The parentheses keep the expression one operand wherever it is placed. Held as a fragment,
    // it is told apart from a text value.
    fragment.AppendText(QLatin1Char('(') + expression + QLatin1Char(')'));
    m_value = QVariant::fromValue(fragment);
}

QVariant TParam::BoundValue() const {
    // Must come before the type conversions, which would treat the expression as an ordinary
    // value.
    if (m_value.metaType() == QMetaType::fromType<TSqlFragment>())
        return m_value;
    if (m_type == ftUnknown)
        return IsNull() ? QVariant(QMetaType::fromType<QString>()) : m_value;
    const QMetaType target = MetaTypeOf(m_type);
    // A null still carries the Qt type of the data type; with no data type known, it is a null
    // text.
    if (IsNull())
        return QVariant(target);
    if (m_value.metaType() == target)
        return m_value;
    switch (m_type) {
    case ftString:
    case ftFixedChar:
    case ftMemo:
        return VarToStr(m_value);
    case ftFloat:
    case ftBCD:
    case ftCurrency:
        return VarToFloat(m_value);
    case ftSmallint:
    case ftInteger:
        return VarToInt(m_value);
    case ftLargeint:
        // Rounds to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives
        // -3.
        return qlonglong(std::llround(VarToFloat(m_value)));
    case ftBoolean:
        return VarToBool(m_value);
    case ftDate:
        return VarToDateTime(m_value).date();
    case ftDateTime:
        return VarToDateTime(m_value);
    default:
        return m_value;
    }
}

TParsedSql ParseSqlParams(const QString& text) {
    TParsedSql out;
    out.sql.reserve(text.size());
    SqlScanner scanner(text);
    SqlScanner::Kind kind;
    qsizetype start, end;
    while (scanner.Next(kind, start, end)) {
        // Literals are copied unread, so the colon in '10:30' starts no parameter.
        if (kind == SqlScanner::Literal) {
            out.sql += QStringView(text).sliced(start, end - start);
        } else if (kind == SqlScanner::Comment) {
            // The driver looks for placeholders and quotes without knowing comments: keep the
            // comment but blank out what it could take for one.
            QString comment = text.mid(start, end - start);
            for (qsizetype i = 2; i < comment.size(); ++i) {
                const QChar c = comment[i];
                if (c == u'?' || c == u':' || c == u'\'' || c == u'"' || c == u'`')
                    comment[i] = u' ';
            }
            out.sql += comment;
        } else {
            for (qsizetype i = start; i < end; ++i) {
                const QChar c = text[i];
                if (c != u':') {
                    out.sql += c;
                    continue;
                }
                const QChar next = i + 1 < end ? text[i + 1] : QChar();
                // "::" and ":=" are copied as a pair; otherwise the second colon of "X::INT" would
                // start a parameter named INT.
                if (next == u':' || next == u'=') {
                    out.sql += c;
                    out.sql += next;
                    ++i;
                    continue;
                }
                qsizetype j = i + 1;
                while (j < end && IsNameChar(text[j]))
                    ++j;
                // A colon with no name after it is ordinary text.
                if (j == i + 1) {
                    out.sql += c;
                    continue;
                }
                const QString name = text.mid(i + 1, j - i - 1);
                // The position is the one in the new text, taken before the "?" is added. "A = :X
                // AND B = :x" becomes "A = ? AND B = ?" with positions 4 and 14, occurrences X and
                // x, and the single name X.
                out.placeholderAt.append(out.sql.size());
                out.sql += u'?';
                out.occurrences.append(name);
                if (!out.names.contains(name, Qt::CaseInsensitive))
                    out.names.append(name);
                // The loop's own step then moves on to the first character after the name.
                i = j - 1;
            }
        }
    }
    return out;
}

bool IsCommentOnlySql(const QString& text) {
    SqlScanner scanner(text);
    SqlScanner::Kind kind;
    qsizetype start, end;
    while (scanner.Next(kind, start, end)) {
        if (kind == SqlScanner::Comment)
            continue;
        // A quoted piece or any character other than a blank counts as content, even a lone
        // semicolon. An empty text gives true.
        if (kind == SqlScanner::Literal || !QStringView(text).sliced(start, end - start).trimmed().isEmpty())
            return false;
    }
    return true;
}

bool HoldsSeveralStatements(const QString& text) {
    SqlScanner scanner(text);
    SqlScanner::Kind kind;
    qsizetype start, end;
    // Kept across pieces, so a comment between the semicolon and the next statement does not hide
    // the latter.
    bool ended = false;
    while (scanner.Next(kind, start, end)) {
        if (kind == SqlScanner::Comment)
            continue;
        const QStringView piece = QStringView(text).sliced(start, end - start);
        if (kind == SqlScanner::Literal) {
            if (ended)
                return true;
            continue;
        }
        for (const QChar c : piece) {
            // Tested first, so repeated or trailing semicolons do not count as a second statement:
            // "A; ;" is one, "A; B" is several.
            if (c == u';')
                ended = true;
            else if (ended && !c.isSpace())
                return true;
        }
    }
    return false;
}

TParam* TParams::FindParam(const QString& name) {
    // Names match without regard to case and the first match wins. The list keeps ownership of the
    // parameter returned.
    for (auto& p : m_items)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

const TParam* TParams::FindParam(const QString& name) const {
    // The cast only shares the search, which changes nothing.
    return const_cast<TParams*>(this)->FindParam(name);
}

TParam& TParams::ParamByName(const QString& name) {
    if (TParam* p = FindParam(name))
        return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

const TParam& TParams::ParamByName(const QString& name) const {
    return const_cast<TParams*>(this)->ParamByName(name);
}

TParam& TParams::Add(const QString& name) {
    // Each parameter has its own allocation, so the reference returned stays valid when the list
    // grows. An equal name is not looked for; a second one would stay hidden behind the first in
    // FindParam.
    m_items.push_back(std::make_unique<TParam>(name));
    return *m_items.back();
}

// Parameters whose names are still present move over with their value and type and stay at the
// same address. The others are destroyed on return, so pointers to them must not be kept.
void TParams::Rebuild(const QStringList& names) {
    std::vector<std::unique_ptr<TParam>> old;
    old.swap(m_items);
    for (const QString& name : names) {
        auto kept = std::find_if(old.begin(), old.end(), [&](const std::unique_ptr<TParam>& p) {
            // An entry already moved out is null, hence the test of p. A name listed twice
            // therefore gets the old parameter first and a new one after that.
            return p && p->Name().compare(name, Qt::CaseInsensitive) == 0;
        });
        if (kept != old.end())
            m_items.push_back(std::move(*kept));
        else
            m_items.push_back(std::make_unique<TParam>(name));
    }
}
