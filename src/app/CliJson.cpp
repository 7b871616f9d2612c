/*
 * Shapes the outcome of a display's command into the JSON that a script reads, and maps the status
 * of a failed exchange to one of the fixed error codes. print calls object for the outcomes it
 * writes, and object lays the common keys over whatever details the command supplied. cardFacts
 * builds such details from a sign's card and display data. Nothing is kept between calls.
 */
#include "CliJson.h"

#include "DayCount.h"
#include "uMonitorInfo.h"
#include "uProtocolResult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTextStream>

namespace CliErrors {

QString ofExchange(std::uint8_t status)
{
    switch (status) {
    // Nothing went out, or what came back could not be read; a card that
    // another sender holds ends so too.
    case rcNotSent:
        return QString::fromLatin1(Failed);
    case rcNoReply:
        return QString::fromLatin1(NoReply);
    case rcSendError:
    case rcProcessorError:
    case rcConnectFail:
        return QString::fromLatin1(ConnectionFailed);
    case rcDtuNotExist:
    case rcDtuOffline:
    case rcDtuBusy:
    case rcServerClosed:
        return QString::fromLatin1(TerminalUnavailable);
    // A status not listed above ends here, so a new ResultCode that is no refusal by the card
    // needs a case of its own.
    default:
        return QString::fromLatin1(CardRefused);
    }
}

} // namespace CliErrors

namespace CliJson {

QJsonObject object(const CliOutcome &outcome)
{
    // Starting from the details lets the inserts below replace a detail of the same name, so the
    // common keys win.
    QJsonObject json = outcome.details;
    json.insert(QStringLiteral("display"), outcome.display);
    json.insert(QStringLiteral("number"), outcome.number);
    json.insert(QStringLiteral("ok"), outcome.ok);
    // On success the key stays, holding null, so a script can read it without first testing for
    // it.
    json.insert(QStringLiteral("error"), outcome.ok ? QJsonValue(QJsonValue::Null) : QJsonValue(outcome.error));
    json.insert(QStringLiteral("message"), outcome.message);
    json.insert(QStringLiteral("tries"), outcome.tries);
    // Milliseconds are all a monitor needs, and keep the number short.
    json.insert(QStringLiteral("seconds"), qRound64(outcome.seconds * 1000) / 1000.0);
    return json;
}

void print(const QList<CliOutcome> &outcomes, bool asArray, QTextStream &out)
{
    QJsonDocument document;
    if (asArray) {
        QJsonArray array;
        for (const CliOutcome &outcome : outcomes)
            array.append(object(outcome));
        document.setArray(array);
    } else if (!outcomes.isEmpty()) {
        // Without asArray the outcomes after the first are not written, and an empty list leaves
        // the document null.
        document.setObject(object(outcomes.first()));
    }
    out << document.toJson(QJsonDocument::Indented);
}

QJsonObject cardFacts(const TMonitorInfo &sign, bool displayQueried)
{
    const TControlCardInfo &card = sign.ControlCardInfo();
    QJsonObject json{{QStringLiteral("model"), card.Model()},
                     {QStringLiteral("version"), card.Version()},
                     {QStringLiteral("capacity"), double(card.Capacity())},
                     {QStringLiteral("id"), card.CardGuid()}};
    // The largest sign the card drives, where it says.
    const int width = card.ReportedValue('W');
    const int height = card.ReportedValue('H');
    // One size without the other says little, so both keys are left out unless both values are
    // positive.
    if (width > 0 && height > 0) {
        json.insert(QStringLiteral("maxWidth"), width);
        json.insert(QStringLiteral("maxHeight"), height);
    }
    if (displayQueried) {
        const TDisplayInfo &display = sign.DisplayInfo();
        json.insert(QStringLiteral("screen"), display.ScreenState() != 0 ? QStringLiteral("on") : QStringLiteral("off"));
        json.insert(QStringLiteral("brightness"), display.Brightness());
        json.insert(QStringLiteral("automaticBrightness"), display.AutoBrightness() != 0);
        json.insert(QStringLiteral("clock"),
                    DayCount::toDateTime(display.CardDateTime()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    }
    return json;
}

} // namespace CliJson
