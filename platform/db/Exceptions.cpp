/*
 * Turns driver errors into exceptions with a short message and an SQLSTATE. FromSqlError cuts the
 * server's report down to its primary sentence, falls back to the driver's text when nothing is
 * left, and hands the result to the EDatabaseError constructor, which replaces a blank message
 * with one built from the lost connection or the code. The base class holds the message twice, as
 * QString and as UTF-8, and SetMessage sets both together.
 */
#include "Exceptions.h"

#include <QRegularExpression>
#include <QSqlError>

Exception::Exception(const QString& message) {
    SetMessage(message);
}

void Exception::SetMessage(const QString& message) {
    m_message = message;
    // what() returns a pointer into this copy, so it must change with the text; a pointer taken
    // earlier does not outlive the next call.
    m_what = message.toUtf8();
}

namespace {

QString TextOrKind(const QString& message, const QString& code, bool connectionLost) {
    if (!message.trimmed().isEmpty())
        return message;
    if (connectionLost)
        return QStringLiteral("The connection to the database server was lost");
    if (!code.isEmpty())
        return QStringLiteral("Database error (SQLSTATE %1)").arg(code);
    return QStringLiteral("Database error without a message from the driver");
}

} // namespace

EDatabaseError::EDatabaseError(const QString& message, const QString& nativeErrorCode, bool connectionLost)
    : Exception(TextOrKind(message, nativeErrorCode, connectionLost)), m_code(nativeErrorCode),
      m_connectionLost(connectionLost) {}

bool EDatabaseError::IsConnectionLost() const {
    return m_connectionLost || m_code.startsWith(QLatin1String("08")) || m_code == QLatin1String("57P01") ||
           m_code == QLatin1String("57P02") || m_code == QLatin1String("57P03");
}

const QString EUpdateConflict::UserMessage = QStringLiteral(
    "ATENÇÃO! Este registro foi alterado ou excluído por outro usuário. Atualize a tela e tente novamente.");

EUpdateConflict::EUpdateConflict(int rowsWritten) : EDatabaseError(UserMessage), m_rows(rowsWritten) {}

namespace {

// The driver reports the server's whole error report ("ERROR:  primary\nDETAIL:  ...\nLINE 1:
// ...") followed by "(SQLSTATE)"; the module shows and translates the primary message alone.
QString PrimaryMessage(QString text, const QString& code) {
    // The bracketed code ends the text, so it goes first: "ERROR:  x\n(23505)" becomes "ERROR:
    // x\n", and the loop below drops the line break left over.
    if (!code.isEmpty() && text.endsWith(QLatin1Char('(') + code + QLatin1Char(')')))
        text.chop(code.size() + 2);
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC|WARNING):  "));
    text.remove(severity);
    // A label counts only right after a line break, so the word DETAIL inside the primary sentence
    // does not cut it.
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

EDatabaseError EDatabaseError::FromSqlError(const QSqlError& error, bool connectionLost) {
    const QString code = error.nativeErrorCode();
    QString message = PrimaryMessage(error.databaseText(), code);
    if (message.isEmpty())
        message = error.driverText().isEmpty() ? error.text() : error.driverText();
    return EDatabaseError(message, code, connectionLost || error.type() == QSqlError::ConnectionError);
}

EAbort::EAbort() : Exception(QStringLiteral("Operation aborted")) {}

void Abort() {
    throw EAbort();
}
