// The socket layer on loopback (127.0.0.1): accept, read and write
// notifications, sends that would block, the close event and the error texts.
#include "platform/socket.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives the socket layer against a real TCP peer on loopback. The fixture hands the layer a
// listening socket through its globals and asks for accept notices as window messages; pump()
// takes these off the queue and passes them to SocketEvent, after which the tests inspect the
// connection list. Notices take effect only while pump() runs, so a test acts on the client
// socket, pumps, then checks. The tests outside the fixture call the layer directly, with no
// connection open.
HWND const kWindow = reinterpret_cast<HWND>(0x7000);

std::vector<SOCKET> g_closed;
void on_close(HWND, SOCKET s) { g_closed.push_back(s); }

// Hands every waiting socket notification to the layer, as the window
// procedure does.
void pump(int rounds = 20)
{
    // An empty queue does not end the pump: one notice can lead to a later one, as FD_WRITE
    // follows the accept, so twenty rounds of 2 ms leave about 40 ms for them to arrive.
    for (int i = 0; i < rounds; ++i) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message == WM_USER + 1)
                SocketEvent(msg.hwnd, static_cast<SOCKET>(msg.wParam), msg.lParam);
        ::usleep(2000);
    }
}

class Loopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SocketInit());
        g_SocketWindow = kWindow;
        // Must be the number pump() filters on; it takes other messages off the queue and drops
        // them.
        g_SocketMessage = WM_USER + 1;
        g_OnClose = on_close;
        g_closed.clear();
        g_ListenSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_NE(g_ListenSocket, INVALID_SOCKET);
        // The port stays 0, so the system picks a free one at bind and getsockname reads it back.
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = ::inet_addr("127.0.0.1");
        ASSERT_EQ(::bind(g_ListenSocket, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        ASSERT_EQ(::listen(g_ListenSocket, 4), 0);
        socklen_t size = sizeof at;
        ::getsockname(g_ListenSocket, reinterpret_cast<sockaddr*>(&at), &size);
        // Kept in network byte order, since connect_client() puts it back into sin_port unchanged.
        port_ = at.sin_port;
        g_Listening = true;
        ASSERT_EQ(WSAAsyncSelect(g_ListenSocket, kWindow, WM_USER + 1, FD_ACCEPT), 0);
    }
    void TearDown() override
    {
        // A test that closes the client itself sets client_ to -1, so the descriptor is not closed
        // twice.
        if (client_ >= 0)
            ::close(client_);
        CloseAllSockets();
        g_OnClose = nullptr;
        WSACleanup();
    }
    // The connect completes from the listen backlog before the layer accepts; the pump afterwards
    // lets the accept be handled, so that g_Connections can be read on return.
    SOCKET connect_client()
    {
        client_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = port_;
        at.sin_addr.s_addr = ::inet_addr("127.0.0.1");
        EXPECT_EQ(::connect(client_, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        pump();
        return client_;
    }
    in_port_t port_ = 0;
    int client_ = -1;
};

TEST_F(Loopback, AcceptReadWriteAndClose)
{
    connect_client();
    ASSERT_EQ(g_ConnectionCount, 1u);
    SocketConnection* c = g_Connections;
    EXPECT_STREQ(c->peerText, "127.0.0.1");
    EXPECT_EQ(c->writeReady, 1) << "FD_WRITE follows the accept";
    EXPECT_EQ(c->readReady, 0);

    ASSERT_EQ(::send(client_, "hello", 5, 0), 5);
    pump();
    EXPECT_EQ(c->readReady, 1);
    char hello[8] = {};
    EXPECT_EQ(::recv(c->socket, hello, sizeof hello, 0), 5);  // what the read handler would do

    EXPECT_EQ(SocketSend("ping", 4, c->socket), 4);
    char got[8] = {};
    EXPECT_EQ(::recv(client_, got, sizeof got, 0), 4);
    EXPECT_STREQ(got, "ping");

    // Saved first, because the record c points to is freed once the close is handled.
    const SOCKET server_side = c->socket;
    ::close(client_);
    client_ = -1;
    pump();
    EXPECT_EQ(g_ConnectionCount, 0u);
    EXPECT_EQ(g_Connections, nullptr);
    EXPECT_EQ(g_LastClosed.socket, server_side);
    EXPECT_EQ(g_LastClosed.data, nullptr) << "the copy keeps nothing of the freed record";
    EXPECT_EQ(g_closed, std::vector<SOCKET>{server_side});
}

TEST_F(Loopback, ASendThatWouldBlockStopsAndTheNextWriteNoticeReArmsIt)
{
    connect_client();
    ASSERT_EQ(g_ConnectionCount, 1u);
    SocketConnection* c = g_Connections;
    std::vector<char> big(16 << 20, 'x');
    const int32_t sent = SocketSend(big.data(), static_cast<uint32_t>(big.size()), c->socket);
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, static_cast<int32_t>(big.size())) << "the peer reads nothing: the buffers fill";
    EXPECT_EQ(c->writeReady, 0);
    EXPECT_EQ(SocketSend("x", 1, c->socket), 0) << "not ready: nothing is sent";

    // The peer drains everything; the layer is told it may write again.
    ::fcntl(client_, F_SETFL, O_NONBLOCK);
    std::vector<char> sink(1 << 20);
    // The client no longer blocks, so the inner loop ends when nothing is left to read, and one
    // pump round then lets a write notice through. The limit of 200 rounds makes a missing notice
    // fail the check below instead of hanging the test.
    for (int i = 0; i < 200 && c->writeReady == 0; ++i) {
        while (::recv(client_, sink.data(), sink.size(), 0) > 0) {
        }
        pump(1);
    }
    EXPECT_EQ(c->writeReady, 1);
}

TEST(SocketLayer, UnknownSocketsAreIgnoredButTheirErrorIsKept)
{
    // The reply carries the event in its low word and the error, 10054, in its high word; the text
    // is set although no connection has this socket.
    SocketEvent(kWindow, 12345, WSAMAKESELECTREPLY(FD_READ, 10054));
    EXPECT_STREQ(g_SocketErrorText, "ネットワーク接続が相手によって破棄された");
    EXPECT_EQ(SocketSend("x", 1, 12345), 0);
}

TEST(SocketLayer, ErrorTexts)
{
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {10000, "エラーは発生していない"},
        {10013, "アクセスが拒否された"},
        {10035, "操作はブロッキングされる"},
        {10037, "要求された操作は既に実行中、または実行済み"},
        {10048, "アドレスは既に使用中である"},
        {10051, "指定されたネットワークホストに到達できない"},
        {10052, "ネットワーク接続が破棄された"},
        {10053, "ネットワーク接続が破棄された"},
        {10054, "ネットワーク接続が相手によって破棄された"},
        {10060, "接続要求がタイムアウトした"},
        {10061, "接続が拒否された"},
        {10062, "ループ"},
        {10069, "ディスククォータ"},
        {10071, "リモート"},
        {10091, "ネットワークサブシステムが利用できない"},
        {10092, "Winsock.dllのバージョンが範囲外である"},
        {10093, "WinSockシステムが初期化されていない"},
        {11001, "ホストが見つからない"},
        {11002, "指定されたホストが見つからない、またはサービスの異常"},
        {11003, "回復不能なエラーが発生した"},
        {11004, "要求されたタイプのデータレコードが見つからない"},
    };
    for (const Case& c : cases) {
        // Emptied each time so that a text left by the code before cannot pass for this one's:
        // 10052 and 10053 share the same text.
        g_SocketErrorText[0] = '\0';
        SetSocketErrorText(c.code);
        EXPECT_STREQ(g_SocketErrorText, c.text) << c.code;
    }
    std::strcpy(g_SocketErrorText, "kept");
    SetSocketErrorText(10001);
    EXPECT_STREQ(g_SocketErrorText, "kept") << "a code without a text leaves the buffer";
}

TEST(SocketLayer, ResolvesTheLoopbackAddress)
{
    HostInfo info{};
    ASSERT_TRUE(ResolveHost("127.0.0.1", &info));
    ASSERT_GE(info.addressCount, 1u);
    EXPECT_STREQ(info.addresses[0], "127.0.0.1");
    EXPECT_EQ(info.addressType, static_cast<uint32_t>(AF_INET));
    // The length of the binary IPv4 address, not of its nine-character text.
    EXPECT_EQ(info.addressLength, 4u);
}

}  // namespace
