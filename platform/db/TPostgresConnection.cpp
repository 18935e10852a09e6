#include "TPostgresConnection.h"

#include "Variants.h"

#include <QByteArrayList>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTimeZone>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <libpq-fe.h>
#include <sys/socket.h>
#include <utility>

namespace {

// PostgreSQL type ids of the column types the module reads.
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    CharOid = 18,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    MoneyOid = 790,
    BpcharOid = 1042,
    VarcharOid = 1043,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestamptzOid = 1184,
    NumericOid = 1700,
};

// Texts of any kind (text, varchar, name, json...) are plain string fields.
TFieldType FieldTypeOf(Oid type) {
    switch (type) {
    case BoolOid:
        return ftBoolean;
    case ByteaOid:
        return ftBlob;
    case CharOid:
    case BpcharOid:
        return ftFixedChar;
    case Int8Oid:
        return ftLargeint;
    case Int2Oid:
        return ftSmallint;
    case Int4Oid:
    case OidOid:
        return ftInteger;
    case Float4Oid:
    case Float8Oid:
    case NumericOid:
        return ftFloat;
    case MoneyOid:
        return ftCurrency;
    case DateOid:
        return ftDate;
    case TimeOid:
        return ftTime;
    case TimestampOid:
    case TimestamptzOid:
        return ftDateTime;
    default:
        return ftString;
    }
}

// The declared size: characters of a varchar or char column, digits of a numeric one.
int SizeOf(Oid type, int modifier) {
    if (modifier < 4)
        return 0;
    if (type == VarcharOid || type == BpcharOid)
        return modifier - 4;
    if (type == NumericOid)
        return ((modifier - 4) >> 16) & 0xffff;
    return 0;
}

// The decimals a numeric column keeps, -1 when its type declares none.
int ScaleOf(Oid type, int modifier) {
    return type == NumericOid && modifier >= 4 ? (modifier - 4) & 0xffff : -1;
}

// Reads n digits at text[at]; -1 when one is missing.
int Digits(const char* text, int length, int at, int n) {
    if (at + n > length)
        return -1;
    int value = 0;
    for (int i = at; i < at + n; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// How the session writes and reads texts and dates at the moment, as the client library knows it
// without asking the server: the host may change its client encoding or date style at any time.
struct SessionFormat {
    explicit SessionFormat(PGconn* session) {
        static const int utf8Id = pg_char_to_encoding("UTF8");
        static const int latin1Id = pg_char_to_encoding("LATIN1");
        static const int asciiId = pg_char_to_encoding("SQL_ASCII");
        const int encoding = session ? PQclientEncoding(session) : utf8Id;
        utf8 = encoding == utf8Id;
        latin1 = encoding == latin1Id || encoding == asciiId;
        if (!utf8 && !latin1)
            name = pg_encoding_to_char(encoding);
        const char* style = session ? PQparameterStatus(session, "DateStyle") : nullptr;
        const QByteArray dateStyle = style ? QByteArray(style).toUpper() : QByteArray("ISO");
        monthFirst = dateStyle.contains("MDY");
        postgres = dateStyle.startsWith("POSTGRES");
    }
    QString Decode(const char* text, qsizetype length) const {
        if (utf8)
            return QString::fromUtf8(text, length);
        if (latin1)
            return QString::fromLatin1(text, length);
        QStringDecoder decoder(name.constData());
        return decoder.isValid() ? QString(decoder.decode(QByteArrayView(text, length)))
                                 : QString::fromUtf8(text, length);
    }
    QByteArray Encode(const QString& text) const {
        if (utf8)
            return text.toUtf8();
        if (latin1)
            return text.toLatin1();
        QStringEncoder encoder(name.constData());
        return encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toUtf8();
    }
    bool utf8 = true, latin1 = false;
    QByteArray name;
    bool monthFirst = false; // day and month as the session's date style orders them
    bool postgres = false;   // time stamps written with the month's name
};

// A date in any of the server's date styles: "YYYY-MM-DD" (ISO), "DD/MM/YYYY" or "MM/DD/YYYY"
// (SQL), "DD.MM.YYYY" (German), "DD-MM-YYYY" or "MM-DD-YYYY" (Postgres).
QDate DateOf(const char* text, int length, const SessionFormat& format) {
    if (length >= 10 && text[4] == '-' && text[7] == '-')
        return QDate(Digits(text, length, 0, 4), Digits(text, length, 5, 2), Digits(text, length, 8, 2));
    if (length >= 10 && (text[2] == '/' || text[2] == '.' || text[2] == '-') && text[5] == text[2]) {
        const int a = Digits(text, length, 0, 2), b = Digits(text, length, 3, 2),
                  y = Digits(text, length, 6, 4);
        return format.monthFirst && text[2] != '.' ? QDate(y, a, b) : QDate(y, b, a);
    }
    return QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate);
}

// "HH:MM:SS[.ffffff]" from text[at]; the position after it in end.
QTime TimeOf(const char* text, int length, int at, int& end) {
    const int h = Digits(text, length, at, 2), m = Digits(text, length, at + 3, 2),
              s = Digits(text, length, at + 6, 2);
    end = at + 8;
    int ms = 0;
    if (end < length && text[end] == '.') {
        int scale = 100;
        for (++end; end < length && text[end] >= '0' && text[end] <= '9'; ++end, scale /= 10)
            ms += (text[end] - '0') * scale;
    }
    return h < 0 || m < 0 || s < 0 ? QTime() : QTime(h, m, s, ms);
}

// A time stamp as the client's local time, in any of the server's date styles: the date as
// DateOf reads it, then "HH:MM:SS[.ffffff]" and a zone "+HH[:MM[:SS]]" when it has one; or,
// in the Postgres style, "Dow Mon DD HH:MM:SS[.ffffff] YYYY" (day first: "Dow DD Mon ...").
QDateTime DateTimeOf(const char* text, int length, const SessionFormat& format) {
    int end = 0;
    QDate date;
    QTime time;
    if (format.postgres && length >= 24 && text[3] == ' ') {
        static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
        const bool dayFirst = text[4] >= '0' && text[4] <= '9';
        const char* month = text + (dayFirst ? 7 : 4);
        const int day = Digits(text, length, dayFirst ? 4 : 8, 2);
        int m = 0;
        for (int i = 0; i < 12 && !m; ++i)
            if (qstrncmp(months + 3 * i, month, 3) == 0)
                m = i + 1;
        time = TimeOf(text, length, 11, end);
        date = QDate(Digits(text, length, end + 1, 4), m, day);
        end += 5;
    } else {
        date = length >= 19 ? DateOf(text, 10, format) : QDate();
        if (date.isValid())
            time = TimeOf(text, length, 11, end);
    }
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    if (end < length && text[end] == ' ')
        ++end;
    if (end >= length || (text[end] != '+' && text[end] != '-'))
        return QDateTime(date, time);
    const int sign = text[end] == '-' ? -1 : 1;
    const int h = Digits(text, length, end + 1, 2);
    const int m = end + 3 < length && text[end + 3] == ':' ? Digits(text, length, end + 4, 2) : 0;
    const int s = end + 6 < length && text[end + 6] == ':' ? Digits(text, length, end + 7, 2) : 0;
    return QDateTime(date, time, Qt::OffsetFromUTC, sign * (h * 3600 + m * 60 + s)).toLocalTime();
}

template <typename T> T NumberOf(const char* text, int length) {
    T value{};
    std::from_chars(text, text + length, value);
    return value;
}

double FloatOf(const char* text, int length) {
    double value = 0;
    if (std::from_chars(text, text + length, value).ec == std::errc())
        return value;
    // NaN and Infinity as the server writes them.
    return QByteArray(text, length).toDouble();
}

QVariant ValueOf(TFieldType type, const char* text, int length, const SessionFormat& format) {
    switch (type) {
    case ftBoolean:
        return QVariant(text[0] == 't');
    case ftBlob: {
        size_t size = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
        QByteArray value(reinterpret_cast<const char*>(bytes), qsizetype(size));
        PQfreemem(bytes);
        return value;
    }
    case ftSmallint:
    case ftInteger:
        return QVariant(NumberOf<int>(text, length));
    case ftLargeint:
        return QVariant(NumberOf<qlonglong>(text, length));
    case ftFloat:
        return QVariant(FloatOf(text, length));
    case ftCurrency: {
        // Money comes in the server's monetary format: keep the digits, the point and the sign.
        QByteArray plain;
        for (int i = 0; i < length; ++i)
            if ((text[i] >= '0' && text[i] <= '9') || text[i] == '.' || text[i] == '-')
                plain += text[i];
        return QVariant(plain.toDouble());
    }
    case ftDate:
        return QVariant(DateOf(text, length, format));
    case ftTime: {
        int end = 0;
        return QVariant(TimeOf(text, length, 0, end));
    }
    case ftDateTime:
        return QVariant(DateTimeOf(text, length, format));
    default:
        return QVariant(format.Decode(text, length));
    }
}

// A value as the text (or, for bytes, the binary form) the server reads for a parameter.
QByteArray ParameterText(const QVariant& value, int& format, const SessionFormat& session) {
    format = 0;
    switch (value.typeId()) {
    case QMetaType::QString:
        return session.Encode(value.toString());
    case QMetaType::Bool:
        return value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
        return QByteArray::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
        return QByteArray::number(value.toULongLong());
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime:
        return value.toTime().toString(Qt::ISODateWithMs).toLatin1();
    case QMetaType::QDateTime: {
        // The client's local time with its offset: a time stamp column keeps the local time as
        // written, a time stamp with time zone the instant, whatever the session's time zone.
        const QDateTime local = value.toDateTime().toLocalTime();
        const int offset = local.offsetFromUtc();
        return (local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) +
                QStringLiteral("%1%2:%3")
                    .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                    .arg(qAbs(offset) / 3600, 2, 10, QLatin1Char('0'))
                    .arg(qAbs(offset) % 3600 / 60, 2, 10, QLatin1Char('0')))
            .toLatin1();
    }
    case QMetaType::QByteArray:
        format = 1;
        return value.toByteArray();
    default:
        return session.Encode(value.toString());
    }
}

EDatabaseError ErrorOf(PGconn* session, const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const SessionFormat format(session);
    const char* text = primary ? primary : result ? PQresultErrorMessage(result) : PQerrorMessage(session);
    const QString message = format.Decode(text, qsizetype(qstrlen(text))).trimmed();
    // The client library marks a session it lost; the SQLSTATE tells the server's own reasons.
    return EDatabaseError(message, state ? QString::fromLatin1(state) : QString(),
                          !session || PQstatus(session) == CONNECTION_BAD);
}

// A statement's rows that the client library handed over one by one, joined into one result with
// its command tag: the library keeps the row-by-row mode that the host's driver chose for its last
// query (a forward-only one) for the first statement of a pipeline. The rows' error, when they
// stopped short, is the statement's.
PGresult* JoinedRows(PGconn* session, PGresult* first) {
    std::vector<PGresult*> rows{first};
    PGresult* end = nullptr;
    while ((end = PQgetResult(session)) && PQresultStatus(end) == PGRES_SINGLE_TUPLE)
        rows.push_back(end);
    PGresult* joined = nullptr;
    if (end && PQresultStatus(end) == PGRES_TUPLES_OK) {
        joined = PQcopyResult(end, PG_COPYRES_ATTRS);
        for (int r = 0; joined && r < int(rows.size()); ++r)
            for (int c = 0; c < PQnfields(rows[r]); ++c) {
                const bool null = PQgetisnull(rows[r], 0, c);
                if (!PQsetvalue(joined, r, c, null ? nullptr : PQgetvalue(rows[r], 0, c),
                                null ? -1 : PQgetlength(rows[r], 0, c))) {
                    PQclear(joined);
                    joined = nullptr;
                    break;
                }
            }
        PQclear(end);
        end = nullptr;
    }
    for (PGresult* row : rows)
        PQclear(row);
    if (end)
        return end;
    return joined ? joined : PQmakeEmptyPGresult(session, PGRES_FATAL_ERROR);
}

// A statement's result, with the end of its results read past.
PGresult* NextResult(PGconn* session) {
    PGresult* result = PQgetResult(session);
    if (result && PQresultStatus(result) == PGRES_SINGLE_TUPLE)
        result = JoinedRows(session, result);
    if (result)
        while (PGresult* rest = PQgetResult(session))
            PQclear(rest);
    return result;
}

// Takes a statement's result into its command and frees it.
void Take(PGconn* session, PGresult* result, TSqlCommand& command) {
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY) {
        command.error = ErrorOf(session, result);
        PQclear(result);
        return;
    }
    TSqlResult& out = command.result;
    out.returnsRows = status == PGRES_TUPLES_OK;
    out.rowsAffected = NumberOf<int>(PQcmdTuples(result), int(qstrlen(PQcmdTuples(result))));
    const int columns = PQnfields(result);
    const int rows = PQntuples(result);
    out.columns.resize(columns);
    std::vector<QMetaType> nullTypes(columns);
    const SessionFormat format(session);
    for (int c = 0; c < columns; ++c) {
        const Oid type = PQftype(result, c);
        const char* name = PQfname(result, c);
        out.columns[c] = {format.Decode(name, qsizetype(qstrlen(name))), FieldTypeOf(type),
                          SizeOf(type, PQfmod(result, c)), ScaleOf(type, PQfmod(result, c))};
        nullTypes[c] = MetaTypeOf(out.columns[c].type);
    }
    out.cells.reserve(qsizetype(rows) * columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            out.cells.push_back(PQgetisnull(result, r, c)
                                    ? QVariant(nullTypes[c])
                                    : ValueOf(out.columns[c].type, PQgetvalue(result, r, c),
                                              PQgetlength(result, r, c), format));
    PQclear(result);
}

// The values of a command as the client library takes them; they live as long as this object.
struct Parameters {
    Parameters(const QVariantList& values, const SessionFormat& format) {
        const qsizetype n = values.size();
        data.resize(n);
        pointers.resize(n);
        lengths.resize(n);
        formats.resize(n);
        for (qsizetype i = 0; i < n; ++i) {
            if (VarIsNull(values[i]))
                continue;
            data[i] = ParameterText(values[i], formats[i], format);
            pointers[i] = data[i].constData();
            lengths[i] = int(data[i].size());
        }
    }
    std::vector<QByteArray> data;
    std::vector<const char*> pointers;
    std::vector<int> lengths, formats;
};

using Way = TPostgresConnection::Way;

bool Send(PGconn* session, const TSqlCommand& command, const QByteArray& sql, const Way& way = {}) {
    const Parameters p(command.values, SessionFormat(session));
    const int n = int(p.pointers.size());
    if (way.name.isEmpty())
        return PQsendQueryParams(session, sql.constData(), n, nullptr, p.pointers.data(), p.lengths.data(),
                                 p.formats.data(), 0) == 1;
    if (way.prepare && PQsendPrepare(session, way.name.constData(), sql.constData(), n, nullptr) != 1)
        return false;
    return PQsendQueryPrepared(session, way.name.constData(), n, p.pointers.data(), p.lengths.data(),
                               p.formats.data(), 0) == 1;
}

// The first word of a statement, past blanks and comments, in upper case.
QByteArray FirstWord(const QByteArray& sql) {
    qsizetype i = 0;
    const qsizetype n = sql.size();
    for (;;) {
        while (i < n && std::isspace(static_cast<unsigned char>(sql[i])))
            ++i;
        if (i + 1 < n && sql[i] == '-' && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n')
                ++i;
        } else if (i + 1 < n && sql[i] == '/' && sql[i + 1] == '*') {
            const qsizetype end = sql.indexOf("*/", i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    qsizetype j = i;
    while (j < n && std::isalpha(static_cast<unsigned char>(sql[j])))
        ++j;
    return sql.mid(i, j - i).toUpper();
}

// Statements that can neither open nor end a transaction: a batch of them, sent outside a
// transaction, runs as one implicit transaction that a failure undoes whole.
bool EndsNoTransaction(const QByteArray& sql) {
    static const QByteArrayList plain = {"SELECT", "WITH", "VALUES", "TABLE", "INSERT", "UPDATE", "DELETE"};
    return plain.contains(FirstWord(sql));
}

// The errors of a batch that ran a statement by name and could not: the session no longer holds
// the name (the host discarded its prepared statements), a table changed the columns of the
// statement's rows, or the session holds a statement of that name that is not ours.
bool PreparedGone(const TSqlCommand& command) {
    if (!command.error)
        return false;
    const QString& code = command.error->NativeErrorCode();
    return code == QLatin1String("26000") || code == QLatin1String("0A000") || code == QLatin1String("42P05");
}

// The statements kept prepared on each session, by text, shared by every engine on that session,
// so that a connection handed over again keeps them. A statement is prepared the second time its
// text runs; a session keeps at most Limit of them, the least recently run one dropped to make
// room, and counts the runs of at most Texts texts (those that ran once make room when there are
// more). A name is never given twice in the process, and a statement is forgotten only once the
// server confirmed it is gone.
struct Prepared {
    static constexpr int Limit = 256;
    static constexpr int Texts = 1024;
    struct Entry {
        QByteArray name;
        int runs = 0;
        bool ready = false;
        quint64 used = 0; // when it last ran
    };
    int backend = 0;
    quint64 clock = 0;
    QHash<QByteArray, Entry> bySql;
    QByteArrayList dropping; // made room for: dropped with the next batch that runs by name
};

// "morva_ot_", a tag of this load of the module and a number never given before in the process.
QByteArray NewName() {
    static const QByteArray prefix =
        "morva_ot_" + QByteArray::number(QRandomGenerator::global()->generate(), 36) + '_';
    static quint64 last = 0;
    return prefix + QByteArray::number(++last);
}

QHash<PGconn*, Prepared>& PreparedBySession() {
    static QHash<PGconn*, Prepared> sessions;
    return sessions;
}

// The session's statements; those of an earlier session on the same client object are gone.
Prepared& PreparedOf(PGconn* session) {
    Prepared& p = PreparedBySession()[session];
    const int backend = PQbackendPID(session);
    if (p.backend != backend) {
        p = Prepared();
        p.backend = backend;
    }
    return p;
}

// The statement that drops these of our statements, and only those the session still holds: it
// cannot fail for one the host dropped already.
QString DropStatement(const QByteArrayList& names) {
    QStringList quoted;
    for (const QByteArray& n : names)
        quoted << QLatin1Char('\'') + QString::fromLatin1(n) + QLatin1Char('\'');
    return QStringLiteral("DO $$DECLARE n text; BEGIN FOREACH n IN ARRAY ARRAY[%1]::text[] LOOP "
                          "IF EXISTS (SELECT FROM pg_catalog.pg_prepared_statements p WHERE p.name = n) THEN "
                          "EXECUTE 'DEALLOCATE ' || pg_catalog.quote_ident(n); END IF; END LOOP; END$$")
        .arg(quoted.join(QLatin1Char(',')));
}

// How each command of a batch goes: by name only when the batch starts outside a transaction and
// holds no statement that opens or ends one, so that a statement the session lost can run again
// with the whole batch, unnamed, without anything of the first try left.
std::vector<Way> WaysOf(PGconn* session, const std::vector<TSqlCommand*>& commands,
                        const std::vector<QByteArray>& sqls) {
    std::vector<Way> ways(commands.size());
    if (PQtransactionStatus(session) != PQTRANS_IDLE ||
        !std::all_of(sqls.begin(), sqls.end(), [](const QByteArray& s) { return EndsNoTransaction(s); }))
        return ways;
    Prepared& prepared = PreparedOf(session);
    QSet<QByteArray> batch; // texts of this batch: none of them makes room for another
    for (const QByteArray& sql : sqls)
        batch.insert(sql);
    QSet<QByteArray> preparing; // by this batch: a later run of the same text takes the name
    for (size_t i = 0; i < commands.size(); ++i) {
        if (preparing.contains(sqls[i])) {
            ways[i].name = prepared.bySql.value(sqls[i]).name;
            continue;
        }
        auto entry = prepared.bySql.find(sqls[i]);
        if (entry == prepared.bySql.end()) {
            if (prepared.bySql.size() >= Prepared::Texts)
                prepared.bySql.removeIf([](const auto& e) { return e.value().name.isEmpty(); });
            if (prepared.bySql.size() >= Prepared::Texts)
                continue;
            entry = prepared.bySql.insert(sqls[i], {});
        }
        entry->used = ++prepared.clock;
        if (entry->ready) {
            ways[i].name = entry->name;
        } else if (++entry->runs >= 2) {
            if (entry->name.isEmpty()) {
                const auto named = std::count_if(prepared.bySql.cbegin(), prepared.bySql.cend(),
                                                 [](const Prepared::Entry& e) { return !e.name.isEmpty(); });
                if (named >= Prepared::Limit) {
                    auto oldest = prepared.bySql.end();
                    for (auto e = prepared.bySql.begin(); e != prepared.bySql.end(); ++e)
                        if (!e->name.isEmpty() && !batch.contains(e.key()) &&
                            (oldest == prepared.bySql.end() || e->used < oldest->used))
                            oldest = e;
                    if (oldest == prepared.bySql.end())
                        continue;
                    prepared.dropping << oldest->name;
                    oldest->name.clear();
                    oldest->ready = false;
                    oldest->runs = 0;
                }
                entry->name = NewName();
            }
            ways[i] = {entry->name, true};
            preparing.insert(sqls[i]);
        }
    }
    return ways;
}

// After a batch: the statements prepared by it are ready; one the session lost, or that met a
// name already taken, gets a new name when it is prepared again. Returns whether a command failed
// for that.
bool AfterBatch(PGconn* session, const std::vector<TSqlCommand*>& commands, const std::vector<Way>& ways,
                const std::vector<QByteArray>& sqls, const std::vector<bool>& preparedOk) {
    bool gone = false;
    Prepared& prepared = PreparedOf(session);
    for (size_t i = 0; i < commands.size() && i < ways.size(); ++i) {
        if (ways[i].name.isEmpty())
            continue;
        const auto entry = prepared.bySql.find(sqls[i]);
        if (PreparedGone(*commands[i])) {
            gone = true;
            if (entry != prepared.bySql.end()) {
                // A name the server may still hold (changed columns) is dropped with the others.
                if (commands[i]->error->NativeErrorCode() == QLatin1String("0A000"))
                    prepared.dropping << entry->name;
                entry->name.clear();
                entry->ready = false;
                entry->runs = 1;
            }
            continue;
        }
        if (ways[i].prepare && preparedOk[i] && entry != prepared.bySql.end())
            entry->ready = true;
    }
    return gone;
}

} // namespace

PGconn* TPostgresConnection::SessionOf(const QSqlDatabase& database) {
    if (!database.isOpen() || !database.driver())
        return nullptr;
    const QVariant handle = database.driver()->handle();
    // The driver hands out its client library session (named PGconn* or pg_conn* by Qt's version).
    if (!handle.isValid() || !QByteArray(handle.typeName()).contains("conn"))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

TPostgresConnection::TPostgresConnection(const QString& connectionName)
    : m_connectionName(connectionName), m_session(Session()),
      m_backend(m_session ? PQbackendPID(m_session) : 0) {}

bool TPostgresConnection::SameSession() const {
    PGconn* session = Session();
    return session && session == m_session && PQbackendPID(session) == m_backend;
}

PGconn* TPostgresConnection::Session() const {
    return SessionOf(QSqlDatabase::database(m_connectionName, false));
}

QString TPostgresConnection::DropKept() const {
    PGconn* session = Session();
    if (!session || !SameSession())
        return {};
    const auto kept = PreparedBySession().constFind(session);
    if (kept == PreparedBySession().cend() || kept->backend != PQbackendPID(session))
        return {};
    QByteArrayList names = kept->dropping;
    for (const Prepared::Entry& e : kept->bySql)
        if (!e.name.isEmpty())
            names << e.name;
    return names.isEmpty() ? QString() : DropStatement(names);
}

void TPostgresConnection::KeptDropped() {
    if (PGconn* session = Session(); session && SameSession())
        PreparedBySession().remove(session);
}

QString TPostgresConnection::Placeholder(int index) const {
    return QLatin1Char('$') + QString::number(index + 1);
}

bool TPostgresConnection::Lost() const {
    PGconn* session = Session();
    return m_broken || !session || PQstatus(session) == CONNECTION_BAD;
}

namespace {

EDatabaseError LostError() {
    return EDatabaseError(QStringLiteral("The connection to the database server is closed"), {}, true);
}

void Fechada(std::vector<TSqlCommand*>& commands) {
    for (TSqlCommand* c : commands)
        c->error = LostError();
}

// A query the host's driver left unread (a forward-only query not read to its end) still holds
// the session: its remaining rows are dropped, or every statement would find a command in
// progress. The host's driver finds nothing more to read and runs its next query as usual.
void LiberaSessao(PGconn* session) {
    if (PQtransactionStatus(session) == PQTRANS_ACTIVE && PQpipelineStatus(session) == PQ_PIPELINE_OFF)
        while (PGresult* rest = PQgetResult(session))
            PQclear(rest);
}

// The most values one statement can carry to the server.
constexpr qsizetype MaxValues = 65535;

} // namespace

TTransactionState TPostgresConnection::TransactionState() const {
    PGconn* session = Session();
    if (Lost())
        return TTransactionState::Lost;
    LiberaSessao(session);
    switch (PQtransactionStatus(session)) {
    case PQTRANS_IDLE:
        return TTransactionState::Idle;
    case PQTRANS_INTRANS:
        return TTransactionState::InTransaction;
    case PQTRANS_INERROR:
        return TTransactionState::Failed;
    default:
        return TTransactionState::Lost;
    }
}

void TPostgresConnection::Broken(PGconn* session) {
    // A session left in the middle of an exchange cannot go back to the host: it is ended, and
    // both the module and the host find it lost at their next statement.
    m_broken = true;
    if (const int socket = PQsocket(session); socket >= 0)
        ::shutdown(socket, SHUT_RDWR);
}

void TPostgresConnection::Send(std::vector<TSqlCommand*>& commands) {
    m_exchange = {};
    PGconn* session = Session();
    if (!session || Lost())
        return;
    LiberaSessao(session);
    const SessionFormat format(session);
    std::vector<QByteArray> sqls;
    for (const TSqlCommand* c : commands)
        sqls.push_back(format.Encode(c->sql));
    std::vector<Way> ways = WaysOf(session, commands, sqls);
    SendAs(session, commands, std::move(sqls), std::move(ways));
}

void TPostgresConnection::SendAs(PGconn* session, std::vector<TSqlCommand*>& commands,
                                 std::vector<QByteArray> sqls, std::vector<Way> ways) {
    TExchange& x = m_exchange;
    x = {};
    x.sqls = std::move(sqls);
    x.ways = std::move(ways);
    x.commands = commands;
    // Statements made room for go first, when the batch runs by name.
    Prepared& prepared = PreparedOf(session);
    if (!prepared.dropping.isEmpty() &&
        std::any_of(x.ways.begin(), x.ways.end(), [](const Way& w) { return !w.name.isEmpty(); })) {
        x.dropping = prepared.dropping;
        x.drop.sql = DropStatement(x.dropping);
        x.commands.insert(x.commands.begin(), &x.drop);
        x.sqls.insert(x.sqls.begin(), x.drop.sql.toLatin1());
        x.ways.insert(x.ways.begin(), Way{});
    }
    // A command the client library would refuse before sending it stops the whole exchange
    // before anything goes: what went ahead of it would otherwise run on its own.
    for (const TSqlCommand* c : x.commands)
        if (c->values.size() > MaxValues) {
            x.error =
                EDatabaseError(QStringLiteral("A statement carries %1 values; at most %2 go to the server")
                                   .arg(c->values.size())
                                   .arg(MaxValues));
            return;
        }
    // Pipeline mode: every statement goes out, one sync at the end makes them one exchange.
    if (PQenterPipelineMode(session) != 1) {
        x.error = ErrorOf(session, nullptr);
        return;
    }
    x.pipeline = true;
    while (x.sent < x.commands.size() && ::Send(session, *x.commands[x.sent], x.sqls[x.sent], x.ways[x.sent]))
        ++x.sent;
    if (x.sent < x.commands.size())
        x.error = ErrorOf(session, nullptr);
    if (PQpipelineSync(session) != 1) {
        if (!x.error)
            x.error = ErrorOf(session, nullptr);
        return;
    }
    x.synced = true;
    PQflush(session);
}

void TPostgresConnection::ReceiveAs(PGconn* session) {
    TExchange& x = m_exchange;
    std::optional<EDatabaseError> failure;
    x.preparedOk.assign(x.commands.size(), false);
    for (size_t i = 0; i < x.commands.size(); ++i) {
        TSqlCommand& c = *x.commands[i];
        if (i < x.sent && x.ways[i].prepare) {
            // The preparation answers first; when it failed, its error is the statement's.
            if (PGresult* prepared = NextResult(session)) {
                const ExecStatusType status = PQresultStatus(prepared);
                x.preparedOk[i] = status == PGRES_COMMAND_OK;
                if (!x.preparedOk[i] && status != PGRES_PIPELINE_ABORTED && !failure)
                    failure = ErrorOf(session, prepared);
                PQclear(prepared);
            }
        }
        PGresult* result = i < x.sent ? NextResult(session) : nullptr;
        if (!result) {
            c.error = failure ? *failure : x.error ? *x.error : ErrorOf(session, nullptr);
            failure = c.error;
            continue;
        }
        if (PQresultStatus(result) == PGRES_PIPELINE_ABORTED ||
            PQresultStatus(result) == PGRES_PIPELINE_SYNC) {
            // Not run because an earlier statement failed: it fails with that statement's error.
            if (PQresultStatus(result) == PGRES_PIPELINE_SYNC)
                x.synced = false; // the sync came early: nothing more to read
            PQclear(result);
            c.error = failure ? *failure : ErrorOf(session, nullptr);
        } else {
            Take(session, result, c);
            if (c.error && !failure)
                failure = c.error;
        }
    }
    // Whatever happened, the exchange is read to its sync and the pipeline left.
    if (x.synced) {
        int empty = 0;
        while (PQstatus(session) == CONNECTION_OK) {
            PGresult* result = PQgetResult(session);
            if (!result) {
                if (++empty > int(x.commands.size()) * 2 + 2)
                    break;
                continue;
            }
            empty = 0;
            const bool sync = PQresultStatus(result) == PGRES_PIPELINE_SYNC;
            PQclear(result);
            if (sync)
                break;
        }
    }
    if (x.pipeline && PQexitPipelineMode(session) != 1) {
        Broken(session);
        for (TSqlCommand* c : x.commands)
            if (!c->error)
                c->error = LostError();
    }
    if (!x.dropping.isEmpty() && !x.drop.error) {
        QByteArrayList& dropping = PreparedOf(session).dropping;
        for (const QByteArray& n : x.dropping)
            dropping.removeAll(n);
    }
}

void TPostgresConnection::Receive(std::vector<TSqlCommand*>& commands) {
    PGconn* session = Session();
    if (!session || m_exchange.commands.empty() || Lost()) {
        m_exchange = {};
        Fechada(commands);
        return;
    }
    ReceiveAs(session);
    TExchange x = std::move(m_exchange);
    m_exchange = {};
    const size_t own = x.dropping.isEmpty() ? 0 : 1; // the drop, ahead of the commands
    const std::vector<TSqlCommand*> mine(x.commands.begin() + own, x.commands.end());
    const std::vector<Way> ways(x.ways.begin() + own, x.ways.end());
    const std::vector<QByteArray> sqls(x.sqls.begin() + own, x.sqls.end());
    const std::vector<bool> ok(x.preparedOk.begin() + own, x.preparedOk.end());
    if (!m_broken && AfterBatch(session, mine, ways, sqls, ok)) {
        // The session lost a statement kept by name: the batch, which started outside a
        // transaction and was undone whole, runs again unnamed, as an exchange of its own.
        for (TSqlCommand* c : commands) {
            c->result = TSqlResult();
            c->error.reset();
        }
        SendAs(session, commands, sqls, std::vector<Way>(commands.size()));
        ReceiveAs(session);
        m_exchange = {};
    }
}

void TPostgresConnection::Run(std::vector<TSqlCommand*>& commands) {
    PGconn* session = Session();
    if (!session || Lost()) {
        Fechada(commands);
        return;
    }
    LiberaSessao(session);
    const SessionFormat format(session);
    std::vector<QByteArray> sqls;
    for (const TSqlCommand* c : commands)
        sqls.push_back(format.Encode(c->sql));
    std::vector<Way> ways = WaysOf(session, commands, sqls);
    if (commands.size() != 1 || !ways[0].name.isEmpty() || commands[0]->values.size() > MaxValues) {
        // By name (prepared first when it is not yet) or several together: through the pipeline.
        SendAs(session, commands, std::move(sqls), std::move(ways));
        Receive(commands);
        return;
    }
    // The first result is the statement's: a session the server ended answers with its reason
    // (SQLSTATE 57P01) before the client library finds the connection closed.
    PGresult* result = ::Send(session, *commands[0], sqls[0]) ? NextResult(session) : nullptr;
    if (result)
        Take(session, result, *commands[0]);
    else
        commands[0]->error = ErrorOf(session, nullptr);
}

std::unique_ptr<TSqlConnection> TSqlConnection::ForConnection(const QString& connectionName) {
    const QSqlDatabase database = QSqlDatabase::database(connectionName, false);
    if (database.driverName() == QLatin1String("QPSQL"))
        return std::make_unique<TPostgresConnection>(connectionName);
    throw EDatabaseError(QStringLiteral("No database engine for the driver '%1'").arg(database.driverName()));
}
