/*
 * Checks the 385-byte connection record and the objects behind it: a 12-byte head, then the serial
 * part at offset 12, the network part at 36 and the GPRS part at 220. Values go in through
 * setters, out through SaveToBytes and back through LoadFromBytes, and are compared with getters
 * or with bytes laid out by the test helpers. Where change reports matter, a ChangeLog's handler
 * is attached and its senders list shows, in call order, which object reported. The tests build
 * their own objects, so they can run in any order.
 */
#include "uConnunicationParameter.h"

#include "AnsiCodec.h"
#include "RecordTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds the expected bytes with the golden-record helpers instead of SaveToBytes, so a layout
// change made alike in writing and reading still fails the comparison.
QByteArray defaultRecord()
{
    GoldenRecord golden(385);
    putDefaultCommunication(golden, 0);
    return golden.bytes();
}

} // namespace

TEST(CommunicationParameter, DefaultRecordHasTheDocumentedLayout)
{
    TCommunicationParameter parameter;
    EXPECT_EQ(parameter.GetBinarySize(), 385);
    EXPECT_EQ(parameter.SaveToBytes(), defaultRecord());
}

TEST(CommunicationParameter, RecordRoundTripsEveryField)
{
    TCommunicationParameter parameter;
    parameter.SetDelay(12);
    parameter.SetFrameLength(1024);
    parameter.SetCommunicationType(TProtocolType::Gprs);
    parameter.SerialPortParameter().SetPortName(QStringLiteral("ttyUSB0"));
    parameter.SerialPortParameter().SetBaudRate(115200);
    parameter.NetWorkParameter().SetIp(QStringLiteral("10.0.0.7"));
    parameter.NetWorkParameter().SetPort(6000);
    parameter.NetWorkParameter().SetGateway(QStringLiteral("10.0.0.1"));
    parameter.NetWorkParameter().SetMask(QStringLiteral("255.0.0.0"));
    auto &gprs = parameter.GprsParameter();
    gprs.SetModemId(QStringLiteral("ABC123"));
    gprs.SetIp(QStringLiteral("server.example"));
    gprs.SetPort(7070);
    gprs.SetAccount(QStringLiteral("管理员"));
    gprs.SetPassword(QStringLiteral("密码"));
    gprs.SetEnableAuth(true);
    const QByteArray record = parameter.SaveToBytes();
    ASSERT_EQ(record.size(), 385);
    // The account sits 84 bytes into the GPRS part. Its three characters take two bytes each in
    // the ANSI encoding, hence 6 bytes at 304.
    EXPECT_EQ(record.mid(220 + 84, 6), AnsiCodec::encode(QStringLiteral("管理员")));
    // The authentication flag is the last byte of the record: 220 + 164 = 384.
    EXPECT_EQ(quint8(record.at(220 + 164)), 1);

    TCommunicationParameter copy;
    ChangeLog changes;
    copy.SetOnChange(changes.handler());
    // The third argument is the end position in the array, not a length, so it has to include the
    // three filler bytes: 3 + 385 = 388. The filler exposes any field read from an absolute
    // offset.
    copy.LoadFromBytes(QByteArray(3, 'z') + record, 3, 3 + 385);
    // Loading sets the fields without reporting, unlike the setters.
    EXPECT_TRUE(changes.senders.empty());
    EXPECT_EQ(copy.SaveToBytes(), record);
    EXPECT_EQ(copy.GprsParameter().Account(), QStringLiteral("管理员"));
    EXPECT_EQ(copy.SerialPortParameter().PortName(), QStringLiteral("ttyUSB0"));
}

TEST(CommunicationParameter, TextFieldsAreCutAtTheirWidthAndReadBackWithoutPadding)
{
    TCommunicationParameter parameter;
    parameter.SerialPortParameter().SetPortName(QStringLiteral("COM12"));
    parameter.GprsParameter().SetModemId(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY")); // 25 characters
    // 19 bytes of ASCII, then a two-byte character that does not fit the 20 bytes.
    parameter.NetWorkParameter().SetGateway(QString(59, u'g') + QStringLiteral("网"));
    const QByteArray record = parameter.SaveToBytes();
    // The modem id has no terminator when it fills its 20 bytes: the first 20 of the 25 letters
    // are kept and the reader has to stop at the width.
    EXPECT_EQ(record.mid(220, 20), QByteArray("ABCDEFGHIJKLMNOPQRST"));
    // The gateway starts 64 bytes into the network part and is 60 bytes wide. 59 letters plus a
    // two-byte character would need 61, so the character is dropped whole and a zero fills byte
    // 60; half a character would read back as garbage.
    EXPECT_EQ(record.mid(36 + 64, 60), QByteArray(59, 'g') + QByteArray(1, '\0'));

    TCommunicationParameter copy;
    copy.LoadFromBytes(record, 0, record.size());
    EXPECT_EQ(copy.SerialPortParameter().PortName(), QStringLiteral("COM12"));
    EXPECT_EQ(copy.SerialPortParameter().PortName().size(), 5);
    EXPECT_EQ(copy.GprsParameter().ModemId(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(copy.NetWorkParameter().Gateway(), QString(59, u'g'));
}

TEST(CommunicationParameter, TruncatedRecordRaisesTheProjectFileError)
{
    const QByteArray record = TCommunicationParameter().SaveToBytes();
    // Apart from the empty record, each length stops one byte before a boundary: 11 before the end
    // of the head, 35 of the serial part, 219 of the network part and 384 of the whole record.
    for (const qsizetype length : {qsizetype(0), qsizetype(11), qsizetype(35), qsizetype(219), qsizetype(384)}) {
        TCommunicationParameter parameter;
        expectQvError([&] { parameter.LoadFromBytes(record, 0, length); }, projectDamagedText(),
                      "length " + std::to_string(length));
    }
    TSerialPortParameterInfo serial;
    // A part can also be loaded alone from inside the full record. The serial part needs 24 bytes
    // from offset 12, and the end at 35 leaves it 23.
    expectQvError([&] { serial.LoadFromBytes(record, 12, 12 + 23); }, projectDamagedText(), "serial record");
}

TEST(CommunicationParameter, ResetNetworkDefaultsReportsOnlyTheAddress)
{
    TCommunicationParameter parameter;
    parameter.SetDelay(12);
    parameter.SetFrameLength(256);
    ChangeLog changes;
    parameter.SetOnChange(changes.handler());
    parameter.ResetNetworkDefaults();
    EXPECT_EQ(parameter.NetWorkParameter().Ip(), QStringLiteral("255.255.255.255"));
    EXPECT_EQ(parameter.NetWorkParameter().Port(), 8888);
    EXPECT_EQ(parameter.Delay(), 6);
    EXPECT_EQ(parameter.FrameLength(), 512);
    // Two copies of the same sender, one report for the address and one for the port. Delay and
    // frame length go back to 6 and 512 without a report.
    const std::vector<void *> expected(2, &parameter.NetWorkParameter());
    EXPECT_EQ(changes.senders, expected);
}

TEST(CommunicationParameter, OnChangeReachesEveryParameterObject)
{
    TCommunicationParameter parameter;
    ChangeLog changes;
    parameter.SetOnChange(changes.handler());
    parameter.SetCommunicationType(TProtocolType::Udp);
    parameter.SerialPortParameter().SetBaudRate(9600);
    parameter.NetWorkParameter().SetMask(QStringLiteral("255.255.0.0"));
    parameter.GprsParameter().SetEnableAuth(true);
    // One setter was called on each object, so the list must match in order as well as content.
    // The sender is the object that owns the value, not the parent through which the handler was
    // set.
    const std::vector<void *> expected{&parameter, &parameter.SerialPortParameter(), &parameter.NetWorkParameter(),
                                       &parameter.GprsParameter()};
    EXPECT_EQ(changes.senders, expected);
}

TEST(CommunicationParameter, AssignCopiesValuesThroughTheSettersButNotTheHandler)
{
    TCommunicationParameter source;
    source.SetDelay(9);
    source.SetCommunicationType(TProtocolType::DirectUdp);
    source.NetWorkParameter().SetIp(QStringLiteral("1.2.3.4"));
    source.GprsParameter().SetModemId(QStringLiteral("M1"));
    ChangeLog sourceChanges;
    source.SetOnChange(sourceChanges.handler());

    TCommunicationParameter target;
    ChangeLog changes;
    target.SetOnChange(changes.handler());
    target.Assign(source);
    EXPECT_EQ(target.SaveToBytes(), source.SaveToBytes());
    // The terms are the values of the head, serial, network and GPRS parts, 15 in all. Only four
    // were changed in the source, so equal values are reported too.
    EXPECT_EQ(changes.senders.size(), 3u + 2u + 4u + 6u); // one report per value
    EXPECT_TRUE(sourceChanges.senders.empty());
    // A write to the target after the copy would show up in the source's log if Assign had taken
    // over its handler.
    target.SetDelay(1);
    EXPECT_TRUE(sourceChanges.senders.empty());
}

TEST(CommunicationParameter, PortTextFollowsTheConnectionKind)
{
    TCommunicationParameter parameter;
    parameter.SerialPortParameter().SetPortName(QStringLiteral("ttyS1"));
    // No port number is set in this test, so 5050 and 6060 are the defaults of the network and
    // GPRS parts. Kinds outside the four named ones must give empty text instead of falling into
    // another case.
    const struct
    {
        TProtocolType type;
        const char *text;
    } cases[] = {{TProtocolType::SerialPort, "ttyS1"}, {TProtocolType::Udp, "5050"},
                 {TProtocolType::DirectUdp, "5050"},  {TProtocolType::Gprs, "6060"},
                 {TProtocolType(4), ""},              {TProtocolType(255), ""}};
    for (const auto &c : cases) {
        parameter.SetCommunicationType(c.type);
        EXPECT_EQ(parameter.GetPortText(), QString::fromLatin1(c.text)) << int(c.type);
    }
}

TEST(CommunicationParameter, AddressTextNamesWhereTheCardIsReached)
{
    TCommunicationParameter parameter;
    parameter.SerialPortParameter().SetPortName(QStringLiteral("ttyS1"));
    parameter.NetWorkParameter().SetIp(QStringLiteral("192.168.1.100"));
    parameter.NetWorkParameter().SetPort(5005);
    parameter.GprsParameter().SetIp(QStringLiteral("10.0.0.7"));
    parameter.GprsParameter().SetPort(6060);
    const struct
    {
        TProtocolType type;
        const char *text;
    } cases[] = {{TProtocolType::SerialPort, "ttyS1"},
                 {TProtocolType::Udp, "192.168.1.100:5005"},
                 {TProtocolType::DirectUdp, "192.168.1.100:5005"},
                 {TProtocolType::Gprs, "10.0.0.7:6060"},
                 {TProtocolType(4), ""}};
    for (const auto &c : cases) {
        parameter.SetCommunicationType(c.type);
        EXPECT_EQ(parameter.GetAddressText(), QString::fromLatin1(c.text)) << int(c.type);
    }
}

TEST(NetWorkParameterInfo, CreateWithAddressKeepsTheDefaultGatewayAndMask)
{
    // Only the address and port are passed in; the other two fields must still get their defaults.
    TNetWorkParameterInfo network(QStringLiteral("10.1.1.1"), 9000);
    EXPECT_EQ(network.Ip(), QStringLiteral("10.1.1.1"));
    EXPECT_EQ(network.Port(), 9000);
    EXPECT_EQ(network.Gateway(), QStringLiteral("192.168.1.1"));
    EXPECT_EQ(network.Mask(), QStringLiteral("255.255.255.0"));
}

TEST(GprsParameterInfo, CloneKeepsValuesAndHandler)
{
    TGprsParameterInfo gprs;
    gprs.SetModemId(QStringLiteral("T42"));
    gprs.SetPassword(QStringLiteral("secret"));
    gprs.SetEnableAuth(true);
    ChangeLog changes;
    gprs.OnChange = changes.handler();
    changes.senders.clear();

    const auto clone = gprs.Clone();
    // Clone copies the handler as well, so a copy made through the setters would have left reports
    // here.
    EXPECT_TRUE(changes.senders.empty());
    EXPECT_EQ(clone->SaveToBytes(), gprs.SaveToBytes());
    clone->SetPort(1);
    // Stops the test on a wrong count, because the next line indexes the list.
    ASSERT_EQ(changes.senders.size(), 1u);
    // The shared handler receives the clone as sender, so a listener can tell it from the
    // original.
    EXPECT_EQ(changes.senders[0], clone.get());
}
