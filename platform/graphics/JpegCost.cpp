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

using detail::JpegCharge;

namespace {

// libjpeg decodes every scan of a file, and what a scan costs is not what it
// carries: a scan of a few bytes (one run of empty blocks) still visits every
// block of its components, and an arithmetic-coded scan makes a decision at
// each coefficient position it walks, nearly free in bits when the decisions
// are the expected ones. So the decoder's work is charged as it goes, in
// units of about a nanosecond of a release build (measured on a 2 GHz Xeon),
// and past a budget the decode stops as for a damaged file.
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
constexpr int64_t kJpegScanRow = 50;  // each MCU row of a scan
constexpr int64_t kJpegBlockVisit = 33;
constexpr int64_t kJpegRestart = 150;
constexpr int64_t kJpegHuffmanPosition = 1;  // each position of a refined band, a block
constexpr int64_t kJpegHuffmanByte = 75;
constexpr int64_t kJpegHuffmanCoefficient = 30;  // at most, each position of a band, a block
constexpr int64_t kJpegArithBlock = 25;          // beyond the visit
constexpr int64_t kJpegArithDecision = 9;
constexpr int64_t kJpegArithPosition = 4;  // each position a refinement looks back over or walks
constexpr int64_t kJpegArithByte = 230;
constexpr int64_t kJpegRestartBytes = 4;  // a marker and the end of the segment before it
constexpr int64_t kJpegOrdinaryScans = 10;
constexpr int64_t kJpegOrdinaryLumaBlock = 900;
constexpr int64_t kJpegOrdinaryChromaBlock = 400;
constexpr int64_t kJpegOutputPixel = 8;
constexpr int64_t kJpegChargeTimes = 5;

JpegCharge* jpegBudgetOf(j_decompress_ptr info) { return reinterpret_cast<JpegCharge*>(info->progress); }

// Stops the decode through libjpeg's error handler, as for a damaged file.
void jpegFail(j_decompress_ptr info, int code) {
    info->err->msg_code = code;
    info->err->error_exit(reinterpret_cast<j_common_ptr>(info));
}

void jpegSpend(j_decompress_ptr info, int64_t units) {
    JpegCharge* budget = jpegBudgetOf(info);
    budget->left -= units;
    if (budget->left < 0) jpegFail(info, JERR_IMAGE_TOO_BIG);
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

// The band and bits of the scan just read, checked before any of them is
// used: a progressive scan's as its header gives them (libjpeg refuses a band
// past coefficient 63 or a bit past 13, and so does this, whatever libjpeg
// does), a sequential scan's the whole block at bit 0, whatever its header
// says (libjpeg only warns of that).
bool jpegScanTaken(j_decompress_ptr info, JpegCharge* budget) {
    if (!info->progressive_mode) {
        budget->ss = 0;
        budget->se = DCTSIZE2 - 1;
        budget->ah = budget->al = 0;
        return true;
    }
    if (info->Ss < 0 || info->Ss > info->Se || info->Se >= DCTSIZE2 || info->Ah < 0 || info->Ah > 13 || info->Al < 0 ||
        info->Al > 13)
        return false;
    budget->ss = info->Ss;
    budget->se = info->Se;
    budget->ah = info->Ah;
    budget->al = info->Al;
    return true;
}

// Whether the scan just read sends only what was not sent before, in order
// (see JpegCost.h); records what it sends.
bool jpegScanInOrder(j_decompress_ptr info, JpegCharge* budget) {
    for (int i = 0; i < info->comps_in_scan; ++i) {
        const int index = info->cur_comp_info[i]->component_index;
        if (index < 0 || index >= MAX_COMPONENTS) return false;
        signed char* sent = budget->sent[index];
        if (!info->progressive_mode) {
            if (sent[0] >= 0) return false;
            sent[0] = 0;
            continue;
        }
        if (budget->ss > 0 && sent[0] < 0) return false;
        for (int k = budget->ss; k <= budget->se; ++k) {
            if (sent[k] != (budget->ah == 0 ? -1 : budget->ah)) return false;
            sent[k] = static_cast<signed char>(budget->al);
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
int64_t jpegArithDc(JpegCharge* budget, int ci, JCOEF dc) {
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
    JpegCharge* budget = jpegBudgetOf(info);
    const bool first = info->progressive_mode && budget->ah == 0;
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
    const int al = budget->al;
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
        } else if (budget->ss == 0 && budget->ah == 0) {
            decisions += jpegArithDc(budget, info->MCU_membership[b], block[0]);
            block[0] = static_cast<JCOEF>(static_cast<unsigned>(static_cast<uint16_t>(block[0])) << al);
        } else if (budget->ss == 0) {
            decisions += 1;
        } else if (first) {
            decisions += jpegArithFirst(block, budget->band, budget->ss, budget->se, al);
        } else {
            decisions += jpegArithRefine(block, budget->band, budget->upToEnd, budget->ss, budget->se, al, &positions);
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
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    jpegBudgetOf(info)->passWarning(common, level);
    if (level < 0 && common->err->msg_code == JWRN_ARITH_BAD_CODE)
        jpegSpend(info, (DCTSIZE2 + 16) * kJpegArithDecision);
}

// libjpeg calls this before taking in each part of a scan and while giving
// out rows; a new scan number means a scan whose header has just been read
// and whose decoder is set up.
void jpegCharge(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    JpegCharge* budget = jpegBudgetOf(info);
    const size_t unread = info->src->bytes_in_buffer;
    if (!info->arith_code && unread < budget->unread) {
        int64_t units = std::min(static_cast<int64_t>(budget->unread - unread) * kJpegHuffmanByte, budget->dataCap);
        budget->dataCap -= units;
        jpegSpend(info, units);
    }
    budget->unread = unread;
    if (info->input_scan_number == budget->charged) return;
    budget->charged = info->input_scan_number;
    if (!jpegScanTaken(info, budget) || !jpegScanInOrder(info, budget)) jpegFail(info, JERR_BAD_PROGRESSION);
    const int64_t mcus = static_cast<int64_t>(info->MCUs_per_row) * info->MCU_rows_in_scan;
    const int64_t blocks = mcus * info->blocks_in_MCU;
    const int64_t width = budget->se - budget->ss + 1;
    int64_t units = kJpegScanSetup + info->MCU_rows_in_scan * kJpegScanRow + blocks * kJpegBlockVisit;
    if (info->restart_interval) units += mcus / info->restart_interval * kJpegRestart;
    if (info->arith_code) {
        units += blocks * kJpegArithBlock;
        if (info->entropy->decode_mcu != jpegArithMcu) {
            budget->decodeMcu = info->entropy->decode_mcu;
            info->entropy->decode_mcu = jpegArithMcu;
        }
        budget->band = jpegBand(std::max(budget->ss, 1), budget->se);
        budget->upToEnd = jpegBand(1, budget->se);
        budget->untilRestart = info->restart_interval;
        std::fill(std::begin(budget->lastDc), std::end(budget->lastDc), 0);
    } else {
        if (budget->ss > 0 && budget->ah > 0) units += blocks * width * kJpegHuffmanPosition;
        budget->dataCap = blocks * width * kJpegHuffmanCoefficient;
    }
    jpegSpend(info, units);
}

}  // namespace

int64_t JpegCost::ordinary(j_decompress_ptr info) {
    return jpegOrdinaryScans(info) + static_cast<int64_t>(info->output_width) * info->output_height * kJpegOutputPixel;
}

JpegCost::JpegCost(j_decompress_ptr info, int64_t budget) : charge_{} {
    charge_.mgr.progress_monitor = jpegCharge;
    charge_.budget = charge_.left = budget;
    charge_.passWarning = info->err->emit_message;
    charge_.unread = info->src->bytes_in_buffer;
    std::memset(charge_.sent, -1, sizeof charge_.sent);
    info->progress = &charge_.mgr;
    info->err->emit_message = jpegWarning;
    // Every file makes its output at the chosen scale.
    jpegSpend(info, static_cast<int64_t>(info->output_width) * info->output_height * kJpegOutputPixel);
}

}  // namespace platform
