// The sound service: GameSound (DirectSound objects, the decoder library,
// the capability report) and the CoreSound slot table with its playback
// operations. Owns g_SoundSlots and the DirectSound globals; g_SoundLock
// guards the creations and releases.
#include "platform/game_sound.h"

#include "platform/engine_lock.h"
#include "platform/startup.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Runs the DirectSound device and a table of sound slots that play through either an Adec decoder
// or a DirectSound buffer filled from PCM WAVE data. GameSound::Init must finish before a creation
// can claim a slot, and GameSound::Release empties the slots before it lets the library and the
// device go. A creation uses the decoder when its entry point was found and otherwise parses
// RIFF/WAVE itself; the slot number it returns is the handle for the playback calls. Those look
// the slot up, prefer its decoder to its buffer, and do nothing for a slot not in use. Creations
// and CoreSound::Release hold g_SoundLock; the playback calls do not take it.
uint32_t g_SoundSlotCount = 0;
CoreSound* g_SoundSlots = nullptr;
IDirectSound8* g_pDirectSound8 = nullptr;
// The older interface of the same device, got from g_pDirectSound8 by QueryInterface. The decoder
// library and CreateWaveBuffer work through this one.
IDirectSound* g_pDirectSound = nullptr;
IDirectSoundBuffer* g_pPrimaryBuffer = nullptr;
HMODULE g_hDecoderDll = nullptr;
// The entry points stay null while the library is not loaded. The creations test their pointer to
// choose between the decoder and the WAVE path, so GameSound::Release nulls them when it frees the
// library.
ADEC_INITIALIZE Adec_InitializeProc = nullptr;
ADEC_UNINITIALIZE Adec_UninitializeProc = nullptr;
ADEC_CREATEINSTANCEFROMFILEEX Adec_CreateInstanceFromFileExProc = nullptr;
ADEC_CREATEINSTANCEFROMMEMORY Adec_CreateInstanceFromMemoryProc = nullptr;
ADEC_GETLASTERROR Adec_GetLastErrorProc = nullptr;
uint8_t g_DecoderReady = 0;
CRITICAL_SECTION g_SoundLock;

namespace {

// True from a complete start to the release: a start that stopped part-way
// leaves the service silent, and every creation answers -1.
bool g_soundStarted = false;

// Initialises the lock during static initialisation, so it is ready before main runs and does not
// depend on GameSound::Init.
struct SoundLockSetup {
    SoundLockSetup() { InitializeCriticalSection(&g_SoundLock); }
} g_soundLockSetup;

// Holds g_SoundLock for a scope, also when an exception passes.
class SoundLockGuard {
public:
    SoundLockGuard() { EnterCriticalSection(&g_SoundLock); }
    ~SoundLockGuard() { LeaveCriticalSection(&g_SoundLock); }
    // A copy would leave the critical section a second time for a single enter.
    SoundLockGuard(const SoundLockGuard&) = delete;
    SoundLockGuard& operator=(const SoundLockGuard&) = delete;
};

// A size of 0 is raised to 1, so a null result means failure and not an empty request. The
// creations call this with g_SoundLock held, so the lock order is sound lock first, engine lock
// second; code that needs both must keep that order or two threads can block each other.
void* alloc_zeroed(size_t size) {
    EngineLockGuard hold;
    return std::calloc(1, size ? size : 1);
}

void free_block(void* block) {
    EngineLockGuard hold;
    std::free(block);
}

// The slot record of a number, or null for -1, a number out of range or a
// slot that is not in use.
CoreSound* used_slot(SoundSlotNo slot) {
    // The null test makes playback calls before Init or after GameSound::Release do nothing.
    if (g_SoundSlots == nullptr || slot == SOUND_SLOT_NONE || slot >= g_SoundSlotCount) return nullptr;
    CoreSound* s = &g_SoundSlots[slot];
    return s->inUse ? s : nullptr;
}

// Playback works on buffer 0 alone. Null means the slot has no buffer, so callers must test the
// result.
IDirectSoundBuffer* master(CoreSound* s) { return s->bufferCount > 0 ? s->buffers[0] : nullptr; }

void copy_name(CoreSound* s, const char* name) {
    // strncpy writes no terminator when the name fills the space, so the last byte is set by hand;
    // longer names are cut.
    std::strncpy(s->name, name, sizeof s->name - 1);
    s->name[sizeof s->name - 1] = '\0';
}

// What the last create said of its data (CoreSound::DataFault).
std::string g_dataFault;

// Puts the decoder's last error into g_dataFault and both logs. The text is zeroed first, so
// without the entry point it stays empty and g_dataFault gets the fixed wording instead.
void decoder_error_log() {
    char text[ADEC_ERROR_TEXT];
    std::memset(text, 0, sizeof text);
    if (Adec_GetLastErrorProc) Adec_GetLastErrorProc(text);
    text[sizeof text - 1] = '\0';
    g_dataFault = text[0] ? text : "the decoder refused it";
    snd_html_red("Adecインターフェースの確保に失敗しました");
    // Passed through %s so that a percent sign in the decoder's text is printed and not read as a
    // format.
    snd_html_red("%s", text);
    snd_log_txt("Adecインターフェースの確保に失敗しました\n");
    snd_log_txt("%s", text);
    snd_log_txt("\n");
}

void make_duplicates(CoreSound* s) {
    // Starts at 1 because buffer 0 is the original. With the bufferCount of 1 that both creations
    // set, the loop makes no copies.
    for (uint32_t i = 1; i < s->bufferCount && i < SOUND_SLOT_BUFFERS; ++i)
        g_pDirectSound8->DuplicateSoundBuffer(s->buffers[0], &s->buffers[i]);
}

// Reads four bytes, lowest first, at any alignment: 10 00 00 00 (hex) gives 16. The top byte is
// cast before the shift because a promoted int would run into its sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// One capability line per set flag, then the value lines, each given to
// `line` with its indentation kind (0 flag, 1 value).
template <typename Line>
void caps_lines(const DSCAPS& caps, Line line) {
    static const struct {
        DWORD flag;
        const char* text;
    } kFlags[] = {
        {DSCAPS_CERTIFIED, "・Microsoftでテストされ、認定されている"},
        {DSCAPS_EMULDRIVER, "・DirectSound ドライバがインストールされていない"},
        {DSCAPS_PRIMARY16BIT, "・１６ビット サンプリングのプライマリ バッファをサポートする"},
        {DSCAPS_PRIMARY8BIT, "・８ビット サンプリングのプライマリ バッファをサポートする"},
        {DSCAPS_PRIMARYMONO, "・モノラルのプライマリ バッファをサポートする"},
        {DSCAPS_PRIMARYSTEREO, "・ステレオのプライマリ バッファをサポートする"},
        {DSCAPS_SECONDARY16BIT, "・１６ビット サンプリングでハードウェア ミキシングのセカンダリ サウンド バッファをサポートする"},
        {DSCAPS_SECONDARY8BIT, "・８ビット サンプリングでハードウェア ミキシングのセカンダリ バッファをサポートする"},
        {DSCAPS_SECONDARYMONO, "・ハードウェア ミキシングのモノラル セカンダリ バッファをサポートする"},
        {DSCAPS_SECONDARYSTEREO, "・ハードウェア ミキシングのステレオ セカンダリ バッファをサポートする"},
    };
    // One buffer serves all the value lines, so `line` must use the text during the call and not
    // keep the pointer.
    char text[256];
    for (const auto& f : kFlags)
        if (caps.dwFlags & f.flag) line(0, f.text);
    // The type of v follows the argument, and each format must match it: doubles for %.3lf, DWORDs
    // for %u.
    auto value = [&](const char* format, auto v) {
        std::snprintf(text, sizeof text, format, v);
        line(1, text);
    };
    // The rates come in hertz: 44100 prints as 44.100KHz.
    value("最小サンプリング レート [%.3lfKHz]", static_cast<double>(static_cast<float>(caps.dwMinSecondarySampleRate) / 1000.0f));
    value("最大サンプリング レート [%.3lfKHz]", static_cast<double>(static_cast<float>(caps.dwMaxSecondarySampleRate) / 1000.0f));
    value("最大ハードウェアミキシング可能数 [%u] ", caps.dwMaxHwMixingAllBuffers);
    value("最大スタティックバッファ数 [%u] ", caps.dwMaxHwMixingStaticBuffers);
    value("最大ストリーミングバッファ数 [%u] ", caps.dwMaxHwMixingStreamingBuffers);
    value("最大３Ｄバッファ数 [%u] ", caps.dwMaxHw3DAllBuffers);
    value("最大３Ｄスタティックバッファ数 [%u] ", caps.dwMaxHw3DStaticBuffers);
    value("最大３Ｄストリーミングバッファ数 [%u] ", caps.dwMaxHw3DStreamingBuffers);
    // Byte counts are shown in units of 1024: 1536 prints as 1.500KB.
    value("最大スタティックバッファメモリ容量 [%.3lfKB] ", static_cast<double>(static_cast<float>(caps.dwTotalHwMemBytes) / 1024.0f));
    value("空きメモリ容量 [%.3lfKB] ", static_cast<double>(static_cast<float>(caps.dwFreeHwMemBytes) / 1024.0f));
    value("ハードウェアスタティックバッファへのデータ転送速度 [%uKB/s] ", caps.dwUnlockTransferRateHwBuffers);
    value("ソフトウェアミキシングの必要なプロセッサ時間 [%u%%] ", caps.dwPlayCpuOverheadSwBuffers);
}

}  // namespace

// ---------------------------------------------------------------- GameSound

bool GameSound::Init() {
    // Each step needs the one before it, and a failed step returns at once with what was already
    // made left in the globals. GameSound::Release tests each pointer, so it can also clear up
    // after a start that stopped part-way.
    snd_html_heading("GameSoundクラスの初期化");
    snd_html_bold("サウンド用メモリ確保");
    snd_html_break();
    // A count set before Init is kept; only 0 takes the default.
    if (g_SoundSlotCount == 0) g_SoundSlotCount = SOUND_SLOT_DEFAULT_COUNT;
    // Zeroed memory is what marks the slots as free: inUse is 0 and no pointer is set.
    g_SoundSlots = static_cast<CoreSound*>(alloc_zeroed(sizeof(CoreSound) * g_SoundSlotCount));
    if (g_SoundSlots == nullptr) {
        snd_html_red("　　　サウンド用メモリの確保に失敗");
        snd_html_break();
        snd_log_txt("　　　サウンド用メモリの確保に失敗\n");
        return false;
    }

    if (FAILED(CoCreateInstance(CLSID_DirectSound8, nullptr, CLSCTX_ALL, IID_IDirectSound8,
                                reinterpret_cast<void**>(&g_pDirectSound8)))) {
        g_pDirectSound8 = nullptr;
        snd_html_red("　エラー : DirectSound8オブジェクトの生成に失敗");
        snd_html_break();
        return false;
    }
    snd_html_print("　■ DirectSound8オブジェクトを生成");
    snd_html_break();

    if (FAILED(g_pDirectSound8->QueryInterface(IID_IDirectSound, reinterpret_cast<void**>(&g_pDirectSound)))) {
        g_pDirectSound = nullptr;
        snd_html_red("　エラー : DirectSoundオブジェクトの取得に失敗");
        snd_html_break();
        return false;
    }
    snd_html_print("　■ DirectSoundオブジェクトを取得");
    snd_html_break();

    // An object made by CoCreateInstance is not yet bound to a device; null picks the default
    // playback device. Until this succeeds the other device calls fail.
    if (FAILED(g_pDirectSound8->Initialize(nullptr))) {
        snd_html_red("  エラー : DirectSoundオブジェクトの生成に失敗");
        snd_html_break();
        return false;
    }
    snd_html_print("　■ DirectSoundオブジェクトを初期化");
    snd_html_break();

    // Compact and the primary buffer's SetFormat need the priority level, so it is tried first.
    // The normal level is enough to play, and the start goes on with it.
    if (SUCCEEDED(g_pDirectSound8->SetCooperativeLevel(g_hWnd, DSSCL_PRIORITY))) {
        snd_html_print("　■ 協調レベルを 優先レベル に設定");
        snd_html_break();
        if (FAILED(g_pDirectSound8->Compact())) {
            snd_html_red("　エラー : メモリのコンパクションに失敗");
            snd_html_break();
            snd_log_txt("　エラー : sound メモリのコンパクションに失敗\n");
        } else {
            snd_html_print("　■ メモリのコンパクションを実行");
            snd_html_break();
        }
    } else if (SUCCEEDED(g_pDirectSound8->SetCooperativeLevel(g_hWnd, DSSCL_NORMAL))) {
        snd_html_print("　■ 協調レベルを 通常レベル に設定");
        snd_html_break();
    } else {
        snd_html_red("　エラー : 協調レベルの設定に失敗");
        snd_html_break();
        return false;
    }

    DSBUFFERDESC desc;
    // A primary buffer must be described with size 0 and no format, which the zeroing provides;
    // its format is set afterwards with SetFormat.
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    if (FAILED(g_pDirectSound8->CreateSoundBuffer(&desc, &g_pPrimaryBuffer, nullptr))) {
        g_pPrimaryBuffer = nullptr;
        snd_html_print("　エラー : プライマリサウンドバッファの生成に失敗");
        snd_html_break();
        return false;
    }
    snd_html_print("　■ プライマリサウンドバッファを生成");
    snd_html_break();

    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    // The fields depend on each other: a block is 2 channels x 16 bits / 8 = 4 bytes, and 44100
    // blocks a second x 4 = 176400 bytes.
    format.nAvgBytesPerSec = 176400;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    format.cbSize = 0;
    g_pPrimaryBuffer->SetFormat(&format);

    LogCaps();
    // LoadDecoder looks for the library in the current directory, so this must come first. The
    // change holds for the whole process, and later relative paths count from this folder.
    if (g_ModuleFolder[0] != '\0') SetCurrentDirectoryA(g_ModuleFolder);
    // The result is not needed: with no library the entry points stay null and the creations read
    // WAVE data themselves.
    LoadDecoder();
    snd_log_txt("sound init end\n");
    // Set last, so a start that returned early keeps FindFree from being called by the creations.
    g_soundStarted = true;
    return true;
}

// Loads the library once and looks up its entry points; a later call finds the handle set and
// returns true. g_pDirectSound must exist by now, because its address is handed to the library.
bool GameSound::LoadDecoder() {
    snd_log_txt("sound init aya %x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(g_hDecoderDll)));
    if (g_hDecoderDll != nullptr) return true;
    g_hDecoderDll = LoadLibraryA(".\\Adec.dll");
    if (g_hDecoderDll == nullptr) return false;
    Adec_InitializeProc = reinterpret_cast<ADEC_INITIALIZE>(GetProcAddress(g_hDecoderDll, "Adec_Initialize"));
    Adec_UninitializeProc = reinterpret_cast<ADEC_UNINITIALIZE>(GetProcAddress(g_hDecoderDll, "Adec_Uninitialize"));
    Adec_CreateInstanceFromFileExProc = reinterpret_cast<ADEC_CREATEINSTANCEFROMFILEEX>(
        GetProcAddress(g_hDecoderDll, "Adec_CreateInstanceFromFileEx"));
    Adec_CreateInstanceFromMemoryProc = reinterpret_cast<ADEC_CREATEINSTANCEFROMMEMORY>(
        GetProcAddress(g_hDecoderDll, "Adec_CreateInstanceFromMemory"));
    Adec_GetLastErrorProc = reinterpret_cast<ADEC_GETLASTERROR>(GetProcAddress(g_hDecoderDll, "Adec_GetLastError"));
    if (!Adec_InitializeProc || !Adec_UninitializeProc || !Adec_CreateInstanceFromFileExProc ||
        !Adec_CreateInstanceFromMemoryProc || !Adec_GetLastErrorProc)
        return false;
    // Only the low byte of the answer counts: 0x101 is stored as 1, 0x100 as 0.
    g_DecoderReady = static_cast<uint8_t>(Adec_InitializeProc(0, &g_pDirectSound, 0, 0) & 0xff);
    snd_log_txt("sound init aya %x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(g_hDecoderDll)));
    return g_DecoderReady != 0;
}

// Takes everything down in the reverse order of its making: slots, decoder library, primary
// buffer, device. Pointers are nulled as they go, so a second call finds nothing to release.
void GameSound::Release() {
    snd_html_heading("GameSoundクラスの解放");
    g_soundStarted = false;
    if (g_SoundSlots != nullptr) {
        for (uint32_t i = 0; i < g_SoundSlotCount; ++i) {
            // Forces the count to 1 so that the one Destroy call really frees the slot, however
            // many references it had. Free slots answer false and are not logged.
            g_SoundSlots[i].refCount = 1;
            if (CoreSound::Destroy(i)) {
                snd_html_print("Sound Destroy [ No.%u ]", i);
                snd_html_break();
            }
        }
        free_block(g_SoundSlots);
        g_SoundSlots = nullptr;
    }
    // Must follow the slot loop: the decoders' Stop and Release run code inside this library,
    // which is gone after FreeLibrary.
    if (g_hDecoderDll != nullptr) {
        if (Adec_UninitializeProc) Adec_UninitializeProc();
        FreeLibrary(g_hDecoderDll);
        g_hDecoderDll = nullptr;
        Adec_InitializeProc = nullptr;
        Adec_UninitializeProc = nullptr;
        Adec_CreateInstanceFromFileExProc = nullptr;
        Adec_CreateInstanceFromMemoryProc = nullptr;
        Adec_GetLastErrorProc = nullptr;
        g_DecoderReady = 0;
    }
    if (g_pPrimaryBuffer) g_pPrimaryBuffer->Release();
    g_pPrimaryBuffer = nullptr;
    if (g_pDirectSound) g_pDirectSound->Release();
    g_pDirectSound = nullptr;
    if (g_pDirectSound8) g_pDirectSound8->Release();
    g_pDirectSound8 = nullptr;
}

void GameSound::LogCaps() {
    if (g_pDirectSound8 == nullptr) return;
    DSCAPS caps;
    std::memset(&caps, 0, sizeof caps);
    // GetCaps refuses a structure whose dwSize is not filled in.
    caps.dwSize = sizeof caps;
    if (FAILED(g_pDirectSound8->GetCaps(&caps))) return;
    snd_html_print("　■ DirectSoundデバイスの性能をチェック");
    snd_html_break();
    caps_lines(caps, [](int kind, const char* text) {
        snd_html_print("%s%s", kind == 0 ? "　　" : "　　　", text);
        snd_html_break();
    });
}

// Gives the same lines as LogCaps, without indentation, to an open stream. It can be called when
// the start failed: with no device it writes a line saying so. The number on the first line is
// g_DecoderReady.
void GameSound::WriteCapsReport(FILE* stream) {
    if (stream == nullptr) return;
    std::fprintf(stream, "■ DirectSoundデバイスの性能をチェック %d", g_DecoderReady);
    std::fprintf(stream, "\n");
    if (g_pDirectSound8 == nullptr) {
        std::fprintf(stream, "初期化に失敗しています");
        std::fprintf(stream, "\n");
        return;
    }
    DSCAPS caps;
    std::memset(&caps, 0, sizeof caps);
    caps.dwSize = sizeof caps;
    if (FAILED(g_pDirectSound8->GetCaps(&caps))) {
        std::fprintf(stream, "取得に失敗しました");
        std::fprintf(stream, "\n");
        return;
    }
    caps_lines(caps, [stream](int, const char* text) {
        std::fprintf(stream, "%s", text);
        std::fprintf(stream, "\n");
    });
}

// ---------------------------------------------------------------- CoreSound

SoundSlotNo CoreSound::FindFree() {
    // Claims the lowest free slot: with 0 and 1 in use it returns 2. The caller must hold
    // g_SoundLock, or two threads could claim the same slot. Only a few fields are set here; the
    // rest are already zero from the allocation or from Destroy.
    if (g_SoundSlots == nullptr) return SOUND_SLOT_NONE;
    for (uint32_t i = 0; i < g_SoundSlotCount; ++i) {
        CoreSound* s = &g_SoundSlots[i];
        if (s->inUse) continue;
        s->inUse = 1;
        s->refCount = 1;
        s->isLoop = 0;
        s->isPaused = 0;
        return i;
    }
    return SOUND_SLOT_NONE;
}

// Claims a slot, fills it by decoder or WAVE buffer, and either returns its number or hands it
// back through Destroy, so a failure leaves no slot in use. g_dataFault is cleared at the start
// and describes this call only.
SoundSlotNo CoreSound::CreateFromFile(const char* path) {
    SoundLockGuard hold;
    SoundSlotNo result = SOUND_SLOT_NONE;
    snd_html_blue("CoreSound::CreateFromFile");
    g_dataFault.clear();
    snd_html_print(" : %s : ", path ? path : "");
    // A null path or a service that is not started takes the same branch, and the same log
    // message, as a full table.
    const SoundSlotNo slot = (path && g_soundStarted) ? FindFree() : SOUND_SLOT_NONE;
    if (slot == SOUND_SLOT_NONE) {
        snd_html_red("空きサウンドが見つかりませんでした");
        snd_log_txt("空きサウンドが見つかりませんでした\n");
    } else {
        snd_html_print("[ No.%u ] : ", slot);
        CoreSound* s = &g_SoundSlots[slot];
        s->bufferCount = 1;
        s->sourceFile = OpenFileObject(path);
        bool ok = false;
        if (s->sourceFile == nullptr) {
            g_dataFault = "the file cannot be read";
            snd_log_txt("ファイル読み込みに失敗しました\n");
            snd_html_red("ファイル読み込みに失敗しました");
        } else if (Adec_CreateInstanceFromFileExProc) {
            s->decoder = Adec_CreateInstanceFromFileExProc(s->sourceFile->path, s->sourceFile->base,
                                                           s->sourceFile->size, 1);
            if (s->decoder == nullptr)
                decoder_error_log();
            else
                ok = true;
        } else {
            snd_log_txt("chk snd %d %x\n", 1, 0);
            const uint32_t size = s->sourceFile->size;
            void* block = alloc_zeroed(size);
            // g_dataFault stays empty here, since running out of memory says nothing about the
            // data.
            if (block == nullptr) {
                snd_log_txt("sound メモリ確保に失敗しました [%dKB]\n", static_cast<int>(size >> 10));
                snd_html_red("メモリ確保に失敗しました [%dKB]", static_cast<int>(size >> 10));
            } else {
                snd_log_txt("snd file read\n");
                const uint32_t got = ReadFileObject(s->sourceFile, size, block);
                snd_log_txt("snd file read end\n");
                // A short read leaves the image cut: refuse it rather than play zeros.
                const bool created = got == size && CreateWaveBuffer(s->buffers, block, size);
                if (!created)
                    g_dataFault = got == size ? "not a RIFF/WAVE sound" : "the file cannot be read";
                snd_log_txt("snd file create %d\n", created ? 1 : 0);
                // The block can go whatever the outcome, because CreateWaveBuffer has copied the
                // samples into the DirectSound buffer.
                free_block(block);
                if (created) {
                    make_duplicates(s);
                    ok = true;
                }
            }
        }
        if (ok) {
            snd_log_txt("snd file ok\n");
            snd_html_green("Success!");
            CloseFileObject(s->sourceFile);
            // Nulled so that a later Destroy does not close the file object again. On failure it
            // stays set, and Destroy closes it.
            s->sourceFile = nullptr;
            copy_name(s, path);
            result = slot;
        } else {
            // With a count of 1, Destroy frees the slot at once along with whatever was made so
            // far: decoder, buffer or file object.
            s->refCount = 1;
            Destroy(slot);
        }
    }
    snd_html_break();
    snd_log_txt("snd file end %d\n", static_cast<int>(result));
    return result;
}

// Works like CreateFromFile on an image the caller owns. On the WAVE path the samples are copied,
// so the slot does not refer to the image afterwards.
SoundSlotNo CoreSound::CreateFromMemory(const void* data, uint32_t size) {
    SoundLockGuard hold;
    SoundSlotNo result = SOUND_SLOT_NONE;
    snd_html_blue("CoreSound::CreateFromMemory");
    g_dataFault.clear();
    snd_html_print(" : ");
    const SoundSlotNo slot = (data && g_soundStarted) ? FindFree() : SOUND_SLOT_NONE;
    if (slot == SOUND_SLOT_NONE) {
        snd_html_red("空きサウンドが見つかりませんでした");
        snd_log_txt("空きサウンドが見つかりませんでした\n");
    } else {
        snd_html_print("[ No.%u ] : ", slot);
        CoreSound* s = &g_SoundSlots[slot];
        s->bufferCount = 1;
        bool ok = false;
        if (Adec_CreateInstanceFromMemoryProc) {
            s->decoder = Adec_CreateInstanceFromMemoryProc(data, size, 1);
            if (s->decoder == nullptr)
                decoder_error_log();
            else
                ok = true;
        } else if (CreateWaveBuffer(s->buffers, data, size)) {
            make_duplicates(s);
            ok = true;
        } else {
            g_dataFault = "not a RIFF/WAVE sound";
        }
        if (ok) {
            snd_html_green("Success!");
            copy_name(s, "CreateFromMemory");
            result = slot;
        } else {
            s->refCount = 1;
            Destroy(slot);
        }
    }
    snd_html_break();
    return result;
}

const std::string& CoreSound::DataFault() { return g_dataFault; }

// Makes buffers[0] from a WAVE image and copies the samples in. False can leave buffers[0] set,
// when Lock fails; the slot still owns it and the creation's Destroy releases it.
bool CoreSound::CreateWaveBuffer(IDirectSoundBuffer** buffers, const void* image, uint32_t size) {
    if (g_pDirectSound == nullptr) return false;
    const uint8_t* samples = nullptr;
    WAVEFORMATEX format;
    const uint32_t bytes = ParseWave(image, size, &samples, &format);
    // Also refuses a sound whose data chunk is empty, since a buffer of 0 bytes cannot be made.
    if (bytes == 0) return false;
    DSBUFFERDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    // SetVolume and SetPan work only on a buffer made with the matching control flags.
    desc.dwFlags = DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_LOCSOFTWARE;
    desc.dwBufferBytes = bytes;
    desc.lpwfxFormat = &format;
    desc.guid3DAlgorithm = GUID_NULL;
    if (FAILED(g_pDirectSound->CreateSoundBuffer(&desc, &buffers[0], nullptr))) {
        buffers[0] = nullptr;
        return false;
    }
    void* part1 = nullptr;
    DWORD bytes1 = 0;
    void* part2 = nullptr;
    DWORD bytes2 = 0;
    if (FAILED(buffers[0]->Lock(0, bytes, &part1, &bytes1, &part2, &bytes2, DSBLOCK_ENTIREBUFFER))) return false;
    // A lock of the entire buffer from offset 0 does not wrap, so the first part holds it all and
    // the second is unused. The smaller size keeps the copy inside both the buffer and the
    // samples.
    std::memcpy(part1, samples, bytes1 < bytes ? bytes1 : bytes);
    buffers[0]->Unlock(part1, bytes1, part2, bytes2);
    buffers[0]->SetCurrentPosition(0);
    // DirectSound counts volume as attenuation, so 0 is full volume; pan 0 is the centre.
    buffers[0]->SetVolume(0);
    buffers[0]->SetPan(0);
    return true;
}

// Walks the chunks after the 12-byte RIFF header and returns the byte count of the first data
// chunk, or 0 if refused. With a 16-byte format chunk at 12, the next chunk starts at 12 + 8 + 16
// = 36, and if that is the data chunk its samples start at 44. *samples points into the image,
// which must outlive its use. The size field in the RIFF header is not consulted; `size` sets the
// limit.
uint32_t CoreSound::ParseWave(const void* image, uint32_t size, const uint8_t** samples, WAVEFORMATEX* format) {
    const auto* d = static_cast<const uint8_t*>(image);
    if (d == nullptr || size < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) return 0;
    bool haveFormat = false;
    uint32_t at = 12;
    // `at` never passes `size`, so the unsigned subtraction cannot wrap, and at least 8 bytes are
    // there for the tag and length read below.
    while (size - at >= 8) {
        const uint32_t len = le32(d + at + 4);
        const uint32_t body = at + 8;
        const uint32_t avail = size - body;
        if (std::memcmp(d + at, "fmt ", 4) == 0) {
            // The format record holds 18 bytes; a longer chunk is cut, a
            // shorter one leaves the rest zero.
            if (len > avail) return 0;
            std::memset(format, 0, sizeof *format);
            std::memcpy(format, d + body, len < sizeof *format ? len : sizeof *format);
            if (format->wFormatTag != WAVE_FORMAT_PCM) return 0;
            haveFormat = true;
        } else if (std::memcmp(d + at, "data", 4) == 0) {
            // Samples ahead of any format cannot be played.
            if (!haveFormat || len > avail) return 0;
            *samples = d + body;
            return len;
        }
        // Chunks are padded to an even length: len 5 moves on by 6. The sum is 64-bit because a
        // length near 4 GB would wrap in 32 bits and send the walk backwards.
        const uint64_t next = static_cast<uint64_t>(body) + len + (len & 1);
        if (next > size) return 0;
        at = static_cast<uint32_t>(next);
    }
    return 0;
}

// Gives up one reference under the lock. The log line appears for any slot in use, also when other
// references keep it alive.
void CoreSound::Release(SoundSlotNo slot) {
    SoundLockGuard hold;
    if (Destroy(slot)) {
        snd_html_red("CoreSound::Release");
        snd_html_print(" : [ No.%u ]", slot);
        snd_html_break();
    }
}

// Drops one reference and frees the slot when none is left: a count of 2 needs two calls. True
// means the slot was in use, not that it was freed. It takes no lock itself; the creations and
// CoreSound::Release call it with g_SoundLock held.
bool CoreSound::Destroy(SoundSlotNo slot) {
    CoreSound* s = used_slot(slot);
    if (s == nullptr) return false;
    if (s->refCount > 0) --s->refCount;
    if (s->refCount > 0) return true;
    if (s->decoder) {
        s->decoder->Stop();
        s->decoder->Release();
    }
    for (IDirectSoundBuffer*& b : s->buffers) {
        if (b) b->Release();
        b = nullptr;
    }
    if (s->sourceFile) CloseFileObject(s->sourceFile);
    // Clears inUse, which returns the slot to FindFree, and leaves the zeroed record that the next
    // creation relies on.
    std::memset(s, 0, sizeof *s);
    return true;
}

// On the buffer path a paused sound counts as not playing, because Pause stops the buffer.
bool CoreSound::IsPlay(SoundSlotNo slot) {
    CoreSound* s = used_slot(slot);
    if (s == nullptr) return false;
    if (s->decoder) return s->decoder->IsPlaying() != 0;
    IDirectSoundBuffer* b = master(s);
    if (b == nullptr) return false;
    // Starts at 0 so that a failed GetStatus reads as not playing.
    DWORD status = 0;
    b->GetStatus(&status);
    return (status & DSBSTATUS_PLAYING) != 0;
}

void CoreSound::Play(SoundSlotNo slot) {
    CoreSound* s = used_slot(slot);
    if (s == nullptr) return;
    if (s->decoder) {
        s->decoder->Play(0, 0);
        return;
    }
    IDirectSoundBuffer* b = master(s);
    if (b == nullptr) return;
    s->pausePosition = 0;
    s->isLoop = 0;
    s->isPaused = 0;
    // Play starts from the buffer's current position and does not rewind: after Stop that is the
    // beginning, after Pause the place where it halted.
    b->Play(0, 0, 0);
}

// loopPosition reaches only the decoder. A plain buffer repeats from its start, whatever position
// is given.
void CoreSound::LoopPlay(SoundSlotNo slot, int32_t loopPosition) {
    CoreSound* s = used_slot(slot);
    if (s == nullptr) return;
    if (s->decoder) {
        s->decoder->PlayLoop(-1, loopPosition);
        return;
    }
    IDirectSoundBuffer* b = master(s);
    if (b == nullptr) return;
    s->pausePosition = 0;
    // Remembered so that Pause can resume with looping.
    s->isLoop = 1;
    s->isPaused = 0;
    b->Play(0, 0, DSBPLAY_LOOPING);
}

void CoreSound::Stop(SoundSlotNo slot) {
    CoreSound* s = used_slot(slot);
    if (s == nullptr) return;
    if (s->decoder) {
        s->decoder->Stop();
        return;
    }
    IDirectSoundBuffer* b = master(s);
    if (b == nullptr) return;
    b->Stop();
    // Stopping a DirectSound buffer leaves its position where it was; without this the next Play
    // would go on from there.
    b->SetCurrentPosition(0);
    s->pausePosition = 0;
    s->isPaused = 0;
}

// A toggle on the buffer path: the first call saves the position and stops, the next restores it
// and plays on. Halted at byte 8820, a sound resumes at 8820, looping if LoopPlay started it. The
// decoder gets a plain Pause call, and isPaused is not touched.
void CoreSound::Pause(SoundSlotNo slot) {
    CoreSound* s = used_slot(slot);
    if (s == nullptr) return;
    if (s->decoder) {
        s->decoder->Pause();
        return;
    }
    IDirectSoundBuffer* b = master(s);
    if (b == nullptr) return;
    if (s->isPaused) {
        s->isPaused = 0;
        b->SetCurrentPosition(s->pausePosition);
        b->Play(0, 0, s->isLoop ? DSBPLAY_LOOPING : 0);
    } else {
        s->isPaused = 1;
        DWORD play = 0;
        b->GetCurrentPosition(&play, nullptr);
        s->pausePosition = play;
        b->Stop();
    }
}

// Turns a volume of 0 to 100 into DirectSound's hundredths of a decibel. 100 to the power log10(x)
// equals x squared, so the result is minus the square of the distance from 100: volume 50 gives
// about -2500 (-25 dB), and 0 gives about -10000, DirectSound's silence.
LONG CoreSound::VolumeToAttenuation(float volume) {
    if (volume > 100.0f) return 0;
    if (volume < 0.0f) return -10000;
    const float x = 100.0f - volume;
    // At volume 100, x is 0 and the logarithm is minus infinity; the power then gives 0, which is
    // full volume, so this case needs no branch.
    const float e = std::log10(x);
    const float p = std::pow(100.0f, e);
    return -static_cast<LONG>(p);
}

// The decoder takes the volume as given, while a DirectSound buffer needs it converted to
// attenuation first.
void CoreSound::SetVolume(SoundSlotNo slot, float volume) {
    CoreSound* s = used_slot(slot);
    if (s == nullptr) return;
    if (s->decoder) {
        s->decoder->SetVolume(volume);
        return;
    }
    IDirectSoundBuffer* b = master(s);
    if (b) b->SetVolume(VolumeToAttenuation(volume));
}
