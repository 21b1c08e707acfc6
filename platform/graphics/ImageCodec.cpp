#include "platform/graphics/ImageCodec.h"

#include <png.h>
// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>
extern "C" {
#include <jpegint.h>  // the entropy decoder's routine for each MCU, the zigzag order
}
// clang-format on

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace platform {

namespace {

unsigned byteAt(std::string_view b, size_t i) { return static_cast<unsigned char>(b[i]); }
unsigned be16(std::string_view b, size_t i) { return byteAt(b, i) << 8 | byteAt(b, i + 1); }
uint32_t be32(std::string_view b, size_t i) { return uint32_t(be16(b, i)) << 16 | be16(b, i + 2); }

bool sizeAllowed(int64_t w, int64_t h) { return w > 0 && h > 0 && w * h <= ImageCodec::kMaxPixels; }

std::optional<ImageCodec::Header> pngHeader(std::string_view b) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (b.size() < 24 || b.substr(0, 8) != std::string_view(kSignature, 8) || b.substr(12, 4) != "IHDR")
        return std::nullopt;
    uint32_t w = be32(b, 16), h = be32(b, 20);
    if (w > 0x7fffffff || h > 0x7fffffff || !sizeAllowed(w, h)) return std::nullopt;
    return ImageCodec::Header{ImageCodec::Kind::PNG, static_cast<int>(w), static_cast<int>(h)};
}

std::optional<ImageCodec::Header> jpegHeader(std::string_view b) {
    if (b.size() < 4 || byteAt(b, 0) != 0xFF || byteAt(b, 1) != 0xD8) return std::nullopt;
    size_t i = 2;
    while (i + 1 < b.size()) {
        if (byteAt(b, i) != 0xFF) return std::nullopt;
        while (i < b.size() && byteAt(b, i) == 0xFF) ++i;  // fill bytes
        if (i >= b.size()) break;
        unsigned marker = byteAt(b, i++);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA || i + 2 > b.size()) return std::nullopt;
        unsigned len = be16(b, i);
        if (len < 2) return std::nullopt;
        bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (i + 7 > b.size()) return std::nullopt;
            unsigned h = be16(b, i + 3), w = be16(b, i + 5);
            if (!sizeAllowed(w, h)) return std::nullopt;
            return ImageCodec::Header{ImageCodec::Kind::JPEG, static_cast<int>(w), static_cast<int>(h)};
        }
        i += len;
    }
    return std::nullopt;
}

bool isLetter(unsigned c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The chunks of a PNG that Cairo's reader draws with, in their order, up to
// the end chunk: header, palette, transparency and image data; `kept` holds
// them when any other chunk was left out. libpng takes in every text, profile
// and the like, inflated, and keeps them until done (up to 8 MB a chunk and a
// thousand chunks), though Cairo never asks for them nor do they change its
// pixels. An unknown critical chunk stays for libpng to refuse. nullopt for a
// chunk that runs past the end of the bytes or PNG's length limit, a type that
// is not four letters, or no end chunk: libpng's sequential reader, as Cairo
// drives it, checks every chunk's header up to the end chunk and fails on
// those too.
std::optional<std::string_view> pngDrawnChunks(std::string_view b, std::string& kept) {
    size_t at = 8, keptUpTo = 0;  // what lies from keptUpTo to at is to be copied once a chunk is left out
    bool dropped = false;
    while (b.size() - at >= 12) {
        uint32_t length = be32(b, at);
        if (length > 0x7fffffffu || b.size() - at - 12 < length) return std::nullopt;
        std::string_view type = b.substr(at + 4, 4);
        size_t next = at + 12 + length;
        if (!std::all_of(type.begin(), type.end(), [](char c) { return isLetter(static_cast<unsigned char>(c)); }))
            return std::nullopt;
        bool ancillary = (byteAt(type, 0) & 0x20) != 0;
        if (ancillary && type != "tRNS") {
            if (!dropped) kept.reserve(b.size());
            kept.append(b.substr(keptUpTo, at - keptUpTo));
            dropped = true;
            keptUpTo = next;
        } else if (type == "IEND") {
            if (!dropped) return b.substr(0, next);
            kept.append(b.substr(keptUpTo, next - keptUpTo));
            return std::string_view(kept);
        }
        at = next;
    }
    return std::nullopt;
}

// Adam7: where each pass starts and how far apart its pixels lie.
constexpr int kPassX0[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int kPassDx[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr int kPassY0[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr int kPassDy[7] = {8, 8, 8, 4, 4, 2, 2};

struct PngRead {
    std::vector<uint32_t>* out;  // capacity for every pixel; grows a row at a time as rows come
    uint32_t width, height;
    bool interlaced;
    bool started;       // transforms set
    bool alpha;         // RGBA rows, else RGB with a filler byte
    uint64_t rowsLeft;  // rows (of every pass) not yet come
    bool ended;         // the end chunk read
};

void pngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngQuiet(png_structp, png_const_charp) {}

// The header and the chunks before the image data are in: the transforms
// Cairo 1.16 sets (palette and grey to 8-bit RGB, transparency to alpha, 16
// bits cut to 8, a filler byte after RGB), which make every row 8-bit RGBA or
// RGBX. Interlaced rows come a pass at a time and are placed here.
void pngInfo(png_structp png, png_infop info) {
    auto* r = static_cast<PngRead*>(png_get_progressive_ptr(png));
    if (r->started) return;  // image data again after another chunk: nothing more is inflated
    r->started = true;
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if (depth < 8) png_set_packing(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (w != r->width || h != r->height || depth != 8 ||
        (colour != PNG_COLOR_TYPE_RGB && colour != PNG_COLOR_TYPE_RGB_ALPHA) || png_get_rowbytes(png, info) != w * 4)
        png_error(png, "unexpected rows");
    r->alpha = colour == PNG_COLOR_TYPE_RGB_ALPHA;
    r->interlaced = interlace != PNG_INTERLACE_NONE;
    r->rowsLeft = 0;
    for (int pass = 0; pass < (r->interlaced ? 7 : 1); ++pass) {
        int x0 = r->interlaced ? kPassX0[pass] : 0;
        int y0 = r->interlaced ? kPassY0[pass] : 0, dy = r->interlaced ? kPassDy[pass] : 1;
        if (w > static_cast<uint32_t>(x0) && h > static_cast<uint32_t>(y0)) r->rowsLeft += (h - y0 + dy - 1) / dy;
    }
}

// Cairo's premultiplication: a * c / 255 to the nearest, as Cairo 1.16 works
// it out.
inline uint32_t premultiplied(const unsigned char* p) {
    uint32_t a = p[3];
    if (a == 0) return 0;
    uint32_t r = p[0], g = p[1], b = p[2];
    if (a != 0xff) {
        auto mul = [a](uint32_t c) {
            uint32_t t = a * c + 0x80;
            return (t + (t >> 8)) >> 8;
        };
        r = mul(r);
        g = mul(g);
        b = mul(b);
    }
    return a << 24 | r << 16 | g << 8 | b;
}

void pngRow(png_structp png, png_bytep row, png_uint_32 rowNumber, int pass) {
    auto* r = static_cast<PngRead*>(png_get_progressive_ptr(png));
    if (!row || r->rowsLeft == 0) return;
    uint32_t x0 = 0, dx = 1, y = rowNumber;
    if (r->interlaced) {
        if (pass < 0 || pass > 6) return;
        x0 = kPassX0[pass];
        dx = kPassDx[pass];
        y = kPassY0[pass] + rowNumber * kPassDy[pass];
    }
    if (y >= r->height) return;
    size_t end = (static_cast<size_t>(y) + 1) * r->width;
    if (r->out->size() < end) r->out->resize(end);  // within the capacity set aside
    uint32_t* dst = r->out->data() + static_cast<size_t>(y) * r->width;
    const unsigned char* p = row;
    if (r->alpha) {
        for (uint32_t x = x0; x < r->width; x += dx, p += 4) dst[x] = premultiplied(p);
    } else {
        for (uint32_t x = x0; x < r->width; x += dx, p += 4)
            dst[x] = 0xff000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    --r->rowsLeft;
}

void pngEnd(png_structp png, png_infop) { static_cast<PngRead*>(png_get_progressive_ptr(png))->ended = true; }

// libpng's push reader, where Cairo drives its sequential one: after the last
// row the sequential reader inflates the rest of the image data's zlib stream,
// 1 KB at a time, looking for its end (8 MB of compressed zeros there are 8 GB
// to inflate). The push reader stops inflating as soon as the stream gives
// anything past the last row (a row at most) and only checks the CRCs of the
// image data left; so the rows are drawn even where the stream then runs on
// past the image data, which Cairo refused after inflating it all. Errors fail
// as in Cairo; warnings and benign errors pass. Kept free of C++ objects with
// destructors between setjmp and longjmp; `out` has room for every pixel.
bool decodePngRows(std::string_view bytes, uint32_t width, uint32_t height, std::vector<uint32_t>* out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngQuiet);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    PngRead read{out, width, height, false, false, false, 0, false};
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_progressive_read_fn(png, &read, pngInfo, pngRow, pngEnd);
    png_process_data(png, info, reinterpret_cast<png_bytep>(const_cast<char*>(bytes.data())), bytes.size());
    png_destroy_read_struct(&png, &info, nullptr);
    return read.ended && read.started && read.rowsLeft == 0 && out->size() == static_cast<size_t>(width) * height;
}

// Cairo's reader refuses a side past this (the most an image surface holds).
constexpr int kCairoMaxSide = 32767;

bool decodePng(std::string_view file, int& width, int& height, std::vector<uint32_t>& out) {
    auto header = pngHeader(file);
    if (!header || header->width > kCairoMaxSide || header->height > kCairoMaxSide) return false;
    std::string kept;
    auto bytes = pngDrawnChunks(file, kept);
    if (!bytes) return false;
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(header->width) * header->height);
    if (!decodePngRows(*bytes, header->width, header->height, &pixels)) return false;
    out = std::move(pixels);
    width = header->width;
    height = header->height;
    return true;
}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void jpegQuiet(j_common_ptr) {}

// libjpeg decodes every scan of a file, and what a scan costs is not what it
// carries: a scan of a few bytes (one run of empty blocks) still visits every
// block of its components, and an arithmetic-coded scan makes a decision at
// each coefficient position it walks, nearly free in bits when the decisions
// are the expected ones. So the decoder's work is charged as it goes, in
// units of about a nanosecond of a release build (measured on a 2 GHz Xeon),
// and past a budget the decode stops as for a damaged file.
//
// A file may send each coefficient once (the first scan of its band) and then
// each lower bit of it once, in order, DC before AC; libjpeg only warns when a
// scan breaks that (and not at all for a first scan sent again at bit 0), so
// such a file is refused, as is a sequential file that scans a component
// twice. That bounds a file to one first scan and at most 13 refinements
// (libjpeg refuses bits past 13) of each coefficient of each component.
//
// Every scan costs its setup (markers, tables), each MCU row, each block and
// each restart marker. A Huffman-coded refinement walks every position of its
// band in every block, and each byte of Huffman data read costs about as much
// as the coefficients it codes, up to a bound for each position of the scan's
// band in each block. An arithmetic-coded scan is weighed once each MCU is
// decoded, from what libjpeg's decoder (jdarith.c) did for it: a decision at
// each position up to the last value found and each end-of-band decision, a
// value's sign and magnitude decisions, in a refinement the positions it looks
// back over for the last value sent before, and each byte it read (a byte
// read is several decisions the data did not make cheap).
//
// The budget is five times what an ordinary progressive file of the picture's
// blocks costs (libjpeg's own progression at quality 85 of a photograph: about
// 10 scans, 900 units a block of brightness or of the only component, 400 a
// block of a colour component), its output pass at the chosen scale included,
// less that output pass, which every file makes anyway. So an accepted file
// takes at most about five times an ordinary one, at full size or in a box.
constexpr int64_t kJpegScanSetup = 1000;
constexpr int64_t kJpegScanRow = 50;             // each MCU row of a scan
constexpr int64_t kJpegBlockVisit = 33;
constexpr int64_t kJpegRestart = 150;
constexpr int64_t kJpegHuffmanPosition = 1;      // each position of a refined band, a block
constexpr int64_t kJpegHuffmanByte = 75;
constexpr int64_t kJpegHuffmanCoefficient = 30;  // at most, each position of a band, a block
constexpr int64_t kJpegArithBlock = 25;          // beyond the visit
constexpr int64_t kJpegArithDecision = 9;
constexpr int64_t kJpegArithPosition = 4;        // each position a refinement looks back over or walks
constexpr int64_t kJpegArithByte = 230;
constexpr int64_t kJpegRestartBytes = 4;         // a marker and the end of the segment before it
constexpr int64_t kJpegOrdinaryScans = 10;
constexpr int64_t kJpegOrdinaryLumaBlock = 900;
constexpr int64_t kJpegOrdinaryChromaBlock = 400;
constexpr int64_t kJpegOutputPixel = 8;
constexpr int64_t kJpegBudgetTimes = 5;

struct JpegBudget {
    jpeg_progress_mgr mgr;  // first, so libjpeg's pointer is also this one's
    int64_t left;
    int charged;  // the last scan charged for
    // The lowest bit of each coefficient of each component sent so far, -1
    // before its first scan; a sequential file marks coefficient 0 of each
    // component scanned.
    signed char sent[MAX_COMPONENTS][DCTSIZE2];
    // For a Huffman-coded scan: the bytes not yet read when last charged, and
    // what the rest of the scan's data may still be charged.
    size_t unread;
    int64_t dataCap;
    // For an arithmetic-coded scan: libjpeg's own routine, the positions of
    // the band and of all AC before its end, the MCUs until libjpeg reads the
    // next restart marker, and each component's last DC value in the scan.
    boolean (*decodeMcu)(j_decompress_ptr, JBLOCKROW*);
    uint64_t band, upToEnd;
    unsigned untilRestart;
    int lastDc[MAX_COMPS_IN_SCAN];
};

JpegBudget* jpegBudgetOf(j_decompress_ptr info) { return reinterpret_cast<JpegBudget*>(info->progress); }

void jpegSpend(j_decompress_ptr info, int64_t units) {
    JpegBudget* budget = jpegBudgetOf(info);
    budget->left -= units;
    if (budget->left < 0) jpegFail(reinterpret_cast<j_common_ptr>(info));
}

// What an ordinary file's scans cost for the blocks of the image: the blocks
// of a YCbCr file's colour components carry far less than its brightness's.
int64_t jpegOrdinaryScans(j_decompress_ptr info) {
    int64_t units = kJpegOrdinaryScans * kJpegScanSetup;
    for (int c = 0; c < info->num_components; ++c) {
        const bool chroma = info->jpeg_color_space == JCS_YCbCr && c > 0;
        units += static_cast<int64_t>(info->comp_info[c].width_in_blocks) * info->comp_info[c].height_in_blocks *
                 (chroma ? kJpegOrdinaryChromaBlock : kJpegOrdinaryLumaBlock);
    }
    return units;
}

// Whether the scan just read sends only what was not sent before, in order
// (see above); records what it sends.
bool jpegScanInOrder(j_decompress_ptr info, JpegBudget* budget) {
    for (int i = 0; i < info->comps_in_scan; ++i) {
        signed char* sent = budget->sent[info->cur_comp_info[i]->component_index];
        if (!info->progressive_mode) {
            if (sent[0] >= 0) return false;
            sent[0] = 0;
            continue;
        }
        if (info->Ss > 0 && sent[0] < 0) return false;
        for (int k = info->Ss; k <= info->Se; ++k) {
            if (sent[k] != (info->Ah == 0 ? -1 : info->Ah)) return false;
            sent[k] = static_cast<signed char>(info->Al);
        }
    }
    return true;
}

// libjpeg's arithmetic decoder (jdarith.c) codes a value v other than 0 as a
// sign, then |v| - 1 as a magnitude class and the bits below its top one.
int64_t jpegArithValue(int v) {
    unsigned rest = static_cast<unsigned>(v < 0 ? -v : v) - 1;
    return 1 + (rest == 0 ? 1 : 2 * std::bit_width(rest));
}

// The decisions for the DC of a block of the scan's component `ci`: whether
// it differs from the last one, and the difference (libjpeg keeps DC values
// in 16 bits, so the difference is taken there too).
int64_t jpegArithDc(JpegBudget* budget, int ci, JCOEF dc) {
    int diff = static_cast<int16_t>(static_cast<uint16_t>(dc - budget->lastDc[ci]));
    budget->lastDc[ci] = dc;
    return diff == 0 ? 1 : 1 + jpegArithValue(diff);
}

// The zigzag index of each position of a block, and the positions whose
// zigzag index lies in [from, to].
int jpegZigzag(int position) {
    static const auto table = [] {
        std::array<unsigned char, DCTSIZE2> t{};
        for (int k = 0; k < DCTSIZE2; ++k) t[jpeg_natural_order[k]] = static_cast<unsigned char>(k);
        return t;
    }();
    return table[position];
}

uint64_t jpegBand(int from, int to) {
    uint64_t band = 0;
    for (int k = from; k <= to; ++k) band |= uint64_t{1} << jpeg_natural_order[k];
    return band;
}

// The positions of a block holding a value other than 0.
uint64_t jpegNonzero(const JCOEF* block) {
    uint64_t nonzero = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < DCTSIZE2; i += 16) {
        __m128i low = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i)), zero);
        __m128i high = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i + 8)), zero);
        nonzero |= static_cast<uint64_t>(~_mm_movemask_epi8(_mm_packs_epi16(low, high)) & 0xFFFF) << i;
    }
#else
    for (int i = 0; i < DCTSIZE2; ++i) nonzero |= static_cast<uint64_t>(block[i] != 0) << i;
#endif
    return nonzero;
}

// The decisions for the first values of a band: one at each position up to
// the last value, an end-of-band decision before each run and at the end,
// and each value's own. With `shift`, the values (decoded unshifted, see
// jpegArithMcu) are then moved up to their bit as libjpeg would have.
int64_t jpegArithFirst(JCOEF* block, uint64_t band, int ss, int se, int shift) {
    int64_t decisions = 0;
    int last = ss - 1, values = 0;
    for (uint64_t m = jpegNonzero(block) & band; m; m &= m - 1) {
        JCOEF& c = block[std::countr_zero(m)];
        last = std::max(last, jpegZigzag(std::countr_zero(m)));
        ++values;
        decisions += jpegArithValue(c);
        c = static_cast<JCOEF>(static_cast<unsigned>(static_cast<uint16_t>(c)) << shift);
    }
    return decisions + (last - ss + 1) + values + (last < se ? 1 : 0);
}

// The decisions for refining a band at bit `al`: libjpeg first looks back
// from the band's end for the last value sent before (`positions` counts those
// looked at), then walks the band up to that value or the last new one (±1 at
// the bit, as every value sent before is a multiple of the bit above), a
// decision at each position, a sign for each new value, and an end-of-band
// decision wherever a new value may still follow past the old ones.
int64_t jpegArithRefine(const JCOEF* block, uint64_t band, uint64_t upToEnd, int ss, int se, int al,
                        int64_t* positions) {
    const int bit = 1 << al;
    const uint64_t nonzero = jpegNonzero(block);
    uint64_t fresh = 0;
    for (uint64_t m = nonzero & band; m; m &= m - 1)
        if (block[std::countr_zero(m)] == bit || block[std::countr_zero(m)] == -bit) fresh |= m & -m;
    int old = 0;
    for (uint64_t m = nonzero & ~fresh & upToEnd; m; m &= m - 1) old = std::max(old, jpegZigzag(std::countr_zero(m)));
    *positions += se - old;
    if (old < ss) old = ss - 1;
    int last = old, freshPastOld = 0;
    for (uint64_t m = fresh; m; m &= m - 1) {
        const int k = jpegZigzag(std::countr_zero(m));
        last = std::max(last, k);
        freshPastOld += k > old;
    }
    *positions += last - ss + 1;
    return (last - ss + 1) + std::popcount(fresh) + freshPastOld + (last < se ? 1 : 0);
}

// Wraps libjpeg's decoding of an MCU in an arithmetic-coded scan and charges
// for it. A first scan is decoded at bit 0: libjpeg stores a value shifted to
// its bit in 16 bits, where a large one may come out 0, and the decisions it
// took are only known from the value itself.
boolean jpegArithMcu(j_decompress_ptr info, JBLOCKROW* data) {
    JpegBudget* budget = jpegBudgetOf(info);
    const bool first = info->progressive_mode && info->Ah == 0;
    bool restart = false;  // as libjpeg counts them: a restart marker is read before this MCU
    if (info->restart_interval) {
        if (budget->untilRestart == 0) {
            restart = true;
            budget->untilRestart = info->restart_interval;
            std::fill(std::begin(budget->lastDc), std::end(budget->lastDc), 0);
        }
        --budget->untilRestart;
    }
    const size_t before = info->src->bytes_in_buffer;
    const int al = info->Al;
    if (first) info->Al = 0;
    boolean done = budget->decodeMcu(info, data);
    info->Al = al;
    const size_t after = info->src->bytes_in_buffer;
    int64_t decisions = 0, positions = 0;
    for (int b = 0; b < info->blocks_in_MCU; ++b) {
        JCOEF* block = data[b][0];
        if (!info->progressive_mode) {
            decisions += jpegArithDc(budget, info->MCU_membership[b], block[0]);
            decisions += jpegArithFirst(block, budget->band, 1, DCTSIZE2 - 1, 0);
        } else if (info->Ss == 0 && info->Ah == 0) {
            decisions += jpegArithDc(budget, info->MCU_membership[b], block[0]);
            block[0] = static_cast<JCOEF>(static_cast<unsigned>(static_cast<uint16_t>(block[0])) << al);
        } else if (info->Ss == 0) {
            decisions += 1;
        } else if (first) {
            decisions += jpegArithFirst(block, budget->band, info->Ss, info->Se, al);
        } else {
            decisions += jpegArithRefine(block, budget->band, budget->upToEnd, info->Ss, info->Se, al, &positions);
        }
    }
    int64_t bytes = before > after ? static_cast<int64_t>(before - after) : 0;
    if (restart) bytes = std::max<int64_t>(0, bytes - kJpegRestartBytes);
    jpegSpend(info, decisions * kJpegArithDecision + positions * kJpegArithPosition + bytes * kJpegArithByte);
    return done;
}

// libjpeg's arithmetic decoder gives up on a block (and the rest of the scan
// up to the next restart) when its zero run walks past the band's end or a
// magnitude runs past 15 bits: the block shows none of those decisions, at
// most a decision at each position and 16 for the magnitude.
void jpegWarning(j_common_ptr common, int level) {
    if (level >= 0) return;
    ++common->err->num_warnings;
    if (common->err->msg_code == JWRN_ARITH_BAD_CODE && common->is_decompressor && common->progress)
        jpegSpend(reinterpret_cast<j_decompress_ptr>(common), (DCTSIZE2 + 16) * kJpegArithDecision);
}

// libjpeg calls this before taking in each part of a scan and while giving
// out rows; a new scan number means a scan whose header has just been read
// and whose decoder is set up.
void jpegCharge(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    JpegBudget* budget = jpegBudgetOf(info);
    const size_t unread = info->src->bytes_in_buffer;
    if (!info->arith_code && unread < budget->unread) {
        int64_t units = std::min(static_cast<int64_t>(budget->unread - unread) * kJpegHuffmanByte, budget->dataCap);
        budget->dataCap -= units;
        jpegSpend(info, units);
    }
    budget->unread = unread;
    if (info->input_scan_number == budget->charged) return;
    budget->charged = info->input_scan_number;
    if (!jpegScanInOrder(info, budget)) jpegFail(common);
    const int64_t mcus = static_cast<int64_t>(info->MCUs_per_row) * info->MCU_rows_in_scan;
    const int64_t blocks = mcus * info->blocks_in_MCU;
    const int64_t width = info->progressive_mode ? info->Se - info->Ss + 1 : DCTSIZE2;
    int64_t units = kJpegScanSetup + info->MCU_rows_in_scan * kJpegScanRow + blocks * kJpegBlockVisit;
    if (info->restart_interval) units += mcus / info->restart_interval * kJpegRestart;
    if (info->arith_code) {
        units += blocks * kJpegArithBlock;
        if (info->entropy->decode_mcu != jpegArithMcu) {
            budget->decodeMcu = info->entropy->decode_mcu;
            info->entropy->decode_mcu = jpegArithMcu;
        }
        budget->band = info->progressive_mode ? jpegBand(info->Ss, info->Se) : jpegBand(1, DCTSIZE2 - 1);
        budget->upToEnd = jpegBand(1, info->Se);
        budget->untilRestart = info->restart_interval;
        std::fill(std::begin(budget->lastDc), std::end(budget->lastDc), 0);
    } else {
        if (info->progressive_mode && info->Ss > 0 && info->Ah > 0) units += blocks * width * kJpegHuffmanPosition;
        budget->dataCap = blocks * width * kJpegHuffmanCoefficient;
    }
    jpegSpend(info, units);
}

// Kept free of C++ objects with destructors between setjmp and longjmp; the
// output vector lives in the caller.
bool decodeJpegInto(std::string_view bytes, int64_t maxPixels, int wantWidth, int wantHeight, int& width, int& height,
                    std::vector<uint32_t>* out, std::vector<unsigned char>* row) {
    jpeg_decompress_struct info;
    JpegError err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegFail;
    err.mgr.output_message = jpegQuiet;
    err.mgr.emit_message = jpegWarning;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // Among the scales whose output fits the pixel limit, the smallest that
    // still covers the wanted size, else the largest that fits; libjpeg then
    // never makes the full-size pixels.
    info.scale_num = 1;
    unsigned chosen = 0;
    for (unsigned denom : {1u, 2u, 4u, 8u}) {
        info.scale_denom = denom;
        jpeg_calc_output_dimensions(&info);
        if (static_cast<int64_t>(info.output_width) * info.output_height > maxPixels) continue;
        bool covers = static_cast<int>(info.output_width) >= wantWidth && static_cast<int>(info.output_height) >= wantHeight;
        if (covers) {
            chosen = denom;
            continue;
        }
        if (chosen == 0) chosen = denom;
        break;
    }
    info.scale_denom = chosen ? chosen : 8;
    jpeg_calc_output_dimensions(&info);
    // A progressive file keeps every coefficient of the full image; past what an
    // allowed image needs, libjpeg stops with an error instead of taking it.
    info.mem->max_memory_to_use = static_cast<long>(std::min<int64_t>(maxPixels, ImageCodec::kMaxPixels) * 8);
    int w = static_cast<int>(info.output_width), h = static_cast<int>(info.output_height);
    if (!sizeAllowed(w, h) || static_cast<int64_t>(w) * h > maxPixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    JpegBudget budget{};
    budget.mgr.progress_monitor = jpegCharge;
    const int64_t output = static_cast<int64_t>(w) * h * kJpegOutputPixel;
    budget.left = kJpegBudgetTimes * (jpegOrdinaryScans(&info) + output) - output;
    budget.unread = info.src->bytes_in_buffer;
    std::memset(budget.sent, -1, sizeof budget.sent);
    info.progress = &budget.mgr;
    jpeg_start_decompress(&info);
    if (static_cast<int>(info.output_width) != w || static_cast<int>(info.output_height) != h) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    out->resize(static_cast<size_t>(w) * h);
    row->resize(static_cast<size_t>(w) * info.output_components);
    while (info.output_scanline < info.output_height) {
        size_t y = info.output_scanline;
        unsigned char* rows[1] = {row->data()};
        jpeg_read_scanlines(&info, rows, 1);
        uint32_t* dst = out->data() + y * w;
        const unsigned char* p = row->data();
        for (int x = 0; x < w; ++x) {
            uint32_t r, g, b;
            if (cmyk) {  // Adobe's inverted CMYK
                unsigned k = p[3];
                r = p[0] * k / 255;
                g = p[1] * k / 255;
                b = p[2] * k / 255;
                p += 4;
            } else {
                r = p[0];
                g = p[1];
                b = p[2];
                p += 3;
            }
            dst[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    width = w;
    height = h;
    return true;
}

// The size of a width x height picture fitted inside a box, keeping its
// shape; unchanged when it already fits.
void fitInside(int width, int height, int maxWidth, int maxHeight, int& outWidth, int& outHeight) {
    outWidth = width;
    outHeight = height;
    if (width <= maxWidth && height <= maxHeight) return;
    double scale = std::min(static_cast<double>(maxWidth) / width, static_cast<double>(maxHeight) / height);
    outWidth = std::clamp(static_cast<int>(width * scale + 0.5), 1, maxWidth);
    outHeight = std::clamp(static_cast<int>(height * scale + 0.5), 1, maxHeight);
}

// Averages each target pixel over the source pixels it covers. Premultiplied
// ARGB averages channel by channel.
std::vector<uint32_t> scaleDown(const std::vector<uint32_t>& source, int width, int height, int toWidth,
                                int toHeight) {
    std::vector<uint32_t> out(static_cast<size_t>(toWidth) * toHeight);
    std::vector<int> x0(toWidth + 1);
    for (int x = 0; x <= toWidth; ++x) x0[x] = static_cast<int>(static_cast<int64_t>(x) * width / toWidth);
    for (int ty = 0; ty < toHeight; ++ty) {
        int y0 = static_cast<int>(static_cast<int64_t>(ty) * height / toHeight);
        int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(ty + 1) * height / toHeight));
        for (int tx = 0; tx < toWidth; ++tx) {
            int xa = x0[tx], xb = std::max(xa + 1, x0[tx + 1]);
            uint64_t a = 0, r = 0, g = 0, b = 0;
            for (int y = y0; y < y1; ++y) {
                const uint32_t* row = source.data() + static_cast<size_t>(y) * width;
                for (int x = xa; x < xb; ++x) {
                    uint32_t p = row[x];
                    a += p >> 24;
                    r += (p >> 16) & 0xFF;
                    g += (p >> 8) & 0xFF;
                    b += p & 0xFF;
                }
            }
            uint64_t n = static_cast<uint64_t>(y1 - y0) * static_cast<uint64_t>(xb - xa);
            auto avg = [n](uint64_t sum) { return static_cast<uint32_t>((sum + n / 2) / n); };
            out[static_cast<size_t>(ty) * toWidth + tx] = avg(a) << 24 | avg(r) << 16 | avg(g) << 8 | avg(b);
        }
    }
    return out;
}

}  // namespace

std::vector<uint32_t> ImageCodec::averagedDown(const std::vector<uint32_t>& pixels, int width, int height,
                                               int toWidth, int toHeight) {
    return scaleDown(pixels, width, height, toWidth, toHeight);
}

std::optional<ImageCodec::Header> ImageCodec::readHeader(std::string_view bytes) {
    if (auto h = pngHeader(bytes)) return h;
    return jpegHeader(bytes);
}

bool ImageCodec::decode(std::string_view bytes, int& width, int& height, std::vector<uint32_t>& pixels) {
    return decode(bytes, width, height, pixels, kMaxPixels);
}

bool ImageCodec::decode(std::string_view bytes, int& width, int& height, std::vector<uint32_t>& pixels,
                        int64_t maxPixels) {
    return decode(bytes, width, height, pixels, maxPixels, std::numeric_limits<int>::max(),
                  std::numeric_limits<int>::max());
}

bool ImageCodec::decode(std::string_view bytes, int& width, int& height, std::vector<uint32_t>& pixels,
                        int64_t maxPixels, int maxWidth, int maxHeight) {
    pixels.clear();
    auto header = readHeader(bytes);
    if (!header || maxPixels < 1 || maxWidth < 1 || maxHeight < 1) return false;
    if (header->kind == Kind::PNG && static_cast<int64_t>(header->width) * header->height > maxPixels) return false;
    int wantWidth = 0, wantHeight = 0;
    fitInside(header->width, header->height, maxWidth, maxHeight, wantWidth, wantHeight);
    std::vector<unsigned char> row;
    int w = 0, h = 0;
    bool ok = header->kind == Kind::PNG
                  ? decodePng(bytes, w, h, pixels)
                  : decodeJpegInto(bytes, maxPixels, wantWidth, wantHeight, w, h, &pixels, &row);
    if (!ok) {
        pixels.clear();
        return false;
    }
    int fitWidth = 0, fitHeight = 0;
    fitInside(w, h, maxWidth, maxHeight, fitWidth, fitHeight);
    if (fitWidth != w || fitHeight != h) {
        pixels = scaleDown(pixels, w, h, fitWidth, fitHeight);
        w = fitWidth;
        h = fitHeight;
    }
    width = w;
    height = h;
    return true;
}

}  // namespace platform
