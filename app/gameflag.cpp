// Save slot buffers, slot file names, the shown-picture list and the
// free-on-scene-end queue.
#include "app/gameflag.h"

#include "app/file_io.h"
#include "app/mem_tag.h"
#include "app/page_block.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

gameflag_file_t gameflag_file;
uint8_t* gameflag;
uint8_t* gameflag_w;
uint32_t gameflag_size;

char* fileok;
int fileok_count;

namespace {
bool fileok_dirty;   // the list's changed mark
bool fileok_frozen;  // the file on disk could not be read or set aside: never written
// fileok_flush_due: since when the labels not saved have waited (unset: not
// yet seen waiting).
bool fileok_waiting;
uint32_t fileok_since;
bool fileok_retry;  // the last save failed: the next waits FILEOK_RETRY_MS
}  // namespace

entryfree_t* entryfree;
int entryfree_count;

void gameflag_clear()
{
    gameflag = nullptr;
    gameflag_w = nullptr;
    gameflag_size = 0;
    std::memset(&gameflag_file, 0, sizeof gameflag_file);
}

void gameflag_init()
{
    std::memset(&gameflag_file, 0, sizeof gameflag_file);
    std::snprintf(gameflag_file.prefix, sizeof gameflag_file.prefix, "TAV_");
    std::snprintf(gameflag_file.ext, sizeof gameflag_file.ext, "SAV");
    gameflag_size = GAMEFLAG_SIZE;
    // Zeroed by the allocator: the 19 MB blocks are not touched until used.
    gameflag = static_cast<uint8_t*>(mem_tag_alloc_zero(gameflag_size + 16, "gameflag"));
    gameflag_w = static_cast<uint8_t*>(mem_tag_alloc_zero(gameflag_size + 16, "gameflag_w"));
    // Their data lies scattered over them: in huge pages most of both would
    // be resident.
    page_block_small_pages(gameflag, gameflag_size + 16);
    page_block_small_pages(gameflag_w, gameflag_size + 16);
    gameflag_file.enabled = 1;
    gameflag_file.owned = 1;
}

void gameflag_set_buf(void* block)
{
    if (gameflag_file.owned && gameflag)
        mem_tag_free(gameflag);
    gameflag_file.owned = 0;
    gameflag = static_cast<uint8_t*>(block);
    // Zeroed by giving the pages back: the records stay mostly unmapped.
    if (gameflag_w)
        page_block_zero(gameflag_w, gameflag_size);
    if (gameflag)
        page_block_zero(gameflag, gameflag_size);
}

const char* save_file_name(int slot)
{
    std::snprintf(gameflag_file.path, sizeof gameflag_file.path, "%s%s%03d.%s", gameflag_file.folder,
                  gameflag_file.prefix, slot, gameflag_file.ext);
    return gameflag_file.path;
}

void gameflag_load()
{
    if (!gameflag_file.enabled || !gameflag)
        return;
    save_file_name(save_slot_no);
    file_load(gameflag_file.path, gameflag, gameflag_size);
}

void fileok_init()
{
    if (!fileok)
        fileok = static_cast<char*>(mem_tag_alloc(FILEOK_SIZE, "fileok"));
    std::memset(fileok, 0, FILEOK_SIZE);
    fileok_count = 0;
    fileok_load();
}

bool fileok_check(const uint8_t* data, size_t size, std::string& why)
{
    if (size != FILEOK_SIZE) {
        why = file_size_text(size, FILEOK_SIZE);
        return false;
    }
    // Names of printable bytes, each ended inside its entry; after the first
    // empty entry nothing but zeros, as the game writes the list.
    bool ended = false;
    for (int i = 0; i < FILEOK_MAX; ++i) {
        const uint8_t* name = data + size_t(i) * FILEOK_NAME;
        if (ended || name[0] == 0) {
            ended = true;
            for (int k = 0; k < FILEOK_NAME; ++k)
                if (name[k]) {
                    why = std::to_string(i) + "番の名前が空のはずの後にあります";
                    return false;
                }
            continue;
        }
        const void* end = std::memchr(name, 0, FILEOK_NAME);
        if (!end) {
            why = std::to_string(i) + "番の名前が終わっていません";
            return false;
        }
        for (const uint8_t* c = name; c < end; ++c)
            if (*c < 0x20 || *c == 0x7f) {
                why = std::to_string(i) + "番の名前に制御文字があります";
                return false;
            }
    }
    return true;
}

void fileok_load()
{
    fileok_frozen = false;
    bool fresh = !file_exist(FILEOK_FILE_NAME);
    if (!fresh) {
        // One byte more than the list, so a longer file shows as one.
        std::vector<uint8_t> bytes(FILEOK_SIZE + 1);
        uint32_t got = 0;
        std::string why;
        if (!file_load(FILEOK_FILE_NAME, bytes.data(), uint32_t(bytes.size()), &got)) {
            // A list that exists but cannot be read is never written over.
            fileok_frozen = true;
        } else if (!fileok_check(bytes.data(), got, why)) {
            // A damaged list is kept aside for the player and the game starts
            // on an empty one; one that cannot be set aside is never written.
            std::string kept;
            fresh = file_set_aside(FILEOK_FILE_NAME, kept) != 0;
            fileok_frozen = !fresh;
            const std::string text = std::string("ギャラリーの記録 ") + FILEOK_FILE_NAME + " が壊れていたため（" + why +
                                     "）、" +
                                     (fresh ? "記録を空にしました。\n壊れたファイルは " + kept + " として残してあります。"
                                            : std::string("この回は記録を保存しません。"));
            file_io.message_box(text.c_str(), "INFO");
        } else {
            std::memcpy(fileok, bytes.data(), FILEOK_SIZE);
        }
    }
    if (fresh)
        file_save(FILEOK_FILE_NAME, fileok, FILEOK_SIZE);
    fileok_count = 0;
    fileok_dirty = false;
    fileok_waiting = false;
    fileok_retry = false;
    while (fileok_count < FILEOK_MAX && fileok[fileok_count * FILEOK_NAME])
        ++fileok_count;
}

int fileok_find(const char* label)
{
    if (!fileok || !label || std::strlen(label) >= FILEOK_NAME)
        return 0;
    for (int i = 0; i < fileok_count; ++i)
        if (std::strncmp(fileok + i * FILEOK_NAME, label, FILEOK_NAME) == 0)
            return 1;
    return 0;
}

void fileok_add(const char* label)
{
    if (!fileok || !label || !label[0] || std::strlen(label) >= FILEOK_NAME || fileok_find(label) ||
        fileok_count >= FILEOK_MAX)
        return;
    std::memset(fileok + fileok_count * FILEOK_NAME, 0, FILEOK_NAME);
    std::memcpy(fileok + fileok_count * FILEOK_NAME, label, std::strlen(label));
    ++fileok_count;
    fileok_dirty = true;
}

namespace {
// A failed save puts the mark back: the next flush tries again.
void fileok_saved(int, bool saved)
{
    if (!saved) {
        fileok_dirty = true;
        fileok_retry = true;
    }
}
}  // namespace

void fileok_flush()
{
    if (!fileok || !fileok_dirty || fileok_frozen)
        return;
    // Written behind the frames: the frame that saves the list does not wait
    // for the disk (a failure marks it again, fileok_saved).
    fileok_dirty = false;
    fileok_waiting = false;
    file_save_behind(FILEOK_FILE_NAME, fileok, FILEOK_SIZE, false, fileok_saved, 0, true);
}

void fileok_flush_due(uint32_t now_ms)
{
    if (!fileok_dirty || fileok_frozen) {
        fileok_waiting = false;
        return;
    }
    if (!fileok_waiting) {
        fileok_waiting = true;
        // After a failed save the labels wait FILEOK_RETRY_MS, not the delay.
        fileok_since = fileok_retry ? now_ms + FILEOK_RETRY_MS - FILEOK_FLUSH_DELAY_MS : now_ms;
        fileok_retry = false;
    }
    // Signed: a start in the future (a retry's) is a wait, not a wrap.
    if (int32_t(now_ms - fileok_since) < int32_t(FILEOK_FLUSH_DELAY_MS))
        return;
    fileok_flush();
}

bool fileok_changed() { return fileok_dirty; }

void entryfree_init()
{
    if (!entryfree)
        entryfree = static_cast<entryfree_t*>(mem_tag_alloc(sizeof(entryfree_t) * ENTRYFREE_MAX, "entryfree"));
    std::memset(entryfree, 0, sizeof(entryfree_t) * ENTRYFREE_MAX);
    entryfree_count = 0;
}

void entryfree_add(void (*fn)())
{
    if (!entryfree || entryfree_count >= ENTRYFREE_MAX)
        return;
    entryfree[entryfree_count++] = entryfree_t{fn, {0, 0}};
}

void entryfree_run()
{
    for (int i = 0; entryfree && i < entryfree_count; ++i)
        if (entryfree[i].fn)
            entryfree[i].fn();
    entryfree_count = 0;
}

void entry_tbl_reset() {}
