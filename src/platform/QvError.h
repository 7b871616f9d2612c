#pragma once

#include <QString>
#include <exception>

// The one exception type of the system: every error raised by the model, the
// files, the buffers and the transports carries a user-readable message and is
// caught at a window or thread edge, where the message is shown or logged.
class QvError : public std::exception
{
public:
    explicit QvError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
