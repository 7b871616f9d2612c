/*
 * Sends one card's bundle in the background and turns the result into status texts. run wraps the
 * whole job in an exception barrier, while sendBundle announces the start, lets DisplaySender do
 * the blocking work and chooses the closing status from how the bundle ended.
 */
#include "SendFileThread.h"

#include "ColonyManager.h"
#include "ColonyPostBinaryFilesInfo.h"
#include "DisplaySender.h"
#include "QvError.h"
#include "uLogHandler.h"
#include "uMonitorInfo.h"
#include "uProtocolBase.h"
#include "MessageText.h"

TSendFileThread::TSendFileThread(const TColonyPostBinaryFilesInfo &bundle) : m_bundle(bundle)
{
}

TSendFileThread::~TSendFileThread()
{
    // Destroying a QThread that still runs aborts the program, so the destructor blocks until run
    // has returned.
    wait();
}

void TSendFileThread::run()
{
    // Read outside the try block so that the handler can still name the card.
    const QString cardId = m_bundle.Monitor->SecondName;
    try {
        sendBundle(cardId);
    } catch (...) {
        // An exception leaving run would end the program; it becomes the card's last status
        // instead.
        const QString reason = DescribeCurrentException();
        TLogHandler::Log(reason);
        emit cardStatus(cardId, reason);
    }
}

void TSendFileThread::sendBundle(const QString &cardId)
{
    emit cardStatus(cardId, SectionText("TDlgGprsColony", "Messages.SendStatusSending", "发送中"));
    const auto waiting = [this, &cardId](const QString &text) { emit cardStatus(cardId, text); };
    const DisplaySender::BundleOutcome outcome = DisplaySender::SendBundle(m_bundle, waiting);
    using Ending = DisplaySender::BundleOutcome::Ending;
    switch (outcome.End) {
    case Ending::Sent:
        emit cardStatus(cardId, SectionText("TDlgGprsColony", "Messages.SendStatusSuccess", "成功"));
        break;
    case Ending::CardBusy:
        emit cardStatus(cardId, outcome.Note);
        break;
    case Ending::SignParametersFailed:
        if (outcome.Result->Status == rcConnectFail)
            emit serverUnreachable();
        emit cardStatus(cardId, TColonyManager::FailureOutcome(*outcome.Result));
        break;
    case Ending::ProgramFailed: {
        const QString failure = TColonyManager::OutcomeWithReason(
            SectionText("TDlgGprsColony", "Messages.SendStatusScreenParamFail", "屏参失败"), *outcome.Result);
        emit cardStatus(cardId, DisplaySender::WithSignState(failure, outcome.Note));
        break;
    }
    }
}
