#pragma once

// The contract between the program and its GPRS data-centre client, the file
// "libgprsdll.so" beside the program. The program loads it at run time and
// looks its five entry points up by name; only plain C types cross the
// boundary. Texts are zero-terminated, in code page 936.

#include <bit>
#include <cstddef>
#include <cstdint>

extern "C" {

// One message to or from a terminal, exactly as it travels: the caller fills
// it for dcc_msg_send, dcc_msg_receive fills it. Little-endian.
#pragma pack(push, 1)
struct GprsMessage
{
    // The terminal's id, one byte per character, zero-filled.
    char TerminalId[32];
    // GprsClient::MessageType.
    std::uint8_t MessageType;
    std::uint8_t Reserved;
    // How many bytes of Data are used.
    std::uint16_t DataLength;
    std::uint8_t Data[1492];
};
#pragma pack(pop)

// dcc_init(1, 0, server address, server port, 0): a handle greater than 0
// when connected, 0 or less when not. The shipped client then gives the
// negated error number of the cause (-ECONNREFUSED, -ETIMEDOUT, -EINVAL for
// an address or port it cannot use); another client may give 0.
typedef int (*GprsInitFunction)(int mode, int flags, const char *serverIp, int serverPort, int reserved);
// dcc_msg_send_auth(handle, account, password): 0 when the server accepts the login.
typedef int (*GprsSendAuthFunction)(int handle, const char *account, const char *password);
// dcc_msg_send(handle, message): greater than 0 sent, 0 not sent at once,
// less than 0 the connection is broken, or the record was refused because its
// data length is above 1492 (nothing of it goes out then).
typedef int (*GprsSendFunction)(int handle, const GprsMessage *message);
// dcc_msg_receive(handle, message): greater than 0 when a message was placed
// in the record, 0 when none came within a short wait (well below 100 ms),
// less than 0 when the connection is broken or closed.
typedef int (*GprsReceiveFunction)(int handle, GprsMessage *message);
// dcc_close(handle): ends the connection; a receive waiting on the same handle
// in another thread returns less than 0.
typedef int (*GprsCloseFunction)(int handle);

} // extern "C"

static_assert(sizeof(GprsMessage) == 1528);
static_assert(offsetof(GprsMessage, TerminalId) == 0);
static_assert(offsetof(GprsMessage, MessageType) == 32);
static_assert(offsetof(GprsMessage, Reserved) == 33);
static_assert(offsetof(GprsMessage, DataLength) == 34);
static_assert(offsetof(GprsMessage, Data) == 36);
// DataLength is read and written as it lies in memory.
static_assert(std::endian::native == std::endian::little);

namespace GprsClient {

inline constexpr const char *LibraryFileName = "libgprsdll.so";
inline constexpr const char *InitName = "dcc_init";
inline constexpr const char *SendAuthName = "dcc_msg_send_auth";
inline constexpr const char *SendName = "dcc_msg_send";
inline constexpr const char *ReceiveName = "dcc_msg_receive";
inline constexpr const char *CloseName = "dcc_close";

inline constexpr int MessageSize = int(sizeof(GprsMessage));
inline constexpr int TerminalIdSize = int(sizeof(GprsMessage::TerminalId));
inline constexpr int DataSize = int(sizeof(GprsMessage::Data));

enum MessageType : std::uint8_t {
    // A transfer frame to or from the terminal.
    mtData = 0,
    // From the server: Data[0] is its report on the terminal (StatusReport).
    mtStatus = 4,
    // From the client: the login, Data holds the account and the password
    // fields (LoginFieldSize bytes each).
    mtLogin = 16,
    // From the server: the answer to the login, Data[0] is 0 when accepted.
    mtLoginReply = 17,
};

enum StatusReport : std::uint8_t {
    srNone = 0,
    srNoSuchTerminal = 1,
    srTerminalOffline = 2,
    srTerminalBusy = 3,
};

inline constexpr int LoginFieldSize = 64;

} // namespace GprsClient
