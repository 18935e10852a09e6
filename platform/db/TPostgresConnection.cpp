#include "TPostgresConnection.h"

#include "Variants.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTimeZone>
#include <charconv>
#include <libpq-fe.h>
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

// "YYYY-MM-DD" (the ISO date style the session runs with).
QDate DateOf(const char* text, int length) {
    if (length != 10 || text[4] != '-' || text[7] != '-')
        return QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate);
    return QDate(Digits(text, length, 0, 4), Digits(text, length, 5, 2), Digits(text, length, 8, 2));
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

// "YYYY-MM-DD HH:MM:SS[.ffffff][+HH[:MM[:SS]]]": a time stamp as the client's local time.
QDateTime DateTimeOf(const char* text, int length) {
    int end = 0;
    const QDate date = length >= 19 ? DateOf(text, 10) : QDate();
    const QTime time = date.isValid() ? TimeOf(text, length, 11, end) : QTime();
    if (!time.isValid())
        return QDateTime();
    if (end >= length)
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

QVariant ValueOf(TFieldType type, const char* text, int length) {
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
        return QVariant(DateOf(text, length));
    case ftTime: {
        int end = 0;
        return QVariant(TimeOf(text, length, 0, end));
    }
    case ftDateTime:
        return QVariant(DateTimeOf(text, length));
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

// A value as the text (or, for bytes, the binary form) the server reads for a parameter.
QByteArray ParameterText(const QVariant& value, int& format) {
    format = 0;
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().toUtf8();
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
        return value.toString().toUtf8();
    }
}

EDatabaseError ErrorOf(PGconn* session, const PGresult* result) {
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString message =
        primary
            ? QString::fromUtf8(primary)
            : QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(session)).trimmed();
    // The client library marks a session it lost; the SQLSTATE tells the server's own reasons.
    return EDatabaseError(message, state ? QString::fromLatin1(state) : QString(),
                          !session || PQstatus(session) == CONNECTION_BAD);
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
    for (int c = 0; c < columns; ++c) {
        const Oid type = PQftype(result, c);
        out.columns[c] = {QString::fromUtf8(PQfname(result, c)), FieldTypeOf(type),
                          SizeOf(type, PQfmod(result, c))};
        nullTypes[c] = MetaTypeOf(out.columns[c].type);
    }
    out.cells.reserve(qsizetype(rows) * columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            out.cells.push_back(
                PQgetisnull(result, r, c)
                    ? QVariant(nullTypes[c])
                    : ValueOf(out.columns[c].type, PQgetvalue(result, r, c), PQgetlength(result, r, c)));
    PQclear(result);
}

// The values of a command as the client library takes them; they live as long as this object.
struct Parameters {
    explicit Parameters(const QVariantList& values) {
        const qsizetype n = values.size();
        data.resize(n);
        pointers.resize(n);
        lengths.resize(n);
        formats.resize(n);
        for (qsizetype i = 0; i < n; ++i) {
            if (VarIsNull(values[i]))
                continue;
            data[i] = ParameterText(values[i], formats[i]);
            pointers[i] = data[i].constData();
            lengths[i] = int(data[i].size());
        }
    }
    std::vector<QByteArray> data;
    std::vector<const char*> pointers;
    std::vector<int> lengths, formats;
};

bool Send(PGconn* session, const TSqlCommand& command, const QByteArray& sql) {
    const Parameters p(command.values);
    return PQsendQueryParams(session, sql.constData(), int(p.pointers.size()), nullptr, p.pointers.data(),
                             p.lengths.data(), p.formats.data(), 0) == 1;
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
    : m_connectionName(connectionName), m_session(Session()), m_backend(m_session ? PQbackendPID(m_session) : 0) {}

bool TPostgresConnection::SameSession() const {
    PGconn* session = Session();
    return session && session == m_session && PQbackendPID(session) == m_backend;
}

PGconn* TPostgresConnection::Session() const {
    return SessionOf(QSqlDatabase::database(m_connectionName, false));
}

QString TPostgresConnection::Placeholder(int index) const {
    return QLatin1Char('$') + QString::number(index + 1);
}

bool TPostgresConnection::Lost() const {
    PGconn* session = Session();
    return !session || PQstatus(session) == CONNECTION_BAD;
}

namespace {

void Fechada(std::vector<TSqlCommand*>& commands) {
    for (TSqlCommand* c : commands)
        c->error = EDatabaseError(QStringLiteral("The connection to the database server is closed"), {}, true);
}

// A query the host's driver left unread (a forward-only query not read to its end) still holds
// the session: its remaining rows are dropped, or every statement would find a command in
// progress. The host's driver finds nothing more to read and runs its next query as usual.
void LiberaSessao(PGconn* session) {
    if (PQtransactionStatus(session) == PQTRANS_ACTIVE)
        while (PGresult* rest = PQgetResult(session))
            PQclear(rest);
}

} // namespace

void TPostgresConnection::Send(std::vector<TSqlCommand*>& commands) {
    m_sent = 0;
    PGconn* session = Session();
    if (!session)
        return;
    LiberaSessao(session);
    // Pipeline mode: every statement goes out, one sync at the end makes them one exchange.
    if (PQenterPipelineMode(session) != 1)
        return;
    size_t sent = 0;
    while (sent < commands.size() && ::Send(session, *commands[sent], commands[sent]->sql.toUtf8()))
        ++sent;
    if (PQpipelineSync(session) != 1) {
        // Nothing will answer: whatever went out is dropped with the pipeline.
        while (PGresult* rest = PQgetResult(session))
            PQclear(rest);
        PQexitPipelineMode(session);
        return;
    }
    PQflush(session);
    m_sent = sent;
}

void TPostgresConnection::Receive(std::vector<TSqlCommand*>& commands) {
    PGconn* session = Session();
    const size_t sent = std::exchange(m_sent, 0);
    if (!session) {
        Fechada(commands);
        return;
    }
    std::optional<EDatabaseError> failure;
    for (size_t i = 0; i < commands.size(); ++i) {
        TSqlCommand& c = *commands[i];
        PGresult* result = i < sent ? PQgetResult(session) : nullptr;
        if (!result) {
            c.error = failure ? *failure : ErrorOf(session, nullptr);
            continue;
        }
        if (PQresultStatus(result) == PGRES_PIPELINE_ABORTED) {
            // Not run because an earlier statement failed: it fails with that statement's error.
            PQclear(result);
            c.error = failure ? *failure : ErrorOf(session, nullptr);
        } else {
            Take(session, result, c);
            if (c.error && !failure)
                failure = c.error;
        }
        while (PGresult* rest = PQgetResult(session))
            PQclear(rest);
    }
    if (sent > 0)
        while (PGresult* result = PQgetResult(session)) {
            const bool sync = PQresultStatus(result) == PGRES_PIPELINE_SYNC;
            PQclear(result);
            if (sync)
                break;
        }
    PQexitPipelineMode(session);
}

void TPostgresConnection::Run(std::vector<TSqlCommand*>& commands) {
    PGconn* session = Session();
    if (!session) {
        Fechada(commands);
        return;
    }
    if (commands.size() != 1) {
        Send(commands);
        Receive(commands);
        return;
    }
    LiberaSessao(session);
    // The first result is the statement's: a session the server ended answers with its reason
    // (SQLSTATE 57P01) before the client library finds the connection closed.
    PGresult* result = ::Send(session, *commands[0], commands[0]->sql.toUtf8()) ? PQgetResult(session) : nullptr;
    if (result)
        Take(session, result, *commands[0]);
    else
        commands[0]->error = ErrorOf(session, nullptr);
    while (PGresult* rest = PQgetResult(session))
        PQclear(rest);
}

std::unique_ptr<TSqlConnection> TSqlConnection::ForConnection(const QString& connectionName) {
    const QSqlDatabase database = QSqlDatabase::database(connectionName, false);
    if (database.driverName() == QLatin1String("QPSQL"))
        return std::make_unique<TPostgresConnection>(connectionName);
    throw EDatabaseError(QStringLiteral("No database engine for the driver '%1'").arg(database.driverName()));
}
