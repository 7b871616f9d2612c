/*
 * Turns the findings of the display checks into one CliOutcome and reports it for the check
 * command. Run loads the project, picks the display and calls Verdict, which only builds the
 * outcome and prints nothing. Tell then writes a refusal to the error stream, while a display that
 * may go gets its notes and message there instead. The export command calls Verdict and Tell too,
 * so both refuse on the same grounds.
 */
#include "CliCheck.h"

#include "CliCommands.h"
#include "CliOptions.h"
#include "CliSession.h"
#include "DisplayChecks.h"
#include "MessageText.h"
#include "uLedFactory.h"
#include "uMonitorInfo.h"

#include <QJsonArray>
#include <QTextStream>

namespace {

// An empty text becomes JSON null, so a script can tell "no refusal" from a refusal by the value's
// type.
QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonObject findingsJson(const DisplayFindings &findings, const QStringList &notes)
{
    return {{QStringLiteral("refusal"), textOrNull(findings.Refusal())},
            {QStringLiteral("emptyRegions"), QJsonArray::fromStringList(findings.EmptyRegions)},
            {QStringLiteral("missingFiles"), QJsonArray::fromStringList(findings.MissingFiles)},
            {QStringLiteral("notes"), QJsonArray::fromStringList(notes)}};
}

} // namespace

namespace CliCheck {

CliOutcome Verdict(const TLedFactory &display, int number)
{
    const DisplayFindings findings = DisplayChecks::Check(display);
    QStringList notes;
    if (const QString note = DisplayChecks::BackgroundsLeftOutText(findings.LeftOutBackgrounds); !note.isEmpty())
        notes.append(note);
    CliOutcome verdict;
    verdict.display = display.MonitorInfo().Name();
    verdict.number = number;
    verdict.details = findingsJson(findings, notes);
    // A refusal goes before the question about empty regions: when both apply, the error names the
    // refusal and the regions still stand in the details.
    if (const QString refusal = findings.Refusal(); !refusal.isEmpty()) {
        verdict.error = QString::fromLatin1(CliErrors::Refused);
        verdict.message = refusal;
    } else if (findings.AsksAboutEmptyRegions()) {
        verdict.error = QString::fromLatin1(CliErrors::EmptyRegions);
        verdict.message = MessageText("Comm.CliEmptyRegions", "这些区域没有内容：“%s”。请先填写内容或删除这些区域。",
                                      {findings.EmptyRegions.join(QStringLiteral("”, “"))});
    } else {
        verdict.ok = true;
        verdict.message = MessageText("Comm.CliMayGo", "显示屏“%s”的内容可以发送或导出。", {verdict.display});
    }
    return verdict;
}

bool Tell(const CliOutcome &verdict, QTextStream &err)
{
    if (!verdict.ok)
        err << verdict.message << Qt::endl;
    return verdict.ok;
}

int Run(const CliOptions &options, CliSession &session, QTextStream &out, QTextStream &err)
{
    session.LoadProject(options.project);
    const TLedFactory &display = session.Display(options.display);
    const CliOutcome verdict = Verdict(display, session.DisplayNumber(display));
    if (Tell(verdict, err)) {
        for (const QJsonValue note : verdict.details.value(QStringLiteral("notes")).toArray())
            err << note.toString() << Qt::endl;
        err << verdict.message << Qt::endl;
    }
    // The outcome is printed for a refused display too; its notes appear only here.
    if (options.json)
        CliJson::print({verdict}, false, out);
    return verdict.ok ? CliExit::Success : CliExit::Failed;
}

} // namespace CliCheck
