#pragma once

// JPEG files for tests, from libjpeg's own compressor.

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on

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

// A w x h JPEG of 1 (grey) or 3 (RGB) components, each sample from
// `sample(x, y, component)`; progressive by libjpeg's simple script, or by
// `script` when one is given; arithmetic-coded when asked.
inline std::string jpegFile(int w, int h, int components, int quality,
                            const std::function<unsigned char(int, int, int)>& sample, bool progressive = false,
                            const std::vector<jpeg_scan_info>& script = {}, bool arithmetic = false) {
    JpegWriter writer(w, h, components, arithmetic);
    jpeg_compress_struct& info = writer.info;
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    if (!script.empty()) {
        info.scan_info = script.data();
        info.num_scans = static_cast<int>(script.size());
    }
    jpeg_start_compress(&info, TRUE);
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

// A w x h JPEG of 1 (grey) or 3 (YCbCr, none subsampled) components whose
// quantized coefficients are chosen: `coefficients(component, blockX, blockY,
// block)` fills each block (natural order, zero at first); sent by `script`,
// Huffman- or arithmetic-coded, with a restart marker every `restartInterval`
// MCUs when not 0.
inline std::string jpegCoefficientFile(int w, int h, int components,
                                       const std::function<void(int, int, int, JCOEF*)>& coefficients,
                                       const std::vector<jpeg_scan_info>& script, bool arithmetic,
                                       unsigned restartInterval = 0) {
    JpegWriter writer(w, h, components, arithmetic);
    jpeg_compress_struct& info = writer.info;
    for (int c = 0; c < components; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    info.restart_interval = restartInterval;
    info.scan_info = script.data();
    info.num_scans = static_cast<int>(script.size());
    const JDIMENSION across = (w + 7) / 8, down = (h + 7) / 8;
    std::vector<jvirt_barray_ptr> arrays(components);
    for (auto& a : arrays)
        a = info.mem->request_virt_barray(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE, TRUE, across, down, 1);
    info.mem->realize_virt_arrays(reinterpret_cast<j_common_ptr>(&info));
    for (int c = 0; c < components; ++c)
        for (JDIMENSION y = 0; y < down; ++y) {
            JBLOCKARRAY row = info.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&info), arrays[c], y, 1, TRUE);
            for (JDIMENSION x = 0; x < across; ++x) coefficients(c, static_cast<int>(x), static_cast<int>(y), row[0][x]);
        }
    jpeg_write_coefficients(&info, arrays.data());
    return writer.finish();
}

}  // namespace platform::testing
