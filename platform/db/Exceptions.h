// The exception family of the module: a common base with a message, database errors carrying the
// server's text and SQLSTATE, conversion errors, and the silent abort that stops an action quietly.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

class QSqlError;

class Exception : public std::exception {
public:
    explicit Exception(const QString& message);
    const QString& Message() const { return m_message; }
    void SetMessage(const QString& message);
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// A database error: Message() is the server's primary message as it was sent; NativeErrorCode() is
// the SQLSTATE (empty for errors raised by the data-access layer itself).
class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(const QString& message, const QString& nativeErrorCode = {});
    const QString& NativeErrorCode() const { return m_code; }
    // The driver's error turned into the server's primary message and SQLSTATE.
    static EDatabaseError FromSqlError(const QSqlError& error);

private:
    QString m_code;
};

// A text that cannot be read as the value asked for (a number, a date, a Boolean).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Stops the current action without any message.
class EAbort : public Exception {
public:
    EAbort();
};

[[noreturn]] void Abort();
