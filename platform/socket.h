// The socket layer: a TCP server told of socket events through window
// messages (WM_USER+1), its list of connections with write-ready and
// read-ready flags, sends with partial writes, graceful closes, host look-up,
// and the Japanese text of every Winsock error. The game only starts and ends
// it; no socket is created in play.
#pragma once

#include <winsock2.h>

#include <cstdint>

extern char g_SocketErrorText[1024];

struct HostInfo {
    char name[256];
    char aliases[16][256];
    char addresses[16][64];
    uint32_t addressType;
    uint32_t addressLength;
    uint32_t aliasCount;
    uint32_t addressCount;
};
extern HostInfo g_HostInfo;

struct SocketConnection {
    SOCKET socket;
    sockaddr_in peer;
    uint32_t peerLength;
    HostInfo host;
    char peerText[64];
    uint8_t writeReady;
    uint8_t readReady;
    uint32_t sent;
    uint32_t total;
    uint8_t* data;
    SocketConnection* next;
};

using SocketHandler = void (*)(HWND, SOCKET);

extern SOCKET g_ListenSocket;
extern bool g_Listening;
extern SOCKET g_ClientSocket;
extern bool g_ClientOpen;
extern HWND g_SocketWindow;
extern UINT g_SocketMessage;
extern SocketConnection* g_Connections;
extern uint32_t g_ConnectionCount;
// A copy of the connection the last close event removed (its data and next
// are cleared: they belonged to the removed record).
extern SocketConnection g_LastClosed;
extern SocketHandler g_OnAccept, g_OnRead, g_OnWrite, g_OnClose;

bool SocketInit();
bool ResolveHost(const char* name, HostInfo* out);
void ResetClientSocket();
void CloseClientSocket();
void CloseAllSockets();
void SocketEvent(HWND hwnd, SOCKET s, LPARAM lparam);
bool AcceptConnection();
int32_t SocketSend(const void* data, uint32_t length, SOCKET s);
void AddConnection(const SocketConnection& record);
void RemoveConnection(SocketConnection* record);
void SetSocketErrorText(int code);
// The connection of a socket, or null.
SocketConnection* FindConnection(SOCKET s);
