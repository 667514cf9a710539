// PNG reading and writing through libpng's simplified interface.
#include "tools/lib/image_io.h"

#include <png.h>

#include <cstring>

// Reads in two steps: the header gives the size, then the pixels are decoded into the buffer. On a
// failure in the second step, out has already been resized.
bool png_read(const std::string& path, image_rgba& out, std::string& error)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) {
        error = path + ": " + img.message;
        return false;
    }
    // Set before PNG_IMAGE_SIZE, which depends on it: four bytes per pixel, so 13 x 6 needs 312.
    img.format = PNG_FORMAT_RGBA;
    out.w = img.width;
    out.h = img.height;
    out.rgba.assign(PNG_IMAGE_SIZE(img), 0);
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
        error = path + ": " + img.message;
        png_image_free(&img);
        return false;
    }
    return true;
}

bool png_write(const std::string& path, const image_rgba& image, std::string& error)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = image.w;
    img.height = image.h;
    img.format = PNG_FORMAT_RGBA;
    // libpng gets no buffer length, so a short buffer would be read past its end. The cast makes
    // the product size_t wide.
    if (image.rgba.size() != static_cast<size_t>(image.w) * image.h * 4) {
        error = path + ": pixel data does not match the size";
        return false;
    }
    if (!png_image_write_to_file(&img, path.c_str(), 0, image.rgba.data(), 0, nullptr)) {
        error = path + ": " + img.message;
        return false;
    }
    return true;
}
