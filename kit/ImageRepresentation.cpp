/*
 * Encodes an image's 32-bit pixels either as PNG through a cairo image surface or as JPEG through
 * libjpeg writing to memory, and saves the bytes to disk. Both encoders first check that the pixel
 * buffer holds exactly width times height words. An empty string stands for failure at every
 * level. writeImageFile picks the encoder from the path's extension and passes non-empty bytes to
 * writeAtomically, which writes a temporary file beside the target, syncs it and renames it over
 * the target.
 */
#include "kit/ImageRepresentation.h"

#include <cairo.h>
#include <jpeglib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// Both encoders read width times height words, so a 10x10 image holding 99 pixels is refused
// before any read.
bool hasEncodablePixels(const platform::Image& image) {
    const auto& pixels = image.pixels();
    return image.pixelWidth() > 0 && image.pixelHeight() > 0 &&
           pixels.size() == static_cast<size_t>(image.pixelWidth()) * static_cast<size_t>(image.pixelHeight());
}

// The closure is the string handed over in PNGRepresentation; cairo may call this many times, and
// each chunk is appended in order.
cairo_status_t appendPng(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// mgr must stay the first member: libjpeg keeps a pointer to mgr, and jpegFail casts that same
// address back to the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error exit, which would end the process, with a jump back to the
// setjmp in encodeJpeg.
void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
// Warnings and error messages print nothing.
void jpegQuiet(j_common_ptr) {}

// No C++ object with a destructor lives between setjmp and longjmp here: the
// row buffer comes from the caller and the output is malloc'ed by libjpeg.
bool encodeJpeg(const platform::Image& image, int step, std::vector<unsigned char>* row, unsigned char** out,
                unsigned long* outSize) {
    jpeg_compress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.output_message = jpegQuiet;
    // setjmp returns 0 on the first pass and 1 after jpegFail; the compressor is then destroyed
    // and the caller sees false.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    // libjpeg mallocs *out and sets *outSize as it writes; the caller frees it.
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = static_cast<JDIMENSION>(image.pixelWidth());
    info.image_height = static_cast<JDIMENSION>(image.pixelHeight());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, step, TRUE);
    jpeg_start_compress(&info, TRUE);
    const uint32_t* pixels = image.pixels().data();
    size_t width = static_cast<size_t>(image.pixelWidth());
    while (info.next_scanline < info.image_height) {
        const uint32_t* src = pixels + static_cast<size_t>(info.next_scanline) * width;
        // Each word is read as 0xAARRGGBB with alpha dropped: 0x80FF4020 becomes the bytes FF, 40,
        // 20.
        for (size_t x = 0; x < width; ++x) {
            (*row)[x * 3] = static_cast<unsigned char>(src[x] >> 16);
            (*row)[x * 3 + 1] = static_cast<unsigned char>(src[x] >> 8);
            (*row)[x * 3 + 2] = static_cast<unsigned char>(src[x]);
        }
        // One scanline per call; the caller sized the row buffer at width times 3.
        JSAMPROW rows[1] = {row->data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

std::string PNGRepresentation(const platform::Image& image) {
    if (!hasEncodablePixels(image)) return {};
    // Cairo wants a writable buffer; it only reads it here.
    std::vector<uint32_t> pixels = image.pixels();
    // Rows are packed in the buffer, so the stride is the 4 bytes of one ARGB32 pixel times the
    // width.
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32,
                                            image.pixelWidth(), image.pixelHeight(), image.pixelWidth() * 4);
    std::string png;
    // If creating the surface failed, its status is not success and no PNG is written, but the
    // surface is still destroyed below.
    bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
              cairo_surface_write_to_png_stream(surface, appendPng, &png) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    // Bytes from a stream that failed partway are dropped.
    return ok ? png : std::string();
}

// NaN counts as 0. Examples: 0.736 gives 73.6, rounded to 74; 0.004 gives 0 and is raised to 1;
// 2.0 is clamped to 1.0 and gives 100.
int jpegQualityStep(double quality) {
    if (std::isnan(quality)) quality = 0;
    return static_cast<int>(std::clamp(std::lround(std::clamp(quality, 0.0, 1.0) * 100), 1L, 100L));
}

std::string JPEGRepresentation(const platform::Image& image, double quality) {
    if (!hasEncodablePixels(image)) return {};
    // The row buffer lives here, outside the setjmp region, so a longjmp skips no destructor.
    std::vector<unsigned char> row(static_cast<size_t>(image.pixelWidth()) * 3);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    bool ok = encodeJpeg(image, jpegQualityStep(quality), &row, &out, &outSize);
    std::string jpeg = ok && out ? std::string(reinterpret_cast<const char*>(out), outSize) : std::string();
    // Paired with libjpeg's malloc; free(nullptr) does nothing.
    std::free(out);
    return jpeg;
}

namespace {

// The part after the last "." of the last path component, when that component
// has a name before the dot.
std::string pathExtension(const std::string& path) {
    std::string dotted = std::filesystem::path(path).extension().string();
    return dotted.empty() ? dotted : dotted.substr(1);
}

bool writeAtomically(const std::string& path, const std::string& bytes) {
    // mkstemp replaces the six X's and creates the file; in the target's directory, the rename
    // stays on one filesystem.
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        // An error or a zero-byte write ends the loop; the size check below then fails.
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // fsync runs before the rename, so the renamed file's contents have reached the disk.
    bool ok = written == bytes.size() && ::fsync(fd) == 0;
    // close runs even after a failed write, because it comes before the && on ok.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = std::rename(name.data(), path.c_str()) == 0;
    // On any failure the temporary file is removed and the target is left untouched.
    if (!ok) ::unlink(name.data());
    return ok;
}

}  // namespace

bool writeImageFile(const std::shared_ptr<platform::Image>& image, const std::string& path, double jpegQuality) {
    if (!image || path.empty()) return false;
    try {
        // The comparison is case-sensitive: "a.PNG" and "a.png.jpg" are both saved as JPEG.
        std::string data =
            pathExtension(path) == "png" ? PNGRepresentation(*image) : JPEGRepresentation(*image, jpegQuality);
        if (data.empty()) return false;
        return writeAtomically(path, data);
    } catch (...) {
        return false;  // a failed allocation or path conversion is a failed save
    }
}
