// Winsock 2 on POSIX sockets. A SOCKET is a file descriptor and the BSD calls
// (socket, bind, listen, accept, connect, send, recv, shutdown, gethostbyname,
// gethostbyaddr, inet_addr, inet_ntoa) are the system's own; this header adds
// the Windows names around them and WSAAsyncSelect, whose notifications the
// message pump posts as window messages.
#pragma once

#include <windows.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

using SOCKET = int;
#define INVALID_SOCKET (-1)
#define SOCKET_ERROR (-1)
#define SD_RECEIVE SHUT_RD
#define SD_SEND SHUT_WR
#define SD_BOTH SHUT_RDWR

#define FD_READ 0x01
#define FD_WRITE 0x02
#define FD_OOB 0x04
#define FD_ACCEPT 0x08
#define FD_CONNECT 0x10
#define FD_CLOSE 0x20

#define WSAEWOULDBLOCK 10035
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAENOTSOCK 10038
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAEHOSTUNREACH 10065
#define WSANOTINITIALISED 10093
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004

#define WSAGETSELECTEVENT(l) LOWORD(l)
#define WSAGETSELECTERROR(l) HIWORD(l)
#define WSAMAKESELECTREPLY(event, error) MAKELONG(event, error)

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[257];
    char szSystemStatus[129];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};

int WSAStartup(WORD version, WSADATA* data);
int WSACleanup();
// The last socket error as a Winsock code (errno, or the resolver's h_errno
// after a failed host look-up).
int WSAGetLastError();
// The next WSAGetLastError answers this code (once).
void WSASetLastError(int error);
// The Winsock code of a host look-up failure (the resolver's h_errno).
int WSAHostError(int resolver_error);
int closesocket(SOCKET s);
// Non-blocking from now on; the pump posts msg to hwnd with
// WSAMAKESELECTREPLY(event, error) for the events asked for.
int WSAAsyncSelect(SOCKET s, HWND hwnd, UINT msg, LONG events);
