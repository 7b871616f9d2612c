#pragma once

#include <QString>
#include <QThread>

class TColonyPostBinaryFilesInfo;

// Sends one card's bundle of a group send on its own thread with its own
// protocol manager: the sign-parameter file, then the content as a program,
// holding the card's lock (a card another sender talks to is waited for).
// It reports to the group window only through queued signals: the card's
// status texts, and serverUnreachable before the status of a first file that
// failed with status 6. Every path, an error included, ends with the
// thread's finished signal after the last status.
class TSendFileThread : public QThread
{
    Q_OBJECT

public:
    // The bundle is read only and must outlive the thread.
    explicit TSendFileThread(const TColonyPostBinaryFilesInfo &bundle);
    ~TSendFileThread() override;

signals:
    void cardStatus(const QString &cardId, const QString &text);
    void serverUnreachable();

protected:
    void run() override;

private:
    void sendBundle(const QString &cardId);

    const TColonyPostBinaryFilesInfo &m_bundle;
};
