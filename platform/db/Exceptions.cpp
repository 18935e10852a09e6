#include "Exceptions.h"

#include <QRegularExpression>
#include <QSqlError>

Exception::Exception(const QString& message) {
    SetMessage(message);
}

void Exception::SetMessage(const QString& message) {
    m_message = message;
    m_what = message.toUtf8();
}

EDatabaseError::EDatabaseError(const QString& message, const QString& nativeErrorCode)
    : Exception(message), m_code(nativeErrorCode) {}

namespace {

// The driver reports the server's whole error report ("ERROR:  primary\nDETAIL:  ...\nLINE 1:
// ...") followed by "(SQLSTATE)"; the module shows and translates the primary message alone.
QString PrimaryMessage(QString text, const QString& code) {
    if (!code.isEmpty() && text.endsWith(QLatin1Char('(') + code + QLatin1Char(')')))
        text.chop(code.size() + 2);
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC|WARNING):  "));
    text.remove(severity);
    static const QRegularExpression trailer(
        QStringLiteral("\\n(DETAIL|HINT|QUERY|CONTEXT|LINE \\d+|SCHEMA NAME|TABLE NAME|COLUMN NAME|"
                       "DATATYPE NAME|CONSTRAINT NAME|LOCATION)[: ]"));
    const QRegularExpressionMatch m = trailer.match(text);
    if (m.hasMatch())
        text.truncate(m.capturedStart());
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

EDatabaseError EDatabaseError::FromSqlError(const QSqlError& error) {
    const QString code = error.nativeErrorCode();
    QString message = PrimaryMessage(error.databaseText(), code);
    if (message.isEmpty())
        message = error.driverText().isEmpty() ? error.text() : error.driverText();
    return EDatabaseError(message, code);
}

EAbort::EAbort() : Exception(QStringLiteral("Operation aborted")) {}

void Abort() {
    throw EAbort();
}
