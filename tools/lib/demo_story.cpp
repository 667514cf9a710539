// The demo story's scripts, pictures, sounds and voices.
#include "tools/lib/demo_story.h"
#include "tools/lib/demo_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "flow/content.h"
#include "flow/evt_content.h"
#include "flow/mes_dat.h"
#include "flow/mes_parse.h"
#include "tools/lib/demodata.h"
#include "tools/lib/mes_writer.h"
#include "tools/lib/mescheck.h"
#include "tools/lib/pic_manifest.h"
#include "tools/lib/font_sheet.h"
#include "cp932.h"
#include "tools/lib/sound_writer.h"
#include "tools/lib/texfile_writer.h"

namespace {

// Turns the story text into the archive entries the game loads: two packed scripts, then the
// pictures, chimes and a voice that go with them. Each script file passes in turn through label
// collection, the font check, the script check and the parser, and the first failing stage ends
// the build with its faults in the error text. The set of event labels grows over both files and
// is compared with the game's event table only after the second. The small painters and the chime
// maker feed the later picture and sound steps and keep no state.
void set_px(image_rgba& im, int x, int y, uint32_t argb)
{
    if (x < 0 || y < 0 || x >= int(im.w) || y >= int(im.h))
        return;
    // Colours come in as 0xAARRGGBB and are stored as R, G, B, A bytes: 0x60f0e0a0 becomes f0 e0
    // a0 60.
    uint8_t* p = &im.rgba[(size_t(y) * im.w + x) * 4];
    p[0] = uint8_t(argb >> 16);
    p[1] = uint8_t(argb >> 8);
    p[2] = uint8_t(argb);
    p[3] = uint8_t(argb >> 24);
}

image_rgba plain(uint32_t w, uint32_t h, uint32_t argb)
{
    image_rgba im;
    im.w = w;
    im.h = h;
    im.rgba.resize(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            set_px(im, int(x), int(y), argb);
    return im;
}

// A standing figure: the character (by the number that ends the label) in
// the middle of a clear picture.
image_rgba stand_picture(const char* label)
{
    demo_canvas c(1280, 720);
    // The last C of the label starts the number: CID_CHR_STAND_C07 leaves "07", which atoi reads
    // as 7. A label without a C paints number 0.
    const char* number = std::strrchr(label, 'C');
    pic_chr_paint(c, 460, 120, 360, 600, number ? std::atoi(number + 1) : 0, true);
    return c.rgba();
}

// The cursor of the visual choice: a light bar.
image_rgba vsel_cursor()
{
    image_rgba im = plain(430, 40, 0x60f0e0a0);
    // The top and bottom rows, 0 and 39, are redrawn opaque to edge the translucent bar.
    for (int x = 0; x < 430; ++x) {
        set_px(im, x, 0, 0xfff0e0a0);
        set_px(im, x, 39, 0xfff0e0a0);
    }
    return im;
}


// A sound effect of the story: a short chime, its pitch by number.
bytes_t chime(int n)
{
    const uint32_t rate = 22050;
    // Each step of n raises the pitch by two semitones, so 0 gives 523.25 Hz and 6 gives 1046.5
    // Hz.
    pcm_t pcm = pcm_tone(rate, 1, 523.25 * std::pow(2.0, n / 6.0), rate / 4, 8000);
    const uint32_t frames = pcm.frames();
    // A straight fade from full level down to 1/frames, so the clip does not end in a click. One
    // index per frame is enough because the tone is mono.
    for (uint32_t i = 0; i < frames; ++i)
        pcm.samples[i] = int16_t(pcm.samples[i] * double(frames - i) / frames);
    return wave_write(pcm);
}

// The faults of the story's lines that the fonts would draw as gaps: a
// character no font page holds, or a half-width character (the bitmap
// fonts draw two bytes at a time). Voice labels and "NAME" are not drawn.
std::vector<std::string> glyph_faults(const std::string& text, const std::string& path)
{
    std::vector<std::string> faults;
    int line_no = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        // Counted before any line is skipped, so that the number in a fault matches the line in
        // the text.
        ++line_no;
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // With CRLF files the carriage return would otherwise be reported as a half-width
        // character, and a blank line would not count as empty.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '*' || line[0] == '#')
            continue;
        // Bracketed tags are cut out, as in "A[x]B" to "AB". A bracket that is never closed takes
        // the rest of the line with it.
        for (size_t cut; (cut = line.find('[')) != std::string::npos;)
            line.erase(cut, line.find(']', cut) == std::string::npos ? std::string::npos : line.find(']', cut) - cut + 1);
        for (size_t cut; (cut = line.find("NAME")) != std::string::npos;)
            line.erase(cut, 4);
        const std::string sjis = utf8_to_cp932(line);
        for (size_t i = 0; i < sjis.size();) {
            const uint8_t b = uint8_t(sjis[i]);
            // The first-byte ranges of a two-byte CP932 character. ASCII and half-width katakana
            // (a1 to df) fall outside them and go to the single-byte branch, as does a lead byte
            // with nothing after it.
            const bool lead = (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
            if (lead && i + 1 < sjis.size()) {
                if (!font_demo_draws(b, uint8_t(sjis[i + 1])))
                    faults.push_back(path + ":" + std::to_string(line_no) + ": no font draws \"" +
                                     cp932_to_utf8(sjis.substr(i, 2)) + "\"");
                i += 2;
            } else {
                faults.push_back(path + ":" + std::to_string(line_no) + ": the half-width \"" +
                                 std::string(1, char(b)) + "\" draws as a gap (write it full-width)");
                i += 1;
            }
        }
    }
    return faults;
}

}  // namespace

// Walks the talk table and makes up to two blocks per row, one for each of its events. The caller
// must add the labels of the result to its own set, since `written` is only read here.
std::string demo_talk_greetings(const std::set<std::string>& written)
{
    std::string out;
    const talk_row* rows = nullptr;
    const int n = talk_rows_get(rows);
    for (int i = 0; i < n; ++i) {
        const int id = rows[i].chr_id;
        const int* members = sp_member_get(id);
        // For a unit, the first member speaks and is the one pictured, while the row's id only
        // supplies the unit's name. Without members the id is the speaker.
        const int speaker = members ? members[0] : id;
        const std::string who = chr_name_tbl[speaker];
        const std::string unit = members ? chr_name_tbl[id] : "";
        // The first talk plays until the player has won against the
        // speaker (after a loss too), the second once the player has won.
        const std::string lines[2] = {
            members ? who + "「" + unit + "がお相手するよ、NAME。よろしくね。"
                    : who + "「NAME、勝てるまで何度でもお相手するよ。",
            members ? who + "「また会ったね。" + unit + "は今日も負けないよ。"
                    : who + "「また来たね。今度は負けない。"};
        const int evts[2] = {rows[i].first, rows[i].second};
        for (int k = 0; k < 2; ++k) {
            const std::string label = evt_label_get(evts[k]);
            // An event number without a label has nothing to be called by, and a label the story
            // already holds keeps its written text.
            if (label.empty() || written.count(label))
                continue;
            // The block is put together in CP932 and converted once as a whole, because the caller
            // appends it to UTF-8 text. The leading newline sets it apart from what stands before
            // it.
            out += cp932_to_utf8("\n*" + label + "\n#TYPE_W\n#BG:町\n#STM:CHR_STAND_" + chr_code_get(speaker) + "\n" +
                                 lines[k] + "\n#END\n");
        }
    }
    return out;
}

// Items are appended as they are finished, so after a false return the vectors may already hold
// some of them. demo_set_items therefore passes in local vectors and drops them on failure.
bool demo_story_items(const std::string& source_dir, std::vector<arc_item>& base, std::vector<arc_item>& se,
                      std::vector<arc_item>& voices, std::string& error)
{
    // Pictures and sounds are looked up later, in the whole set
    // (demo_set_check); here the scripts' form and the event table.
    const mescheck_opts opts;

    const char* files[2][2] = {{"mes_00.txt", MES_LABEL_00}, {"mes_01.txt", MES_LABEL_01}};
    evt_content_fill();
    std::set<std::string> events;
    // Adds the name after each line-leading * to `events`, without a trailing carriage return, so
    // that "*ABC" matches the table's "ABC" in CRLF files too.
    const auto labels_of = [&events](const std::string& text) {
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos)
                end = text.size();
            if (text[at] == '*') {
                std::string label = text.substr(at + 1, end - at - 1);
                if (!label.empty() && label.back() == '\r')
                    label.pop_back();
                events.insert(label);
            }
            at = end + 1;
        }
    };
    for (const auto& f : files) {
        const std::string path = source_dir + "/tools/story/" + f[0];
        bytes_t bytes;
        if (!tool_read_file(path, bytes)) {
            error = path + ": cannot read the story";
            return false;
        }
        std::string text(bytes.begin(), bytes.end());
        labels_of(text);
        // `f` is a reference into `files`, so comparing addresses picks out the first entry.
        // `events` holds just this file's labels at this point.
        if (&f == &files[0]) {  // the first file ends with the greetings it does not write
            if (!text.empty() && text.back() != '\n')
                text += '\n';
            const std::string greetings = demo_talk_greetings(events);
            // The generated labels count as story events too; without this the table check below
            // would report them as missing.
            labels_of(greetings);
            text += greetings;
        }
        // Runs on the text with the greetings added, so the character names in them are checked as
        // well. A line number past the end of the source file points into the greetings.
        const std::vector<std::string> gaps = glyph_faults(text, path);
        if (!gaps.empty()) {
            error = "the demo story has characters the fonts do not draw:";
            for (const std::string& g : gaps)
                error += "\n" + g;
            return false;
        }
        const std::vector<mescheck_fault> faults = mescheck_text(text, path, opts);
        if (!faults.empty()) {
            error = "the demo story does not pass the script check:";
            for (const mescheck_fault& x : faults)
                error += "\n" + x.text();
            return false;
        }
        mes_writer w;
        std::string err;
        if (!mes_text_parse(text, w, err)) {
            error = path + ": " + err;
            return false;
        }
        arc_item item;
        item.label = f[1];
        item.data = w.build();
        base.push_back(std::move(item));
    }
    // Every event of the game's table is an event of the story: the game
    // would find nothing to play for one that is not.
    std::string missing;
    // Has to wait until both files are read, as an event may stand in either. Numbers without a
    // label are passed over, and the missing ones are gathered so that one run names them all.
    for (int no = 1; no < EVT_NO_MAX; ++no) {
        const std::string label = evt_label_get(no);
        if (!label.empty() && !events.count(label))
            missing += "\n  event " + std::to_string(no) + " " + label + " of the game's event table is in no script file";
    }
    if (!missing.empty()) {
        error = "the demo story lacks events:" + missing;
        return false;
    }
    // Pictures.
    struct { const char* label; int kind; } pics[] = {
        {"CID_BG_04", 0}, {"CID_BG_05", 0}, {"CID_BG_11", 0}, {"CID_BG_14", 0}, {"CID_DEMO_CG01", 0},
        {"CID_DEMO_CG02", 0}, {"CID_CHR_STAND_C01", 1}, {"CID_CHR_STAND_C03", 1}, {"CID_CHR_STAND_C07", 1},
        {"CID_CHR_STAND_C16", 1}, {"CID_CHR_STAND_C20", 1}, {"CID_CHR_STAND_C28", 1}, {"CID_CHR_STAND_C34", 1},
        {"CID_CHR_STAND_C37", 1}, {"CID_CHR_STAND_C38", 1}, {"CID_KURO", 2},
        {"CID_SIRO", 3}, {"CID_VSEL_BG", 4}, {"CID_VSEL_ACT", 5},
    };
    for (const auto& p : pics) {
        // The kind picks the painter: 0 a drawn scene, 1 a standing figure, 2 and 3 full black and
        // white screens, 4 the translucent panel of the choice, and anything else its cursor bar.
        const image_rgba im = p.kind == 0 ? demo_picture_image(p.label, 1280, 720)
                              : p.kind == 1 ? stand_picture(p.label)
                              : p.kind == 2 ? plain(1280, 720, 0xff000000)
                              : p.kind == 3 ? plain(1280, 720, 0xffffffff)
                              : p.kind == 4 ? plain(1280, 520, 0xa0101828)
                                            : vsel_cursor();
        if (!demo_picture_item(p.label, im, base, error))
            return false;
    }
    // Sound effects of the story's sound table.
    for (int i = 0; evt_se_tbl[i].label[0]; ++i) {
        arc_item item;
        item.label = evt_se_tbl[i].label;
        item.data = chime(i);
        se.push_back(std::move(item));
    }
    // Voices.
    arc_item v;
    v.label = "VID_VLS_C03_A_001";
    // Number 3 gives a tone of 330 + 3 * 110 = 660 Hz, apart from the 330 and 440 Hz of the two
    // voices demo_set_items makes itself.
    v.data = demo_voice(3);
    voices.push_back(std::move(v));
    return true;
}
