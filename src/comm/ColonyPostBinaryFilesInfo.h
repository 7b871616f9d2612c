#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TColonyCardInfo;
class TLedFactory;
class TMonitorInfo;

// What a group command was made for.
class TColonyCommandInfo
{
public:
    virtual ~TColonyCommandInfo() = default;

    // The terminal ids the command was made for.
    QStringList CardIds;
};

// Everything one GPRS card of a group send receives, built before the sending
// starts: its sign-parameter file and its content files. The worker only
// reads it.
class TColonyPostBinaryFilesInfo : public TColonyCommandInfo
{
public:
    // The sign of the display copy made for the card (not owned): GPRS with
    // the card's parameters and terminal id, whose second name is the card's id.
    TMonitorInfo *Monitor = nullptr;
    QByteArray ScfBytes;
    QStringList FileNames;
    QList<QByteArray> FileBytes;
    // The programs whose dynamic background the card's model cannot show
    // and the files leave out.
    QStringList LeftOutBackgrounds;

    // The bundle of `card` from `copy`, a display copy made for it (its
    // connection is switched to the card's). Raises "Comm.ColonyCommandOutofCapacity"
    // when the content is larger than the card's capacity, and the error of
    // any file that cannot be built.
    static std::unique_ptr<TColonyPostBinaryFilesInfo> Build(TLedFactory &copy, const TColonyCardInfo &card,
                                                             const QStringList &cardIds);
};

// The bundles of one regular group send, in sending order.
class TColonyPostBinaryFilesByGroupInfo
{
public:
    std::vector<std::unique_ptr<TColonyPostBinaryFilesInfo>> Bundles;
};

// A copy of the display for one card of a group: the reply delay is 20 seconds.
std::unique_ptr<TLedFactory> MakeColonyDisplayCopy(const TLedFactory &display);

// Whether a clone send may use the display as its master: every program holds
// at most one region, a picture-and-text region that fills its inner area.
bool IsCloneMaster(const TLedFactory &display);
