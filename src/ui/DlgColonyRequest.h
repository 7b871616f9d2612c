#pragma once

#include "uProtocolResult.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>

class SendProtocolHelper;

// The part the two group-server dialogs share: one request to the group
// server at a time, run on a command thread with the settings store's client
// settings, its reply evaluated on the GUI thread (the window message
// WM_COLONY_REPLY). While the request runs every control is disabled and the
// dialog refuses to close, so no reply can reach a freed dialog.
class TDlgColonyRequest : public QDialog
{
    Q_OBJECT

public:
    static constexpr int WM_COLONY_REPLY = 2048;

    ~TDlgColonyRequest() override;

    // False from the start of a request until its reply has been evaluated.
    bool Idle() const { return FIdle; }
    void done(int result) override;

protected:
    explicit TDlgColonyRequest(QWidget *parent);

    // Disables the controls and sends the command (scColonyVerify or
    // scColonyCardList) to the group server.
    void StartRequest(std::uint8_t command);
    // The dialog's evaluation, with the controls enabled again.
    virtual void EvaluateReply(std::uint8_t command, const TProtocolResult &result) = 0;

    static void PostStatus(int code);
    void warn(const QString &text);

private:
    void ProcessReply(std::uint8_t command, const TProtocolResult &result);
    void SetIdle(bool idle);

    bool FIdle = true;
    QPointer<SendProtocolHelper> FHelper;
};
