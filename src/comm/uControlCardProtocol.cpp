/*
 * Each Build method hands SetCommand a fixed code and a fixed text.
 */
#include "uControlCardProtocol.h"

ControlCardProtocol::ControlCardProtocol(std::uint16_t code) : CommandTextProtocol(code)
{
}

void ControlCardProtocol::BuildQueryCardInfo()
{
    SetCommand(pcQueryControlCard, QStringLiteral("P,V,D,d,w,b,T,I,i,S,W,H,c,g,"));
}

void ControlCardProtocol::BuildQueryGprsStatus()
{
    // The command code is the same as in BuildQueryCardInfo; only the letter list sets the two
    // queries apart.
    SetCommand(pcQueryControlCard, QStringLiteral("P,W,H,B,t,A,D,"));
}

void ControlCardProtocol::BuildClearContent()
{
    SetCommand(pcClearContent, QStringLiteral("CLEAR_CONTENT"));
}

void ControlCardProtocol::BuildSaveContent()
{
    SetCommand(pcSaveContent, QStringLiteral("SAVE_CONTENT"));
}
