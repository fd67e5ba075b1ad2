#pragma once
// The program's exception family. Each carries the message the user sees in the error box.
#include <QString>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
    // How the error box shows the message: by its full-stop rule, or exactly as written.
    enum class Shown { Punctuated, Unchanged };

    explicit Exception(QString message, Shown shown = Shown::Punctuated)
        : m_message(std::move(message)), m_utf8(m_message.toStdString()), m_shown(shown)
    {
    }
    const QString &message() const { return m_message; }
    bool shownUnchanged() const { return m_shown == Shown::Unchanged; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
    Shown m_shown;
};

// The value an error message quotes, cut to its first 40 characters followed by "…" when it is
// longer: a whole damaged line in the error box would take ages to lay out and say nothing more.
QString shortenedValue(const QString &value);

// The message an exception carries for the user (the program's own, or the library's text).
QString exceptionMessage(const std::exception &e);

// File input/output failed.
class EInOutError : public Exception {
public:
    EInOutError(QString message, int errorCode = 0) : Exception(std::move(message)), ErrorCode(errorCode) {}
    int ErrorCode;
};

// A string did not convert to a number, or numbers formed no valid date or time.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A multimedia player could not open, play or record.
class EMCIDeviceError : public Exception {
public:
    using Exception::Exception;
};

// The filter graph refused a command.
class EDirectShowException : public Exception {
public:
    EDirectShowException(QString message, int errorCode = 0) : Exception(std::move(message)), ErrorCode(errorCode) {}
    int ErrorCode;
};

// A window operation was refused (for instance focusing a hidden window).
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// A value of the start-with-the-session entry could not be written.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};
