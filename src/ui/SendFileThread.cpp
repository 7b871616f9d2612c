#include "SendFileThread.h"

#include "ColonyManager.h"
#include "ColonyPostBinaryFilesInfo.h"
#include "DisplaySender.h"
#include "QvError.h"
#include "SharedLock.h"
#include "uLogHandler.h"
#include "uMonitorInfo.h"
#include "uProtocolBase.h"
#include "uProtocolManager.h"
#include "MessageText.h"

TSendFileThread::TSendFileThread(const TColonyPostBinaryFilesInfo &bundle) : m_bundle(bundle)
{
}

TSendFileThread::~TSendFileThread()
{
    wait();
}

void TSendFileThread::run()
{
    const QString cardId = m_bundle.Monitor->SecondName;
    try {
        sendBundle(cardId);
    } catch (...) {
        const QString reason = DescribeCurrentException();
        TLogHandler::Log(reason);
        emit cardStatus(cardId, reason);
    }
}

void TSendFileThread::sendBundle(const QString &cardId)
{
    emit cardStatus(cardId, SectionText("TDlgGprsColony", "Messages.SendStatusSending", "发送中"));
    TMonitorInfo &monitor = *m_bundle.Monitor;
    CardLock card(monitor.CommunicationParameter());
    const int limitMs = CardLock::WaitSeconds * ProtocolManager::MillisecondsPerSecond();
    const auto waiting = [this, &cardId](const QString &text) { emit cardStatus(cardId, text); };
    if (card.Take(limitMs, {}, waiting) != SharedLock::Outcome::Taken) {
        emit cardStatus(cardId, card.BusyText());
        return;
    }
    ProtocolManager manager;
    ProtocolResultPtr result = manager.SendFile(pcScreenParamFile, monitor, m_bundle.ScfBytes, QStringLiteral("ALL.SCF"));
    if (result->Status != rcSuccess) {
        if (result->Status == rcConnectFail)
            emit serverUnreachable();
        emit cardStatus(cardId, TColonyManager::FailureOutcome(*result));
        return;
    }
    result = manager.SendProgram(pcProgramFile, monitor, m_bundle.FileBytes, m_bundle.FileNames);
    if (result->Status == rcSuccess) {
        emit cardStatus(cardId, SectionText("TDlgGprsColony", "Messages.SendStatusSuccess", "成功"));
        return;
    }
    const QString failure = TColonyManager::OutcomeWithReason(
        SectionText("TDlgGprsColony", "Messages.SendStatusScreenParamFail", "屏参失败"), *result);
    emit cardStatus(cardId, DisplaySender::WithSignState(failure, manager));
}
