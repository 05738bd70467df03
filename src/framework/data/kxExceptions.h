// The one exception hierarchy of the program. Every exception carries its
// (Spanish) message; they are thrown by value and caught by reference.
#pragma once

#include <QString>
#include <exception>
#include <string>

// Base of every exception raised by the program's own code.
class EkxBase : public std::exception {
public:
    explicit EkxBase(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString& Message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }
    // Class name as the exception handler and the error log show it.
    virtual const char* ClassName() const noexcept { return "Exception"; }

private:
    QString m_message;
    std::string m_utf8;
};

// The message of any exception: the program's own, or what() of another
// (read as UTF-8).
inline QString KxExceptionMessage(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const EkxBase*>(&e)) return own->Message();
    return QString::fromUtf8(e.what());
}

#define KX_EXCEPTION(Name, Base)                                                                   \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
        const char* ClassName() const noexcept override { return #Name; }                         \
    };

// Expected refusal of an operation; shown to the user, never logged.
KX_EXCEPTION(EStop, EkxBase)
// Framework warning; shown like EStop.
KX_EXCEPTION(EkxException, EkxBase)
// Silent stop (a declined confirmation): nothing is shown.
KX_EXCEPTION(EAbort, EkxBase)
// Conversion of a value between types that cannot be converted.
KX_EXCEPTION(EVariantError, EkxBase)
// Errors of the dataset layer (the class library's database error).
KX_EXCEPTION(EDatabaseError, EkxBase)
// Data component and field errors.
KX_EXCEPTION(EkxDCError, EDatabaseError)
KX_EXCEPTION(EkxDCRecordNotFound, EkxDCError)
// A text that is not a number or date in a conversion routine.
KX_EXCEPTION(EConvertError, EkxBase)
// A component given something it cannot be made of (a name that is not an
// identifier, for one).
KX_EXCEPTION(EComponentError, EkxBase)

// Errors reported by the database server or its client library. The message
// is the server's own text; NativeCode keeps the server's error code (SQLSTATE
// on PostgreSQL, extended result code on SQLite).
class EDBEngineError : public EkxBase {
public:
    EDBEngineError(QString message, QString nativeCode = {})
        : EkxBase(std::move(message)), m_nativeCode(std::move(nativeCode)) {}
    const QString& NativeCode() const noexcept { return m_nativeCode; }
    const char* ClassName() const noexcept override { return "EDBEngineError"; }

private:
    QString m_nativeCode;
};

#define KX_DB_EXCEPTION(Name)                                                                      \
    class Name : public EDBEngineError {                                                           \
    public:                                                                                        \
        using EDBEngineError::EDBEngineError;                                                      \
        const char* ClassName() const noexcept override { return #Name; }                         \
    };

// A row with the same unique key exists already.
KX_DB_EXCEPTION(EDBDuplicateKey)
// A foreign key refused the change (missing parent or existing children).
KX_DB_EXCEPTION(EDBForeignKey)
// The connection to the server was lost or could not be made.
KX_DB_EXCEPTION(EDBConnectionLost)
// An update or delete found no row: the data changed meanwhile.
KX_DB_EXCEPTION(EDBRowNotFound)
// Another connection holds what the statement needs (a lock, a busy embedded
// database, a deadlock, a serialisation failure): the work was refused, and
// repeating the whole transaction later may succeed.
KX_DB_EXCEPTION(EDBConflict)
