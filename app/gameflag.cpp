// Save slot buffers, slot file names, the shown-picture list and the
// free-on-scene-end queue.
#include "app/gameflag.h"

#include "app/file_io.h"
#include "app/mem_tag.h"
#include "app/page_block.h"

#include <cstdio>
#include <cstring>

gameflag_file_t gameflag_file;
uint8_t* gameflag;
uint8_t* gameflag_w;
uint32_t gameflag_size;

char* fileok;
int fileok_count;

namespace {
bool fileok_dirty;  // the list's changed mark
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

void fileok_load()
{
    // A list that exists but cannot be read is never written over.
    if (!file_exist(FILEOK_FILE_NAME) || file_load(FILEOK_FILE_NAME, fileok, FILEOK_SIZE))
        file_save(FILEOK_FILE_NAME, fileok, FILEOK_SIZE);
    fileok_count = 0;
    fileok_dirty = false;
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

void fileok_flush()
{
    if (!fileok || !fileok_dirty)
        return;
    // A failed save keeps the mark: the next flush tries again.
    if (file_save(FILEOK_FILE_NAME, fileok, FILEOK_SIZE))
        fileok_dirty = false;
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
