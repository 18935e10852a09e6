// Named parameters of a statement (:NAME, also :1): the values a query binds, and the parser that
// finds the parameters in a statement's text.
#pragma once

#include "TFieldType.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class TQuery;

// Statement text with a slot for each value: one piece more than values, a placeholder of the
// engine between each two pieces. A parameter may be bound to a fragment, a value the server
// computes (TParam::SetServerExpression, TParam::SetFromQuery): its text takes the parameter's
// place, its values are bound with the statement's.
//
// A value taken from another statement's first row reads that statement as a source of the
// fragment: each source once, however many values and nested sources name it, so that the server
// plans and runs it once per statement (Resolved writes the sources ahead as named subqueries).
struct TSqlFragment {
    QStringList Pieces{QString()};
    QVariantList Values;
    // The statements the text reads from, without sources of their own: the text (and a later
    // source's text) names source i by SourceRef(i).
    std::vector<TSqlFragment> Sources;

    void AppendText(QStringView text) { Pieces.last() += text; }
    void AppendValue(const QVariant& value);
    // Appends other's text and values; its sources join this fragment's, each once.
    void Append(const TSqlFragment& other);
    // Takes source (its own sources first) among the sources once; answers its index.
    int AddSource(const TSqlFragment& source);
    // How the text names source index until Resolved gives it its name.
    static QString SourceRef(int index);
    // The statement with its sources written ahead as named subqueries of one row each
    // (firstRowOnly is the dialect's clause for that) and named in the text; the fragment itself
    // when it has none.
    TSqlFragment Resolved(const QString& firstRowOnly) const;

private:
    // Adds each of sources once; answers where each went.
    std::vector<int> MergeSources(const std::vector<TSqlFragment>& sources);
    // Takes body (naming only sources already here) among the sources once; answers its index.
    int PlaceSource(TSqlFragment body);
};
Q_DECLARE_METATYPE(TSqlFragment)

// Where the server finds a parameter's value when its statement runs (TParam::SetFromQuery).
struct TParamSource {
    TQuery* Query = nullptr;
    QString Column;
    QVariant Fallback;
    QVariant Factor;
};

class TParam {
public:
    explicit TParam(const QString& name) : m_name(name) {}

    const QString& Name() const { return m_name; }
    TFieldType DataType() const { return m_type; }
    void SetDataType(TFieldType type);

    // The value as it will be bound; a null value binds NULL.
    const QVariant& Value() const { return m_value; }
    void SetValue(const QVariant& value); // the data type follows the value's type unless it was set
    bool IsNull() const;
    void Clear(); // null, keeping the data type

    QString AsString() const;
    // An empty text binds NULL, as the host database treats empty texts.
    void SetAsString(const QString& value);
    double AsFloat() const;
    void SetAsFloat(double value);
    int AsInteger() const;
    void SetAsInteger(int value);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& value);
    QDate AsDate() const;
    void SetAsDate(const QDate& value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    // The server computes the value from the expression; a value set afterwards replaces it.
    void SetServerExpression(const QString& expression);

    // The value in the Qt type of the data type, null when the parameter is null.
    QVariant BoundValue() const;

    // The value is found by the server in the exchange that runs the statement: the first row's
    // Column of Source, whose statement is sent inside this one with its own parameters; Fallback
    // when Source gives no row or a null; times Factor when one is given. So a statement that
    // needs another one's answer goes to the server together with it. Setting a value ends it.
    void SetFromQuery(TQuery* Source, const QString& Column, const QVariant& Fallback,
                      const QVariant& Factor = {});
    const std::optional<TParamSource>& Source() const { return m_source; }

private:
    QString m_name;
    TFieldType m_type = ftUnknown;
    QVariant m_value;
    std::optional<TParamSource> m_source;
};

// A statement's text split into the text to prepare (each :NAME replaced by '?') and the parameter
// names of each placeholder in order. String literals, quoted names, comments, '::' casts and ':='
// are not parameters.
struct TParsedSql {
    QString sql;
    QStringList occurrences;        // one name per placeholder, in order
    QList<qsizetype> placeholderAt; // where each placeholder's '?' stands in sql
    QStringList names;       // distinct names, in order of first occurrence
};
TParsedSql ParseSqlParams(const QString& text);

// True when the text holds nothing but blanks and comments.
bool IsCommentOnlySql(const QString& text);
// True when code follows a ';' outside literals, quoted names and comments: the text holds a
// second statement.
bool HoldsSeveralStatements(const QString& text);

class TParams {
public:
    int Count() const { return int(m_items.size()); }
    TParam& operator[](int index) { return *m_items.at(index); }
    const TParam& operator[](int index) const { return *m_items.at(index); }
    TParam& Items(int index) { return *m_items.at(index); }

    // Without regard to case; ParamByName throws EDatabaseError naming the parameter when absent.
    TParam& ParamByName(const QString& name);
    const TParam& ParamByName(const QString& name) const;
    TParam* FindParam(const QString& name);
    const TParam* FindParam(const QString& name) const;

    void Clear() { m_items.clear(); }
    TParam& Add(const QString& name);
    // Rebuilds the list for new names, keeping the value and type of each name already present.
    void Rebuild(const QStringList& names);

private:
    std::vector<std::unique_ptr<TParam>> m_items;
};
