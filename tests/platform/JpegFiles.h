#pragma once

// JPEG files for tests, from libjpeg's own compressor.

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform::testing {

// libjpeg's compressor writing a w x h picture of 1 (grey) or 3 (RGB)
// components into memory, with libjpeg's defaults. The bytes go into a string
// of the writer's own rather than jpeg_mem_dest's buffer: that one is freed and
// replaced as it grows, the live one known only to libjpeg until the
// compressor finishes, so a writer left before finish() could not free it.
struct JpegWriter {
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    jpeg_destination_mgr dest;
    std::string out;
    bool finished = false;

    JpegWriter(int w, int h, int components, bool arithmetic) {
        info.err = jpeg_std_error(&err);
        jpeg_create_compress(&info);
        info.client_data = this;
        dest.init_destination = [](j_compress_ptr c) { writerOf(c)->grow(4096); };
        // libjpeg calls this only once the whole buffer is full.
        dest.empty_output_buffer = [](j_compress_ptr c) -> boolean {
            JpegWriter* writer = writerOf(c);
            writer->grow(writer->out.size());
            return TRUE;
        };
        dest.term_destination = [](j_compress_ptr c) {
            JpegWriter* writer = writerOf(c);
            writer->out.resize(writer->out.size() - writer->dest.free_in_buffer);
        };
        info.dest = &dest;
        info.image_width = w;
        info.image_height = h;
        info.input_components = components;
        info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
        jpeg_set_defaults(&info);
        info.arith_code = arithmetic;
    }
    JpegWriter(const JpegWriter&) = delete;
    JpegWriter& operator=(const JpegWriter&) = delete;
    // A caller that returns before finish() (a failed assertion) leaves the
    // compressor's memory to this.
    ~JpegWriter() {
        if (!finished) jpeg_destroy_compress(&info);
    }

    // The file, once every row or coefficient is written.
    std::string finish() {
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        finished = true;
        return std::move(out);
    }

private:
    static JpegWriter* writerOf(j_compress_ptr c) { return static_cast<JpegWriter*>(c->client_data); }
    // Room for `more` bytes past those written.
    void grow(size_t more) {
        const size_t written = out.size();
        out.resize(written + more);
        dest.next_output_byte = reinterpret_cast<JOCTET*>(out.data()) + written;
        dest.free_in_buffer = more;
    }
};

// The colour space a file is written in and each component's sampling
// factors (1 to 4 across and down).
struct JpegLayout {
    J_COLOR_SPACE space;  // JCS_GRAYSCALE, JCS_YCbCr, JCS_RGB, JCS_CMYK or JCS_YCCK
    int h[MAX_COMPS_IN_SCAN] = {1, 1, 1, 1}, v[MAX_COMPS_IN_SCAN] = {1, 1, 1, 1};

    int components() const { return space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK || space == JCS_YCCK ? 4 : 3; }
};

// Sets the writer's compressor up for `layout`: samples come in as grey, RGB
// or CMYK (1, 3 or 4 a pixel), go out in the layout's colour space and
// sampling, Huffman- or arithmetic-coded, with a restart marker every
// `restartInterval` MCUs when not 0.
inline void setJpegLayout(JpegWriter& writer, const JpegLayout& layout, bool arithmetic, unsigned restartInterval) {
    jpeg_compress_struct& info = writer.info;
    const int components = layout.components();
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);  // again, for the input just set
    jpeg_set_colorspace(&info, layout.space);
    info.arith_code = arithmetic;
    info.restart_interval = restartInterval;
    for (int c = 0; c < components; ++c) {
        info.comp_info[c].h_samp_factor = layout.h[c];
        info.comp_info[c].v_samp_factor = layout.v[c];
    }
}

// A w x h JPEG in `layout`, each sample (grey, RGB or CMYK, as the layout's
// components) from `sample(x, y, component)`; sequential, progressive by
// libjpeg's simple script, or by `script` when one is given.
inline std::string jpegLayoutFile(int w, int h, const JpegLayout& layout, int quality,
                                  const std::function<unsigned char(int, int, int)>& sample, bool progressive,
                                  const std::vector<jpeg_scan_info>& script, bool arithmetic,
                                  unsigned restartInterval = 0) {
    JpegWriter writer(w, h, 1, arithmetic);
    jpeg_compress_struct& info = writer.info;
    setJpegLayout(writer, layout, arithmetic, restartInterval);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    if (!script.empty()) {
        info.scan_info = script.data();
        info.num_scans = static_cast<int>(script.size());
    }
    jpeg_start_compress(&info, TRUE);
    const int components = layout.components();
    std::vector<unsigned char> row(static_cast<size_t>(w) * components);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < components; ++c) row[static_cast<size_t>(x) * components + c] = sample(x, y, c);
        unsigned char* rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    return writer.finish();
}

// A w x h JPEG in `layout` whose quantized coefficients are chosen:
// `coefficients(component, blockX, blockY, block)` fills each block of each
// component (natural order, zero at first; a subsampled component has fewer
// blocks); sent by `script`.
inline std::string jpegLayoutCoefficientFile(int w, int h, const JpegLayout& layout,
                                             const std::function<void(int, int, int, JCOEF*)>& coefficients,
                                             const std::vector<jpeg_scan_info>& script, bool arithmetic,
                                             unsigned restartInterval = 0) {
    JpegWriter writer(w, h, 1, arithmetic);
    jpeg_compress_struct& info = writer.info;
    setJpegLayout(writer, layout, arithmetic, restartInterval);
    info.scan_info = script.data();
    info.num_scans = static_cast<int>(script.size());
    const int components = layout.components();
    int maxH = 1, maxV = 1;
    for (int c = 0; c < components; ++c) {
        maxH = std::max(maxH, layout.h[c]);
        maxV = std::max(maxV, layout.v[c]);
    }
    // Each component's blocks, as libjpeg counts them, in whole MCUs (as
    // libjpeg's own transcoder asks them).
    std::vector<JDIMENSION> across(components), down(components);
    std::vector<jvirt_barray_ptr> arrays(components);
    for (int c = 0; c < components; ++c) {
        across[c] = (static_cast<JDIMENSION>(w) * layout.h[c] + 8 * maxH - 1) / (8 * maxH);
        down[c] = (static_cast<JDIMENSION>(h) * layout.v[c] + 8 * maxV - 1) / (8 * maxV);
        const JDIMENSION wide = (across[c] + layout.h[c] - 1) / layout.h[c] * layout.h[c];
        const JDIMENSION high = (down[c] + layout.v[c] - 1) / layout.v[c] * layout.v[c];
        arrays[c] = info.mem->request_virt_barray(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, TRUE, wide, high,
                                                  layout.v[c]);
    }
    info.mem->realize_virt_arrays(reinterpret_cast<j_common_ptr>(&info));
    for (int c = 0; c < components; ++c)
        for (JDIMENSION y = 0; y < down[c]; ++y) {
            JBLOCKARRAY row =
                info.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&info), arrays[c], y, 1, TRUE);
            for (JDIMENSION x = 0; x < across[c]; ++x)
                coefficients(c, static_cast<int>(x), static_cast<int>(y), row[0][x]);
        }
    jpeg_write_coefficients(&info, arrays.data());
    return writer.finish();
}

// The layout of a file of 1 (grey) or 3 (YCbCr) components, written from
// grey or RGB samples: libjpeg's default sampling (4:2:0), or none subsampled.
inline JpegLayout jpegDefaultLayout(int components, bool subsampled) {
    if (components == 1) return {JCS_GRAYSCALE};
    JpegLayout layout{JCS_YCbCr};
    if (subsampled) layout.h[0] = layout.v[0] = 2;
    return layout;
}

// A w x h JPEG of 1 (grey) or 3 (RGB) components, each sample from
// `sample(x, y, component)`; progressive by libjpeg's simple script, or by
// `script` when one is given; arithmetic-coded when asked.
inline std::string jpegFile(int w, int h, int components, int quality,
                            const std::function<unsigned char(int, int, int)>& sample, bool progressive = false,
                            const std::vector<jpeg_scan_info>& script = {}, bool arithmetic = false) {
    return jpegLayoutFile(w, h, jpegDefaultLayout(components, true), quality, sample, progressive, script, arithmetic);
}

// A w x h JPEG of 1 (grey) or 3 (YCbCr, none subsampled) components whose
// quantized coefficients are chosen: `coefficients(component, blockX, blockY,
// block)` fills each block (natural order, zero at first); sent by `script`,
// Huffman- or arithmetic-coded, with a restart marker every `restartInterval`
// MCUs when not 0.
inline std::string jpegCoefficientFile(int w, int h, int components,
                                       const std::function<void(int, int, int, JCOEF*)>& coefficients,
                                       const std::vector<jpeg_scan_info>& script, bool arithmetic,
                                       unsigned restartInterval = 0) {
    return jpegLayoutCoefficientFile(w, h, jpegDefaultLayout(components, false), coefficients, script, arithmetic,
                                     restartInterval);
}

}  // namespace platform::testing
