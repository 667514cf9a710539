// The socket layer on Winsock. Owns the connection list, the listening and
// client sockets and the error text.
#include "platform/socket.h"

#include "platform/engine_lock.h"

#include <sys/time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Turns socket events that arrive as window messages into changes to a linked list of connections
// and calls to optional handlers. An accept event looks up the peer's host and appends a record;
// read and write events set that record's flags; a close event saves a copy in g_LastClosed,
// closes the socket and frees the record. SocketInit resets the listening and client state, so it
// has to run before either socket is set up. g_SocketWindow must be set before a connection is
// accepted, because new sockets report to it.
char g_SocketErrorText[1024];
HostInfo g_HostInfo;
SOCKET g_ListenSocket = INVALID_SOCKET;
// This flag, not the handle's value, decides whether CloseAllSockets closes the listening socket,
// so the two must change together. g_ClientOpen does the same for CloseClientSocket.
bool g_Listening = false;
SOCKET g_ClientSocket = INVALID_SOCKET;
bool g_ClientOpen = false;
HWND g_SocketWindow = nullptr;
UINT g_SocketMessage = WM_USER + 1;
// The list owns its records: AddConnection allocates them and RemoveConnection frees them, and
// both keep g_ConnectionCount in step.
SocketConnection* g_Connections = nullptr;
uint32_t g_ConnectionCount = 0;
SocketConnection g_LastClosed;
// Each may stay null; SocketEvent tests a handler before calling it.
SocketHandler g_OnAccept = nullptr, g_OnRead = nullptr, g_OnWrite = nullptr, g_OnClose = nullptr;

namespace {

struct ErrorText {
    int code;
    const char* text;
};

const ErrorText kErrorTexts[] = {
    {10000, "エラーは発生していない"},
    {10004, "関数の呼び出しが中断された"},
    {10009, "ファイルハンドルが無効である"},
    {10013, "アクセスが拒否された"},
    {10014, "アドレスが無効である"},
    {10022, "引数が無効である"},
    {10024, "開いているソケットが多すぎる"},
    {10035, "操作はブロッキングされる"},
    {10036, "ブロッキング操作の実行中である"},
    {10037, "要求された操作は既に実行中、または実行済み"},
    {10038, "指定されたソケットが無効である"},
    {10039, "宛先のアドレスが必要である"},
    {10040, "メッセージが長すぎる"},
    {10041, "プロトコルの種類がソケットに合わない"},
    {10042, "オプションが無効である"},
    {10043, "プロトコルがサポートされていない"},
    {10044, "ソケットの種類がサポートされていない"},
    {10045, "操作がサポートされていない"},
    {10046, "プロトコルファミリがサポートされていない"},
    {10047, "アドレスファミリがサポートされていない"},
    {10048, "アドレスは既に使用中である"},
    {10049, "要求されたアドレスを割り当てられない"},
    {10050, "ネットワークがダウンしている"},
    {10051, "指定されたネットワークホストに到達できない"},
    {10052, "ネットワーク接続が破棄された"},
    {10053, "ネットワーク接続が破棄された"},
    {10054, "ネットワーク接続が相手によって破棄された"},
    {10055, "バッファが不足している"},
    {10056, "ソケットは既に接続されている"},
    {10057, "ソケットは接続されていない"},
    {10058, "ソケットは既にシャットダウンされている"},
    {10059, "参照が多すぎる"},
    {10060, "接続要求がタイムアウトした"},
    {10061, "接続が拒否された"},
    {10062, "ループ"},
    {10063, "名前が長すぎる"},
    {10064, "ホストがダウンしている"},
    {10065, "ホストに到達できない"},
    {10066, "ディレクトリが空ではない"},
    {10067, "プロセスが多すぎる"},
    {10068, "ユーザーが多すぎる"},
    {10069, "ディスククォータ"},
    {10070, "ファイルハンドルが古くなっている"},
    {10071, "リモート"},
    {10091, "ネットワークサブシステムが利用できない"},
    {10092, "Winsock.dllのバージョンが範囲外である"},
    {10093, "WinSockシステムが初期化されていない"},
    {10101, "正常なシャットダウンが進行中である"},
    {10102, "これ以上の結果はない"},
    {10103, "呼び出しが取り消された"},
    {10104, "プロシージャ呼び出しテーブルが無効である"},
    {10105, "サービスプロバイダが無効である"},
    {10106, "サービスプロバイダの初期化に失敗した"},
    {10107, "システムコールに失敗した"},
    {10108, "サービスが見つからない"},
    {10109, "クラスの種類が見つからない"},
    {10111, "呼び出しが取り消された"},
    {10112, "データベースの問い合わせが拒否された"},
    {11001, "ホストが見つからない"},
    {11002, "指定されたホストが見つからない、またはサービスの異常"},
    {11003, "回復不能なエラーが発生した"},
    {11004, "要求されたタイプのデータレコードが見つからない"},
};
static_assert(sizeof kErrorTexts / sizeof kErrorTexts[0] == 62);

// Shut down for sending, drain what the peer still sends, shut down both
// ways and close. The drain waits at most one second, so a peer that never
// closes cannot hold the program.
void graceful_close(SOCKET s)
{
    ::shutdown(s, SD_SEND);
    timeval limit{1, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char buffer[64];
    // The receive timeout applies to each recv, while this count caps the whole drain at 1024 * 64
    // = 65536 bytes. A result of 0 means the peer has closed, and a negative one is a timeout or
    // an error; both end the drain.
    for (int i = 0; i < 1024; ++i) {
        const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
    }
    ::shutdown(s, SD_BOTH);
    closesocket(s);
}

// The socket of the connection appended last (AcceptConnection appends).
SOCKET newest_connection()
{
    SocketConnection* last = g_Connections;
    while (last && last->next)
        last = last->next;
    return last ? last->socket : INVALID_SOCKET;
}

void copy_text(char* out, size_t size, const char* text)
{
    std::snprintf(out, size, "%s", text ? text : "");
}

}  // namespace

// A code without a table entry leaves the buffer as it was, so callers that must not show an older
// text clear it first.
void SetSocketErrorText(int code)
{
    for (const ErrorText& e : kErrorTexts)
        if (e.code == code) {
            copy_text(g_SocketErrorText, sizeof g_SocketErrorText, e.text);
            return;
        }
}

bool SocketInit()
{
    // The connection list, window and handlers are not touched here.
    g_SocketErrorText[0] = '\0';
    std::memset(&g_HostInfo, 0, sizeof g_HostInfo);
    WSADATA data;
    WSAStartup(0x0002, &data);  // its answer does not stop the start
    ResetClientSocket();
    g_ListenSocket = INVALID_SOCKET;
    g_Listening = false;
    return true;
}

void ResetClientSocket()
{
    g_ClientSocket = INVALID_SOCKET;
    g_ClientOpen = false;
}

void CloseClientSocket()
{
    if (!g_ClientOpen)
        return;
    graceful_close(g_ClientSocket);
    g_ClientSocket = INVALID_SOCKET;
    g_ClientOpen = false;
}

void CloseAllSockets()
{
    // Takes the head each time; RemoveConnection moves the head on, which ends the loop. The close
    // handler is not called, and the client socket is left to CloseClientSocket.
    while (g_Connections) {
        graceful_close(g_Connections->socket);
        RemoveConnection(g_Connections);
    }
    if (g_Listening) {
        graceful_close(g_ListenSocket);
        g_ListenSocket = INVALID_SOCKET;
        g_Listening = false;
    }
}

// Fills g_HostInfo and then copies it to out, which may be null. On failure neither is changed.
bool ResolveHost(const char* name, HostInfo* out)
{
    if (!name)
        return false;
    hostent* host = nullptr;
    const in_addr_t address = ::inet_addr(name);
    // A dotted address is looked up in reverse; text that inet_addr cannot parse is taken as a
    // host name.
    if (address != INADDR_NONE)
        host = ::gethostbyaddr(&address, 4, AF_INET);
    else
        host = ::gethostbyname(name);
    if (!host) {
        g_SocketErrorText[0] = '\0';
        // The look-up reports through h_errno, so its code is converted and stored as the last
        // error, where the caller can read it as well.
        WSASetLastError(WSAHostError(h_errno));
        SetSocketErrorText(WSAGetLastError());
        return false;
    }
    // The counts are raised from zero in the loops below, so the previous result must be cleared
    // first. Entries past the sixteenth are dropped.
    std::memset(&g_HostInfo, 0, sizeof g_HostInfo);
    copy_text(g_HostInfo.name, sizeof g_HostInfo.name, host->h_name);
    for (int i = 0; host->h_aliases && host->h_aliases[i] && i < 16; ++i, ++g_HostInfo.aliasCount)
        copy_text(g_HostInfo.aliases[i], sizeof g_HostInfo.aliases[i], host->h_aliases[i]);
    for (int i = 0; host->h_addr_list && host->h_addr_list[i] && i < 16; ++i, ++g_HostInfo.addressCount) {
        in_addr a;
        std::memcpy(&a, host->h_addr_list[i], sizeof a);
        copy_text(g_HostInfo.addresses[i], sizeof g_HostInfo.addresses[i], ::inet_ntoa(a));
    }
    g_HostInfo.addressType = static_cast<uint32_t>(host->h_addrtype);
    g_HostInfo.addressLength = static_cast<uint32_t>(host->h_length);
    if (out)
        *out = g_HostInfo;
    return true;
}

SocketConnection* FindConnection(SOCKET s)
{
    for (SocketConnection* c = g_Connections; c; c = c->next)
        if (c->socket == s)
            return c;
    return nullptr;
}

void SocketEvent(HWND hwnd, SOCKET s, LPARAM lparam)
{
    const int event = WSAGETSELECTEVENT(lparam);
    const int error = WSAGETSELECTERROR(lparam);
    SocketConnection* c = FindConnection(s);
    // An event error of 0 matches no table entry, so after a successful event the text stays
    // empty.
    g_SocketErrorText[0] = '\0';
    SetSocketErrorText(error);
    switch (event) {
    case FD_READ:
        if (c) {
            c->readReady = 1;
            if (g_OnRead)
                g_OnRead(hwnd, s);
        }
        break;
    case FD_WRITE:
        if (c) {
            // Must be set before SocketSend, which returns 0 while the flag is clear. With sent
            // 100 and total 300, the call passes the 200 bytes starting at offset 100, and
            // g_OnWrite is not called.
            c->writeReady = 1;
            if (c->data && c->sent < c->total)
                SocketSend(c->data + c->sent, c->total - c->sent, s);
            else if (g_OnWrite)
                g_OnWrite(hwnd, s);
        }
        break;
    case FD_ACCEPT:
        // AcceptConnection may have written its own text; an event error of 0 leaves that text in
        // place.
        if (!AcceptConnection())
            SetSocketErrorText(error);
        else if (g_OnAccept)
            g_OnAccept(hwnd, newest_connection());
        break;
    case FD_CLOSE:
        if (c) {
            // Copied before the record is freed, so g_OnClose can still read the peer's details
            // here. FindConnection no longer finds the socket by then.
            g_LastClosed = *c;
            g_LastClosed.data = nullptr;  // freed with the record below
            g_LastClosed.next = nullptr;
            graceful_close(c->socket);
            RemoveConnection(c);
            if (g_OnClose)
                g_OnClose(hwnd, s);
        }
        break;
    default: break;
    }
}

bool AcceptConnection()
{
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const SOCKET s = ::accept(g_ListenSocket, reinterpret_cast<sockaddr*>(&peer), &length);
    if (s == INVALID_SOCKET) {
        const int error = WSAGetLastError();
        // Would-block only means that no connection is waiting, so it leaves no error text.
        if (error != WSAEWOULDBLOCK)
            SetSocketErrorText(error);
        return false;
    }
    if (WSAAsyncSelect(s, g_SocketWindow, g_SocketMessage, FD_READ | FD_WRITE | FD_CLOSE) == SOCKET_ERROR) {
        SetSocketErrorText(WSAGetLastError());
        // The socket is not in the list yet, so nothing else would close it.
        closesocket(s);
        return false;
    }
    // Zeroed, so writeReady starts at 0 and SocketSend sends nothing until the first FD_WRITE
    // event.
    SocketConnection record{};
    record.socket = s;
    record.peer = peer;
    record.peerLength = static_cast<uint32_t>(length);
    // inet_ntoa returns a shared buffer that ResolveHost overwrites, so the text is copied first.
    // If the look-up fails, the host stays zeroed and the connection is still added.
    copy_text(record.peerText, sizeof record.peerText, ::inet_ntoa(peer.sin_addr));
    ResolveHost(record.peerText, &record.host);
    AddConnection(record);
    return true;
}

// Returns the bytes sent, 0 for an unknown or not yet writable socket, -1 on an error and -2 when
// send reports 0. If 600 of 1000 bytes go out before the socket would block, it returns 600 and
// clears writeReady, so further calls return 0 until the next FD_WRITE.
int32_t SocketSend(const void* data, uint32_t length, SOCKET s)
{
    SocketConnection* c = FindConnection(s);
    if (!c || !c->writeReady)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint32_t sent = 0;
    while (sent < length) {
        // MSG_NOSIGNAL makes a closed peer come back as an error instead of a signal that could
        // end the process.
        const ssize_t n = ::send(s, bytes + sent, length - sent, MSG_NOSIGNAL);
        if (n == SOCKET_ERROR) {
            const int error = WSAGetLastError();
            if (error == WSAEWOULDBLOCK) {
                c->writeReady = 0;
                break;  // the rest is not kept: the caller sends it again
            }
            SetSocketErrorText(error);
            return -1;
        }
        if (n == 0) {
            copy_text(g_SocketErrorText, sizeof g_SocketErrorText, "回線は切断されました");
            return -2;
        }
        sent += static_cast<uint32_t>(n);
    }
    {
        // SocketEvent passes a pointer into c->data, so the buffer can be freed only after the
        // last send has read from it.
        EngineLockGuard lock;
        std::free(c->data);
    }
    c->data = nullptr;
    c->sent = c->total = 0;
    return static_cast<int32_t>(sent);
}

void AddConnection(const SocketConnection& record)
{
    SocketConnection* copy;
    {
        EngineLockGuard lock;
        copy = static_cast<SocketConnection*>(std::malloc(sizeof(SocketConnection)));
    }
    if (!copy)
        return;
    *copy = record;
    // The new record starts with no pending data, whatever the caller's record held, so two
    // records never own the same buffer.
    copy->sent = copy->total = 0;
    copy->data = nullptr;
    copy->next = nullptr;
    // Walks the links rather than the records, so an empty list needs no special case. Appending
    // at the end is what newest_connection relies on.
    SocketConnection** tail = &g_Connections;
    while (*tail)
        tail = &(*tail)->next;
    *tail = copy;
    ++g_ConnectionCount;
}

// Frees the record but does not close its socket, so callers close it first. A pointer that is not
// in the list is ignored.
void RemoveConnection(SocketConnection* record)
{
    for (SocketConnection** at = &g_Connections; *at; at = &(*at)->next)
        if (*at == record) {
            *at = record->next;
            --g_ConnectionCount;
            // Held until the return, so it covers both frees; the unlinking above happens outside
            // the lock.
            EngineLockGuard lock;
            std::free(record->data);
            std::free(record);
            return;
        }
}
