/*
 * Stores a code with its text and sets the payload length in UTF-8 bytes before the base class
 * builds the buffer.
 */
#include "CommandTextProtocol.h"

void CommandTextProtocol::SetCommand(std::uint16_t code, const QString &text)
{
    SetCode(code);
    m_commandText = text;
}

std::unique_ptr<IBuffer> CommandTextProtocol::CreateBuffer()
{
    SetPayloadLength(int(m_commandText.toUtf8().size()));
    return ProtocolBase::CreateBuffer();
}

void CommandTextProtocol::WritePayload(IBuffer &buffer)
{
    buffer.PutString(m_commandText, false);
}
