#include "platform/graphics/JpegCost.h"

// clang-format off
#include <jerror.h>
extern "C" {
#include <jpegint.h>  // the entropy decoder's routine for each MCU, the zigzag order
}
// clang-format on

// The charge reads libjpeg-turbo's internals: it wraps the entropy decoder's
// routine for each MCU and moves a scan's bit while an MCU decodes. Those are
// no interface, so another release is taken up only by a deliberate step,
// with the calibration tool run on it.
#if !defined(LIBJPEG_TURBO_VERSION_NUMBER) || LIBJPEG_TURBO_VERSION_NUMBER < 2001000 || \
    LIBJPEG_TURBO_VERSION_NUMBER >= 2002000
#error "The JPEG cost model is written against libjpeg-turbo 2.1.x"
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <iterator>

namespace platform {

// What libjpeg-turbo 2.1 does for a file, and what each part is charged:
//
// - Every file is set up once. Every scan reads its markers and, when
//   Huffman-coded, makes its tables ready, then walks its MCU rows, each block
//   of its components, and each restart marker.
// - Huffman-coded data (jdhuff.c, jdphuff.c): the bytes read, each time
//   libjpeg reports a row; a DC scan's code for each block as it starts; and
//   after each MCU of an AC scan, from the block itself, whether a
//   progressive scan read it at all (a block in a run of empty ones is
//   passed over), the codes read (one for each value a first scan or a
//   sequential block found; a refinement's new values), a refinement's walk
//   over every position of its band, its correction bit for each value sent
//   before, those that are 1, and where
//   the walk turns between zeros and values sent before: the branches that a
//   photograph's blocks take at random, and a file made to repeat itself
//   does not. A sequential scan decoded to each block's mean (at 1/8) reads
//   every code but keeps no AC value: its bytes are charged for them.
// - Arithmetic-coded data (jdarith.c), after each MCU, from the decisions
//   libjpeg took: one at each position up to the last value found and each
//   end-of-band decision, a value's sign and magnitude decisions, in a
//   refinement the positions it looks back over for the last value sent
//   before; each value of a first scan whose run of zeros or value differs
//   from the last one's (where the decisions turn: a photograph's at random,
//   a file that repeats one value never); and each byte read, which stands
//   for the decisions that went against the odds. A restart also starts
//   fresh statistics.
// - The output: each block given out, its inverse transform to the size the
//   scale gives it, smoothing first where a progressive file left low
//   coefficients unrefined (jdcoefct.c), each upsampled sample of a
//   subsampled component and each pixel's colour conversion and copy.
//
// The prices come from tools/jpeg_cost_calibration.cpp, which decodes a corpus
// of every colour space, sampling, coding and progression, honest and hostile,
// at each scale, and writes each term's count against the time taken;
// tools/jpeg_cost_fit.py fits them to a few such runs. They are fitted
// together, so a term that moves with another (an 8 x 8 transform
// and its 64 pixels) may carry the other's share, and some are priced at 0,
// still counted for the tool. A decode is timed as the app meets a file,
// once and after other files' decodes: a file decoded over and over is
// learnt by the processor's branch predictor, which made small pictures
// look two to three times cheaper than they are. Timed so, a decode's
// set-up alone comes to 18 us.
namespace {

struct Price {
    JpegCost::Term term;
    const char* name;
    int64_t units;  // tenths of a nanosecond
};

// In the order of the terms.
constexpr Price kPrices[] = {
    {JpegCost::kFile, "file", 177292},
    {JpegCost::kScan, "scan", 231},
    {JpegCost::kHuffmanTable, "huffman-table", 0},
    {JpegCost::kRow, "row", 92},
    {JpegCost::kBlock, "block", 80},
    {JpegCost::kArithBlock, "arith-block", 141},
    {JpegCost::kRefineBlock, "refine-block", 94},
    {JpegCost::kHuffmanDataBlock, "huffman-data-block", 193},
    {JpegCost::kRestart, "restart", 255},
    {JpegCost::kArithRestart, "arith-restart", 0},
    {JpegCost::kHuffmanSymbol, "huffman-symbol", 58},
    {JpegCost::kHuffmanFirst, "huffman-first", 0},
    {JpegCost::kHuffmanBit, "huffman-bit", 53},
    {JpegCost::kHuffmanOne, "huffman-one", 0},
    {JpegCost::kHuffmanTurn, "huffman-turn", 355},
    {JpegCost::kHuffmanPosition, "huffman-position", 8},
    {JpegCost::kHuffmanByte, "huffman-byte", 93},
    {JpegCost::kHuffmanScanByte, "huffman-scan-byte", 16},
    {JpegCost::kHuffmanUnseen, "huffman-unseen", 0},
    {JpegCost::kArithDecision, "arith-decision", 31},
    {JpegCost::kArithPosition, "arith-position", 15},
    {JpegCost::kArithTurn, "arith-turn", 461},
    {JpegCost::kArithByte, "arith-byte", 957},
    {JpegCost::kBuffered, "buffered", 13},
    {JpegCost::kOutputBlock, "output-block", 65},
    {JpegCost::kIdct8, "idct8", 0},
    {JpegCost::kIdct4, "idct4", 21},
    {JpegCost::kIdct2, "idct2", 8},
    {JpegCost::kSmoothBlock, "smooth", 0},
    {JpegCost::kUpsampled, "upsampled", 0},
    {JpegCost::kPixel, "pixel", 31},
    {JpegCost::kCmykPixel, "cmyk-pixel", 0},
    {JpegCost::kYcckPixel, "ycck-pixel", 0},
};
static_assert(std::size(kPrices) == JpegCost::kTerms);
static_assert([] {
    for (int t = 0; t < JpegCost::kTerms; ++t)
        if (kPrices[t].term != t) return false;
    return true;
}());

constexpr int64_t priceOf(JpegCost::Term term) { return kPrices[term].units; }

// An ordinary file (libjpeg's progression at quality 85 of a photograph):
// what its scans take, each block of a component that carries a picture's
// detail (grey, brightness, black, or any component of RGB and CMYK) and of
// a colour difference component, as charged for the calibration tool's
// ordinary files. A photograph made smaller keeps its scene, so the shorter
// the picture's shorter side, the more detail each block carries: a block
// costs (side + kOrdinarySide) / side times what it does in a large picture,
// the side taken as kOrdinarySmallestSide at least (a block holds no more
// than noise, however small the picture).
// The budget counts an ordinary file at kOrdinaryShare percent of its
// charge, where the calibration puts the most files within both promises
// (three ordinary files' time decodes, five's is refused).
constexpr int64_t kOrdinaryDetailBlock = 4955;
constexpr int64_t kOrdinaryColourBlock = 1982;
constexpr int64_t kOrdinarySide = 35;
constexpr int64_t kOrdinarySmallestSide = 48;
constexpr int64_t kOrdinaryShare = 80;

// The positions of a block (natural order) equal to `a` or `b`, as a mask.
uint64_t equalTo(const JCOEF* block, JCOEF a, JCOEF b) {
    uint64_t mask = 0;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(a), vb = _mm_set1_epi16(b);
    for (int i = 0; i < DCTSIZE2; i += 16) {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + i + 8));
        const __m128i lowHit = _mm_or_si128(_mm_cmpeq_epi16(low, va), _mm_cmpeq_epi16(low, vb));
        const __m128i highHit = _mm_or_si128(_mm_cmpeq_epi16(high, va), _mm_cmpeq_epi16(high, vb));
        mask |= static_cast<uint64_t>(_mm_movemask_epi8(_mm_packs_epi16(lowHit, highHit)) & 0xFFFF) << i;
    }
#else
    for (int i = 0; i < DCTSIZE2; ++i) mask |= static_cast<uint64_t>(block[i] == a || block[i] == b) << i;
#endif
    return mask;
}

// The positions of a block whose value has `bit` set in its magnitude.
uint64_t withBitOf(const JCOEF* block, JCOEF bit) {
    uint64_t mask = 0;
#if defined(__SSE2__)
    const __m128i vbit = _mm_set1_epi16(bit), zero = _mm_setzero_si128();
    auto clear = [&](const JCOEF* at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i sign = _mm_srai_epi16(v, 15);
        const __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(v, sign), sign);
        return _mm_cmpeq_epi16(_mm_and_si128(magnitude, vbit), zero);
    };
    for (int i = 0; i < DCTSIZE2; i += 16)
        mask |=
            static_cast<uint64_t>(~_mm_movemask_epi8(_mm_packs_epi16(clear(block + i), clear(block + i + 8))) & 0xFFFF)
            << i;
#else
    for (int i = 0; i < DCTSIZE2; ++i)
        mask |= static_cast<uint64_t>(((block[i] < 0 ? -block[i] : block[i]) & bit) != 0) << i;
#endif
    return mask;
}

// The positions of a block holding a value other than 0.
uint64_t nonzeroOf(const JCOEF* block) { return ~equalTo(block, 0, 0); }

// A mask of positions in natural order made one in zigzag order (bit k for
// the k-th coefficient sent), a byte at a time.
uint64_t zigzagOf(uint64_t natural) {
    static const auto tables = [] {
        std::array<std::array<uint64_t, 256>, 8> t{};
        for (int part = 0; part < 8; ++part)
            for (int byte = 0; byte < 256; ++byte)
                for (int bit = 0; bit < 8; ++bit)
                    if (byte >> bit & 1) {
                        const int position = part * 8 + bit;
                        for (int k = 0; k < DCTSIZE2; ++k)
                            if (jpeg_natural_order[k] == position) t[part][byte] |= uint64_t{1} << k;
                    }
        return t;
    }();
    uint64_t zigzag = 0;
    for (int part = 0; part < 8; ++part) zigzag |= tables[part][natural >> (part * 8) & 0xFF];
    return zigzag;
}

// Bits from..to of a mask (zigzag order), from and to within 0..63; none when
// from > to.
uint64_t bitsOf(int from, int to) {
    if (from > to) return 0;
    const uint64_t upTo = to == 63 ? ~uint64_t{0} : (uint64_t{1} << (to + 1)) - 1;
    return upTo & ~((uint64_t{1} << from) - 1);
}

// The highest bit set, or `otherwise` for none.
int highestOf(uint64_t mask, int otherwise) { return mask ? 63 - std::countl_zero(mask) : otherwise; }

// The positions (natural order) whose zigzag index lies in [from, to]; from
// and to within 0..63.
uint64_t bandOf(int from, int to) {
    uint64_t band = 0;
    for (int k = from; k <= to; ++k) band |= uint64_t{1} << jpeg_natural_order[k];
    return band;
}

// libjpeg's arithmetic decoder codes a value v other than 0 as a sign, then
// |v| - 1 as a magnitude class and the bits below its top one.
int64_t arithValue(int v) {
    unsigned rest = static_cast<unsigned>(v < 0 ? -v : v) - 1;
    return 1 + (rest == 0 ? 1 : 2 * std::bit_width(rest));
}

// The values of a band (`zigzag`, from ss) whose run of zeros before them,
// or whose value, differs from the last value's before them in the scan
// (`lastRun`, `lastValue`, carried from block to block). There libjpeg's
// decisions go another way than they went last: in a photograph at random,
// in a file that repeats one value never, and the processor foresees those.
int64_t arithTurns(const JCOEF* block, uint64_t zigzag, int ss, int& lastRun, int& lastValue) {
    int64_t turns = 0;
    int before = ss - 1;
    for (uint64_t m = zigzag; m; m &= m - 1) {
        const int k = std::countr_zero(m);
        const int run = k - before - 1, value = block[jpeg_natural_order[k]];
        turns += run != lastRun || value != lastValue;
        lastRun = run;
        lastValue = value;
        before = k;
    }
    return turns;
}

// The decisions for the first values of a band: one at each position up to
// the last value, an end-of-band decision before each run and at the end,
// and each value's own; its turns (arithTurns) are added to `turns`. With
// `shift`, the values (decoded unshifted, see arithMcu) are then moved up to
// their bit as libjpeg would have.
int64_t arithFirst(JCOEF* block, uint64_t band, int ss, int se, int shift, int& lastRun, int& lastValue,
                   int64_t* turns) {
    const uint64_t values = nonzeroOf(block) & band;
    const uint64_t zigzag = zigzagOf(values);
    *turns += arithTurns(block, zigzag, ss, lastRun, lastValue);
    int64_t decisions = 0;
    for (uint64_t m = values; m; m &= m - 1) {
        JCOEF& c = block[std::countr_zero(m)];
        decisions += arithValue(c);
        c = static_cast<JCOEF>(static_cast<unsigned>(static_cast<uint16_t>(c)) << shift);
    }
    const int last = highestOf(zigzag, ss - 1);
    return decisions + (last - ss + 1) + std::popcount(values) + (last < se ? 1 : 0);
}

// The decisions for refining a band at bit `al`: libjpeg first looks back
// from the band's end for the last value sent before (`positions` counts those
// looked at), then walks the band up to that value or the last new one (±1 at
// the bit, as every value sent before is a multiple of the bit above), a
// decision at each position, a sign for each new value, and an end-of-band
// decision wherever a new value may still follow past the old ones.
int64_t arithRefine(const JCOEF* block, uint64_t upToEnd, int ss, int se, int al, int64_t* positions) {
    const uint64_t nonzero = nonzeroOf(block) & upToEnd;
    if (!nonzero) {  // an empty block: libjpeg looks back to its start, then reads an end of band
        *positions += se;
        return 1;
    }
    const JCOEF bit = static_cast<JCOEF>(1 << al);
    const uint64_t fresh = zigzagOf(equalTo(block, bit, static_cast<JCOEF>(-bit)) & nonzero) & bitsOf(ss, se);
    const int old = highestOf(zigzagOf(nonzero) & ~fresh, 0);
    *positions += se - old;
    const int last = std::max({old, ss - 1, highestOf(fresh, 0)});
    *positions += last - ss + 1;
    const int freshPastOld = std::popcount(fresh & ~bitsOf(0, old));
    return (last - ss + 1) + std::popcount(fresh) + freshPastOld + (last < se ? 1 : 0);
}

// Which inverse transform libjpeg runs for a component decoded to
// `size` x `size` samples a block.
JpegCost::Term idctOf(int size) {
    if (size <= 2) return JpegCost::kIdct2;
    if (size <= 4) return JpegCost::kIdct4;
    return JpegCost::kIdct8;
}

// Whether the component's blocks carry a picture's detail: all but a YCbCr
// or YCCK file's two colour difference components.
bool carriesDetail(j_decompress_ptr info, int component) {
    const bool difference = info->jpeg_color_space == JCS_YCbCr || info->jpeg_color_space == JCS_YCCK;
    return !difference || component == 0 || component == 3;
}

// The output pass, whatever the file's scans: the units, and the count of
// each term when `counts` is given.
int64_t outputUnits(j_decompress_ptr info, int64_t* counts) {
    int64_t units = 0;
    auto add = [&](JpegCost::Term term, int64_t n) {
        units += n * priceOf(term);
        if (counts) counts[term] += n;
    };
    const int64_t pixels = static_cast<int64_t>(info->output_width) * info->output_height;
    for (int c = 0; c < info->num_components; ++c) {
        const jpeg_component_info& comp = info->comp_info[c];
        const int64_t blocks = static_cast<int64_t>(comp.width_in_blocks) * comp.height_in_blocks;
        add(JpegCost::kOutputBlock, blocks);
        if (comp.DCT_scaled_size > 1) add(idctOf(comp.DCT_scaled_size), blocks);
        if (info->buffered_image || jpeg_has_multiple_scans(info)) add(JpegCost::kBuffered, blocks);
        if (comp.downsampled_width < info->output_width || comp.downsampled_height < info->output_height)
            add(JpegCost::kUpsampled, pixels);
    }
    add(JpegCost::kFile, 1);
    add(JpegCost::kPixel, pixels);
    if (info->out_color_space == JCS_CMYK) add(JpegCost::kCmykPixel, pixels);
    if (info->jpeg_color_space == JCS_YCCK) add(JpegCost::kYcckPixel, pixels);
    return units;
}

}  // namespace

// The charge's routines, which libjpeg calls through the progress monitor,
// the entropy decoder's routine for each MCU and the warning handler.
struct JpegCostCharge {
    static JpegCost* of(j_decompress_ptr info) { return reinterpret_cast<JpegCost*>(info->progress); }

    // Stops the decode through libjpeg's error handler, as for a damaged file.
    static void fail(j_decompress_ptr info, int code) {
        info->err->msg_code = code;
        info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
    }

    static void add(JpegCost* cost, JpegCost::Term term, int64_t n) {
        cost->counts_[term] += n;
        cost->left_ -= n * priceOf(term);
    }

    static void settle(j_decompress_ptr info, JpegCost* cost) {
        if (cost->left_ < 0) fail(info, JERR_IMAGE_TOO_BIG);
    }

    static void charge(j_decompress_ptr info, JpegCost* cost, JpegCost::Term term, int64_t n) {
        add(cost, term, n);
        settle(info, cost);
    }

    // The band and bits of the scan just read, checked before any of them is
    // used: a progressive scan's as its header gives them (libjpeg refuses a
    // band past coefficient 63 or a bit past 13, and so does this, whatever
    // libjpeg does), a sequential scan's the whole block at bit 0, whatever
    // its header says (libjpeg only warns of that).
    static bool takeScan(j_decompress_ptr info, JpegCost* cost) {
        if (!info->progressive_mode) {
            cost->ss_ = 0;
            cost->se_ = DCTSIZE2 - 1;
            cost->ah_ = cost->al_ = 0;
            return true;
        }
        if (info->Ss < 0 || info->Ss > info->Se || info->Se >= DCTSIZE2 || info->Ah < 0 || info->Ah > 13 ||
            info->Al < 0 || info->Al > 13)
            return false;
        cost->ss_ = info->Ss;
        cost->se_ = info->Se;
        cost->ah_ = info->Ah;
        cost->al_ = info->Al;
        return true;
    }

    // Whether the scan just read sends only what was not sent before, in
    // order (see JpegCost.h); records what it sends.
    static bool inOrder(j_decompress_ptr info, JpegCost* cost) {
        for (int i = 0; i < info->comps_in_scan; ++i) {
            const int index = info->cur_comp_info[i]->component_index;
            if (index < 0 || index >= MAX_COMPONENTS) return false;
            signed char* sent = cost->sent_[index];
            if (!info->progressive_mode) {
                if (sent[0] >= 0) return false;
                sent[0] = 0;
                continue;
            }
            if (cost->ss_ > 0 && sent[0] < 0) return false;
            for (int k = cost->ss_; k <= cost->se_; ++k) {
                if (sent[k] != (cost->ah_ == 0 ? -1 : cost->ah_)) return false;
                sent[k] = static_cast<signed char>(cost->al_);
            }
        }
        return true;
    }

    // Counts a restart marker read before this MCU, as libjpeg counts them;
    // true when one is.
    static bool restartBefore(j_decompress_ptr info, JpegCost* cost) {
        if (!info->restart_interval) return false;
        bool restart = cost->untilRestart_ == 0;
        if (restart) {
            cost->untilRestart_ = info->restart_interval;
            std::fill(std::begin(cost->lastDc_), std::end(cost->lastDc_), 0);
        }
        --cost->untilRestart_;
        return restart;
    }

    static int64_t bytesRead(j_decompress_ptr info, size_t before, bool restart) {
        const size_t after = info->src->bytes_in_buffer;
        int64_t bytes = before > after ? static_cast<int64_t>(before - after) : 0;
        // Less the marker and the bytes that end the segment before it.
        return restart ? std::max<int64_t>(0, bytes - 4) : bytes;
    }

    // The decisions for the DC of a block of the scan's component `ci`:
    // whether it differs from the last one, and the difference (libjpeg keeps
    // DC values in 16 bits, so the difference is taken there too).
    static int64_t arithDc(JpegCost* cost, int ci, JCOEF dc) {
        int diff = static_cast<int16_t>(static_cast<uint16_t>(dc - cost->lastDc_[ci]));
        cost->lastDc_[ci] = dc;
        return diff == 0 ? 1 : 1 + arithValue(diff);
    }

    // libjpeg's decoding of an MCU of a sequential Huffman-coded scan, then
    // the codes it read: a DC and each AC value of each block (whose bytes
    // the monitor charges).
    static boolean huffmanSequentialMcu(j_decompress_ptr info, JBLOCKROW* data) {
        JpegCost* cost = of(info);
        boolean done = cost->decodeMcu_(info, data);
        int64_t symbols = 0;
        for (int b = 0; b < info->blocks_in_MCU; ++b)
            if (cost->seen_[b]) symbols += 1 + std::popcount(nonzeroOf(data[b][0]) & ~uint64_t{1});
        charge(info, cost, JpegCost::kHuffmanSymbol, symbols);
        return done;
    }

    // The positions of a band of a block holding a value other than 0, or
    // equal to ±bit; narrow bands (as scripts of many scans send) looked at
    // one by one.
    static uint64_t inBand(const JpegCost* cost, const JCOEF* block) {
        if (cost->se_ - cost->ss_ < 4) {
            uint64_t mask = 0;
            for (int k = cost->ss_; k <= cost->se_; ++k)
                if (block[jpeg_natural_order[k]] != 0) mask |= uint64_t{1} << jpeg_natural_order[k];
            return mask;
        }
        return nonzeroOf(block) & cost->band_;
    }

    // libjpeg's decoding of a block of a first AC scan, then the codes it
    // read: one for each value found.
    static boolean huffmanFirstMcu(j_decompress_ptr info, JBLOCKROW* data) {
        JpegCost* cost = of(info);
        boolean done = cost->decodeMcu_(info, data);
        const JCOEF* block = data[0][0];
        int values = 0;
        if (cost->se_ - cost->ss_ < 4) {
            for (int k = cost->ss_; k <= cost->se_; ++k) values += block[jpeg_natural_order[k]] != 0;
        } else {
            values = std::popcount(nonzeroOf(block) & cost->band_);
        }
        if (values) {
            add(cost, JpegCost::kHuffmanDataBlock, 1);
            charge(info, cost, JpegCost::kHuffmanFirst, values);
        }
        return done;
    }

    // libjpeg's decoding of a block of an AC refinement, then the codes it
    // read for new values (±1 at the bit, as every value sent before is a
    // multiple of the bit above), its correction bit for each value sent
    // before and those of 1, and where its walk along the band turns between
    // positions still zero and values sent before: the branches that a
    // photograph's blocks take at random.
    static boolean huffmanRefineMcu(j_decompress_ptr info, JBLOCKROW* data) {
        JpegCost* cost = of(info);
        boolean done = cost->decodeMcu_(info, data);
        const JCOEF* block = data[0][0];
        const uint64_t values = inBand(cost, block);
        if (!values) return done;
        const JCOEF bit = static_cast<JCOEF>(1 << cost->al_);
        uint64_t fresh = 0, set = 0;
        if (cost->se_ - cost->ss_ < 4) {
            for (uint64_t m = values; m; m &= m - 1) {
                const JCOEF v = block[std::countr_zero(m)];
                if (v == bit || v == -bit)
                    fresh |= m & -m;
                else if ((v < 0 ? -v : v) & bit)
                    set |= m & -m;
            }
        } else {  // without a branch on each value, which would guess as badly as libjpeg's
            fresh = equalTo(block, bit, static_cast<JCOEF>(-bit)) & values;
            set = withBitOf(block, bit) & values & ~fresh;
        }
        const uint64_t history = values & ~fresh;
        const int newValues = std::popcount(fresh), bits = std::popcount(history), ones = std::popcount(set);
        cost->counts_[JpegCost::kHuffmanDataBlock] += 1;
        cost->counts_[JpegCost::kHuffmanSymbol] += newValues;
        cost->counts_[JpegCost::kHuffmanBit] += bits;
        cost->counts_[JpegCost::kHuffmanOne] += ones;
        int64_t units = priceOf(JpegCost::kHuffmanDataBlock) + newValues * priceOf(JpegCost::kHuffmanSymbol) +
                        bits * priceOf(JpegCost::kHuffmanBit) + ones * priceOf(JpegCost::kHuffmanOne);
        if (cost->se_ > cost->ss_ && history) {
            const uint64_t old = zigzagOf(history);
            const int turns = std::popcount((old ^ (old << 1)) & bitsOf(cost->ss_ + 1, cost->se_));
            cost->counts_[JpegCost::kHuffmanTurn] += turns;
            units += turns * priceOf(JpegCost::kHuffmanTurn);
        }
        cost->left_ -= units;
        settle(info, cost);
        return done;
    }

    // libjpeg's decoding of an MCU of an arithmetic-coded scan, then its
    // charge. A first scan is decoded at bit 0: libjpeg stores a value
    // shifted to its bit in 16 bits, where a large one may come out 0, and
    // the decisions it took are only known from the value itself.
    static boolean arithMcu(j_decompress_ptr info, JBLOCKROW* data) {
        JpegCost* cost = of(info);
        const bool first = info->progressive_mode && cost->ah_ == 0;
        const bool restart = restartBefore(info, cost);
        const size_t before = info->src->bytes_in_buffer;
        const int al = cost->al_;
        if (first) info->Al = 0;
        boolean done = cost->decodeMcu_(info, data);
        info->Al = al;
        int64_t decisions = 0, positions = 0, turns = 0;
        for (int b = 0; b < info->blocks_in_MCU; ++b) {
            JCOEF* block = data[b][0];
            if (!info->progressive_mode) {
                decisions += arithDc(cost, info->MCU_membership[b], block[0]);
                decisions +=
                    arithFirst(block, cost->band_, 1, DCTSIZE2 - 1, 0, cost->lastRun_, cost->lastValue_, &turns);
            } else if (cost->ss_ == 0 && cost->ah_ == 0) {
                decisions += arithDc(cost, info->MCU_membership[b], block[0]);
                block[0] = static_cast<JCOEF>(static_cast<unsigned>(static_cast<uint16_t>(block[0])) << al);
            } else if (cost->ss_ == 0) {
                decisions += 1;
            } else if (first) {
                decisions +=
                    arithFirst(block, cost->band_, cost->ss_, cost->se_, al, cost->lastRun_, cost->lastValue_, &turns);
            } else {
                decisions += arithRefine(block, cost->upToEnd_, cost->ss_, cost->se_, al, &positions);
            }
        }
        add(cost, JpegCost::kArithDecision, decisions);
        add(cost, JpegCost::kArithPosition, positions);
        add(cost, JpegCost::kArithTurn, turns);
        add(cost, JpegCost::kArithByte, bytesRead(info, before, restart));
        settle(info, cost);
        return done;
    }

    // libjpeg's arithmetic decoder gives up on a block (and the rest of the
    // scan up to the next restart) when its zero run walks past the band's
    // end or a magnitude runs past 15 bits: the block shows none of those
    // decisions, at most a decision at each position and 16 for the
    // magnitude.
    static void warning(j_common_ptr common, int level) {
        auto* info = reinterpret_cast<j_decompress_ptr>(common);
        JpegCost* cost = of(info);
        cost->passWarning_(common, level);
        if (level < 0 && common->err->msg_code == JWRN_ARITH_BAD_CODE) {
            add(cost, JpegCost::kArithDecision, DCTSIZE2 + 16);
            settle(info, cost);
        }
    }

    // Where a progressive file leaves any of the low coefficients that
    // libjpeg's block smoothing looks at (AC 1-9) unrefined, it smooths
    // every block before its transform (jdcoefct.c, smoothing_ok).
    static bool smoothed(j_decompress_ptr info, const JpegCost* cost) {
        if (!info->progressive_mode || !info->do_block_smoothing) return false;
        bool useful = false;
        for (int c = 0; c < info->num_components; ++c) {
            const JQUANT_TBL* table = info->comp_info[c].quant_table;
            if (!table || cost->sent_[c][0] < 0) return false;
            for (int k = 0; k < 10; ++k)
                if (table->quantval[jpeg_natural_order[k]] == 0) return false;
            for (int k = 1; k < 10; ++k) useful = useful || cost->sent_[c][k] != 0;
        }
        return useful;
    }

    // libjpeg calls this before taking in each part of a scan and while
    // giving out rows; a new scan number means a scan whose header has just
    // been read and whose decoder is set up.
    static void monitor(j_common_ptr common) {
        auto* info = reinterpret_cast<j_decompress_ptr>(common);
        JpegCost* cost = of(info);
        if (info->inputctl->eoi_reached && !cost->smoothingCharged_) {
            cost->smoothingCharged_ = true;
            if (smoothed(info, cost)) {
                int64_t blocks = 0;
                for (int c = 0; c < info->num_components; ++c)
                    blocks +=
                        static_cast<int64_t>(info->comp_info[c].width_in_blocks) * info->comp_info[c].height_in_blocks;
                add(cost, JpegCost::kSmoothBlock, blocks);
                settle(info, cost);
            }
        }
        // The bytes of Huffman-coded data read since the last call (libjpeg
        // calls this for each MCU row it takes in).
        const size_t unread = info->src->bytes_in_buffer;
        if (!info->arith_code && unread < cost->unread_) {
            const int64_t bytes = static_cast<int64_t>(cost->unread_ - unread);
            add(cost, info->progressive_mode ? JpegCost::kHuffmanScanByte : JpegCost::kHuffmanByte, bytes);
            if (cost->unseen_) add(cost, JpegCost::kHuffmanUnseen, bytes);
            settle(info, cost);
        }
        cost->unread_ = unread;
        if (info->input_scan_number == cost->charged_) return;
        cost->charged_ = info->input_scan_number;
        if (!takeScan(info, cost) || !inOrder(info, cost)) fail(info, JERR_BAD_PROGRESSION);
        const int64_t mcus = static_cast<int64_t>(info->MCUs_per_row) * info->MCU_rows_in_scan;
        const int64_t blocks = mcus * info->blocks_in_MCU;
        add(cost, JpegCost::kScan, 1);
        if (!info->arith_code)
            add(cost, JpegCost::kHuffmanTable, info->comps_in_scan * (info->progressive_mode ? 1 : 2));
        add(cost, JpegCost::kRow, info->MCU_rows_in_scan);
        add(cost, JpegCost::kBlock, blocks);
        if (info->arith_code) add(cost, JpegCost::kArithBlock, blocks);
        if (!info->arith_code && cost->ss_ > 0 && cost->ah_ > 0) {
            // A refinement walks every position of its band in every block.
            add(cost, JpegCost::kRefineBlock, blocks);
            add(cost, JpegCost::kHuffmanPosition, blocks * (cost->se_ - cost->ss_ + 1));
        }
        if (!info->arith_code && info->progressive_mode && cost->ss_ == 0) {
            add(cost, JpegCost::kHuffmanSymbol, blocks);  // a DC value, or its bit
            add(cost, JpegCost::kHuffmanDataBlock, blocks);
        }
        if (info->restart_interval) {
            const int64_t restarts = (mcus - 1) / info->restart_interval;
            add(cost, JpegCost::kRestart, restarts);
            if (info->arith_code) add(cost, JpegCost::kArithRestart, restarts * info->comps_in_scan);
        }
        cost->band_ = bandOf(std::max(cost->ss_, 1), cost->se_);
        cost->upToEnd_ = bandOf(1, cost->se_);
        cost->untilRestart_ = info->restart_interval;
        std::fill(std::begin(cost->lastDc_), std::end(cost->lastDc_), 0);
        cost->lastRun_ = cost->lastValue_ = 0;
        cost->unseen_ = false;
        for (int b = 0; b < info->blocks_in_MCU && b < D_MAX_BLOCKS_IN_MCU; ++b) {
            cost->seen_[b] = info->cur_comp_info[info->MCU_membership[b]]->DCT_scaled_size > 1;
            cost->unseen_ = cost->unseen_ || !cost->seen_[b];
        }
        // libjpeg sets its routine as each scan starts (or once, for a
        // sequential Huffman-coded file); the charge's own goes in its place.
        // A progressive Huffman-coded DC scan is charged as it starts.
        auto current = info->entropy->decode_mcu;
        const bool ours = current == arithMcu || current == huffmanSequentialMcu || current == huffmanFirstMcu ||
                          current == huffmanRefineMcu;
        if (!ours) cost->decodeMcu_ = current;
        decltype(current) routine = info->arith_code          ? arithMcu
                                    : !info->progressive_mode ? huffmanSequentialMcu
                                    : cost->ss_ == 0          ? nullptr
                                    : cost->ah_ == 0          ? huffmanFirstMcu
                                                              : huffmanRefineMcu;
        info->entropy->decode_mcu = routine ? routine : cost->decodeMcu_;
        settle(info, cost);
    }
};

int64_t JpegCost::price(Term term) { return priceOf(term); }

const char* JpegCost::name(Term term) { return kPrices[term].name; }

int64_t JpegCost::ordinary(j_decompress_ptr info) {
    // libjpeg's progression: two DC scans and four of AC for one component
    // or each of the components, but for YCbCr, whose colour components
    // take two of AC each.
    const int components = info->num_components;
    const int scans = components == 3 && info->jpeg_color_space == JCS_YCbCr ? 10 : 2 + 4 * components;
    int64_t units = scans * (priceOf(kScan) + priceOf(kHuffmanTable));
    const int64_t side = std::max<int64_t>(kOrdinarySmallestSide, std::min(info->image_width, info->image_height));
    for (int c = 0; c < components; ++c) {
        const jpeg_component_info& comp = info->comp_info[c];
        const int64_t blocks = static_cast<int64_t>(comp.width_in_blocks) * comp.height_in_blocks;
        units += blocks * (carriesDetail(info, c) ? kOrdinaryDetailBlock : kOrdinaryColourBlock) *
                 (side + kOrdinarySide) / side;
    }
    units += outputUnits(info, nullptr);
    return units * kOrdinaryShare / 100;
}

JpegCost::JpegCost(j_decompress_ptr info, int64_t budget) : mgr_{}, budget_(budget), left_(budget) {
    mgr_.progress_monitor = JpegCostCharge::monitor;
    passWarning_ = info->err->emit_message;
    std::memset(sent_, -1, sizeof sent_);
    unread_ = info->src->bytes_in_buffer;
    info->progress = &mgr_;
    info->err->emit_message = JpegCostCharge::warning;
    // Every file is set up and makes its output at the chosen scale.
    left_ -= outputUnits(info, counts_);
    JpegCostCharge::settle(info, this);
}

}  // namespace platform
