#pragma once

#include <QByteArray>
#include <QString>

class TControlCardInfo;

class ProtocolHelper
{
public:
    // The file bytes one packet of a frame length carries: 24 bytes go to the
    // frame and 20 to the file name and offset.
    static int PayloadSize(int packetSize);

    // The bytes as UTF-8; bytes that are no valid UTF-8 are read as ASCII
    // with '?' for every byte above 127.
    static QString BytesToText(const QByteArray &bytes);

    // The integer that BytesToText gives; raises an error when it is no number.
    static int BytesToInt(const QByteArray &bytes);

    // The value of the first comma-separated item that begins with `key`: for
    // "P" and "R" the rest of the item, for "S" its next 14 characters, for any
    // other key ''. '' when no item begins with the key.
    static QString GetReplyItem(const QByteArray &bytes, const QString &key);

    // A reply to the card query read into `card` through its setters, all or
    // nothing: a value that is no number raises the conversion error and
    // leaves `card` as it was.
    static void ReadCardFacts(const QByteArray &reply, TControlCardInfo &card);
};

// The frame length used by the latest file split, 512 at start; one value for
// the whole process.
void SetPacketSize(int size);
int GetPacketSize();
// The frame length of files sent to the group server.
int GetColonyPacketSize();
