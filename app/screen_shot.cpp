// Screenshots by frame number (TAV_SHOT).
#include "app/screen_shot.h"

#include "app/draw_link.h"
#include "platform/test_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Turns a list of frame numbers and file names into pictures saved while the program runs.
// shot_list_from_env fills this list, and shot_frame searches all of it for each frame it is
// given. Requests stay in the list after saving, so one frame may have several, and a second call
// for the same frame saves them again.
std::vector<shot_request> requests;
// A file named so takes the window as shown instead of the back buffer.
constexpr const char* kWindowShot = "window:";
}

bool shot_list_parse(const char* text, std::vector<shot_request>& out, std::string& error)
{
    // A null text therefore gives an empty list. After a false return, out still holds the items
    // before the bad one.
    out.clear();
    if (!text)
        return true;
    const std::string all(text);
    size_t start = 0;
    while (start <= all.size()) {
        size_t end = all.find(',', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string item = all.substr(start, end - start);
        start = end + 1;
        if (item.empty()) {
            // A trailing comma ends up here: "1:a.png," leaves an empty last item, which is
            // accepted.
            if (end == all.size())
                break;
            continue;
        }
        // Only the first colon splits, so "300:window:a.png" gives frame 300 and the path
        // "window:a.png".
        const size_t colon = item.find(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == item.size()) {
            error = "TAV_SHOT: \"" + item + "\" is not frame:file.png";
            return false;
        }
        const std::string number = item.substr(0, colon);
        uint64_t frame = 0;
        if (!tav_number(number.c_str(), 1, 0xffffffffull, frame)) {
            error = "TAV_SHOT: \"" + number + "\" is not a frame number (1 and up)";
            return false;
        }
        out.push_back({uint32_t(frame), item.substr(colon + 1)});
        if (end == all.size())
            break;
    }
    return true;
}

bool shot_list_from_env(std::string& error)
{
    return shot_list_parse(std::getenv("TAV_SHOT"), requests, error);
}

std::vector<std::string> shot_list_unreached(const std::vector<shot_request>& list, uint32_t frames)
{
    std::vector<std::string> out;
    if (frames)
        for (const shot_request& r : list)
            if (r.frame > frames)
                out.push_back("TAV_SHOT: frame " + std::to_string(r.frame) + " (" + r.path + ") is past TAV_FRAMES=" +
                              std::to_string(frames) + ": no picture is taken");
    return out;
}

const std::vector<shot_request>& shot_list() { return requests; }

int shot_frame(uint32_t frame)
{
    int saved = 0;
    for (const shot_request& r : requests) {
        if (r.frame != frame)
            continue;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        const bool window = r.path.rfind(kWindowShot, 0) == 0;
        const char* path = r.path.c_str() + (window ? std::strlen(kWindowShot) : 0);
        if (window ? draw_link.save_window(path) : draw_link.save_back_buffer(path))
            ++saved;
        else
            std::fprintf(stderr, "TAV_SHOT: frame %u: cannot save %s\n", frame, r.path.c_str());
    }
    return saved;
}
