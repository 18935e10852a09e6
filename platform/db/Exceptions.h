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

// A database error: Message() is the server's primary message as it was sent (never empty: an
// error without text gets one that says what kind it is); NativeErrorCode() is the SQLSTATE (empty
// for errors raised by the data-access layer itself and for failures of the driver).
class EDatabaseError : public Exception {
public:
    explicit EDatabaseError(const QString& message, const QString& nativeErrorCode = {},
                            bool connectionLost = false);
    const QString& NativeErrorCode() const { return m_code; }
    // The connection to the server is gone: the server ended the session (SQLSTATE class 08,
    // 57P01 to 57P03) or the driver found no connection. Nothing more runs on it; a commit that
    // failed so may or may not have happened.
    bool IsConnectionLost() const;
    // The server gave up waiting for a row another session holds (SQLSTATE 55P03).
    bool IsLockTimeout() const { return m_code == QLatin1String("55P03"); }
    // The driver's error turned into the server's primary message and SQLSTATE; connectionLost
    // when the caller found the connection gone.
    static EDatabaseError FromSqlError(const QSqlError& error, bool connectionLost = false);

private:
    QString m_code;
    bool m_connectionLost = false;
};

// An applied change did not write exactly the one row it names: another user changed or deleted
// that row since it was read. The apply rolls back and the cached changes stay.
class EUpdateConflict : public EDatabaseError {
public:
    explicit EUpdateConflict(int rowsWritten);
    int RowsWritten() const { return m_rows; }
    static const QString UserMessage;

private:
    int m_rows;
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
