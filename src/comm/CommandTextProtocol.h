#pragma once

#include "uProtocolBase.h"

#include <QString>

// The payload kinds whose payload is a short command text. The text is sent
// as UTF-8 and its length is counted in those bytes.
class CommandTextProtocol : public ProtocolBase
{
public:
    const QString &CommandText() const { return m_commandText; }

protected:
    using ProtocolBase::ProtocolBase;

    // Each builder names the code its text belongs to, so the two cannot disagree.
    void SetCommand(std::uint16_t code, const QString &text);

    std::unique_ptr<IBuffer> CreateBuffer() override;
    void WritePayload(IBuffer &buffer) override;

private:
    QString m_commandText;
};
