/*
 * Turns a key and its Chinese default into the text the user reads, asking the process-wide
 * TLanguageHandler, and wraps such texts in QvError. The exception and error helpers go through
 * MessageText, so they share its lookup and formatting. No text is kept here: each call asks the
 * handler again.
 */
#include "MessageText.h"

#include "LanguageHandler.h"
#include "QvError.h"

#include <exception>
#include <new>

QString MessageText(const char *key, const char *defaultText, const QVariantList &args)
{
    const TLanguageHandler &texts = TLanguageHandler::Instance();
    // A text without arguments is shown as it is, a '%' and all.
    if (args.isEmpty())
        return texts.GetMessage(QString::fromLatin1(key), QString::fromUtf8(defaultText));
    return texts.FormatMessage(QString::fromLatin1(key), QString::fromUtf8(defaultText), args);
}

QString SectionText(const char *section, const char *key, const char *defaultText, const QVariantList &args)
{
    const TLanguageHandler &texts = TLanguageHandler::Instance();
    const QString className = QString::fromLatin1(section);
    // The two paths differ in blanks: GetClassText trims the text, FormatClassText does not.
    if (args.isEmpty())
        return texts.GetClassText(className, QString::fromLatin1(key), QString::fromUtf8(defaultText));
    return texts.FormatClassText(className, QString::fromLatin1(key), args, QString::fromUtf8(defaultText));
}

QString CaptionText(const char *section, const char *key, const char *defaultText)
{
    return TLanguageHandler::Instance().GetText(QString::fromLatin1(section), QString::fromLatin1(key),
                                                QString::fromUtf8(defaultText));
}

QString DescribeCurrentException()
{
    try {
        // Rethrows the exception in flight so the handlers below can sort it by type; with none in
        // flight this ends the program through std::terminate.
        throw;
    } catch (const QvError &error) {
        return error.message();
    } catch (const std::bad_alloc &) {
        return MessageText("Comm.OutOfMemory", "内存不足。");
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what()).trimmed();
        // A blank what() falls through to the unknown-error text, as a foreign type does.
        if (!text.isEmpty())
            return text;
    } catch (...) {
    }
    return MessageText("Comm.UnknownError", "发生了未知错误。");
}

QvError MessageError(const char *key, const char *defaultText, const QVariantList &args)
{
    return QvError(MessageText(key, defaultText, args));
}

QvError MessageError(const char *key, const char *defaultText, const QVariantList &args, const QString &detail)
{
    const QString message = MessageText(key, defaultText, args);
    // Appended after formatting, so a '%' in the detail is never taken for a placeholder.
    return QvError(detail.isEmpty() ? message : message + QStringLiteral("\r\n>>") + detail);
}
