/*
 * Wraps the password as command text for two requests, both marked as server frames by the
 * constructor.
 */
#include "uColonyProtocol.h"

namespace {

QString passwordText(const QString &password)
{
    // The password "abc" gives "Pabc,".
    return QStringLiteral("P%1,").arg(password);
}

} // namespace

ColonyProtocol::ColonyProtocol(std::uint16_t code) : ControlCardProtocol(code)
{
    SetServerFrame(true);
}

void ColonyProtocol::BuildVerify(const QString &password)
{
    SetCommand(pcColonyVerify, passwordText(password));
}

void ColonyProtocol::BuildCardListRequest(const QString &password)
{
    SetCommand(pcColonyCardList, passwordText(password));
}
