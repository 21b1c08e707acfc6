#pragma once

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on

#include <cstdint>

namespace platform {

// What libjpeg's decoding of one JPEG costs, charged as the decoder does the
// work, in units of about a tenth of a nanosecond of a release build. The image decoder
// gives a file a budget of kBudgetTimes what an ordinary file of its picture
// costs, and past it stops the decode as for a damaged file; the calibration
// tool (tools/jpeg_cost_calibration.cpp) sets the units charged against the
// time each file of a wide corpus really takes.
//
// A file may send each coefficient once (the first scan of its band) and then
// each lower bit of it once, in order, DC before AC; libjpeg only warns when a
// scan breaks that (and not at all for a first scan sent again at bit 0), so
// such a file is refused, as is a sequential file that scans a component
// twice. That bounds a file to one first scan and at most 13 refinements
// (libjpeg refuses bits past 13) of each coefficient of each component.
class JpegCost {
public:
    static constexpr int64_t kBudgetTimes = 5;

    // The parts of the work counted, each at its own price (JpegCost.cpp).
    enum Term : int {
        kFile,             // a decode's set-up: the header read, the decoder made and freed
        kScan,             // a scan's markers and set-up
        kHuffmanTable,     // a Huffman table made ready for a scan
        kRow,              // an MCU row of a scan
        kBlock,            // a block visited by a scan
        kArithBlock,       // more for a block of an arithmetic-coded scan
        kRefineBlock,      // more for a block of a Huffman-coded refinement of AC
        kHuffmanDataBlock, // more for a block whose codes a progressive Huffman-coded scan reads
                           // (not one it passes over in a run of empty blocks)
        kRestart,          // a restart marker read
        kArithRestart,     // a restart's fresh statistics, each component
        kHuffmanSymbol,    // a Huffman code of a sequential scan read, with the bits of its value
        kHuffmanFirst,     // a Huffman code of a progressive scan read, with the bits of its value
        kHuffmanBit,       // a refinement's correction bit
        kHuffmanOne,       // more for a correction bit of 1 (a branch that varies from block to block)
        kHuffmanTurn,      // a refinement's walk turning between zeros and values sent before
        kHuffmanPosition,  // a position a refinement walks
        kHuffmanByte,      // a byte of a sequential scan's Huffman-coded data
        kHuffmanScanByte,  // a byte of a progressive scan's, read through libjpeg's slower path
        kHuffmanUnseen,    // a byte of a sequential scan whose values libjpeg drops
        kArithDecision,    // an arithmetic-coded decision
        kArithPosition,    // a position a refinement looks back over
        kArithTurn,        // a value whose run of zeros or whose value differs from the last one's
        kArithByte,        // a byte of arithmetic-coded data
        kBuffered,         // a block kept for a file of several scans
        kOutputBlock,      // a block given out, whatever its size
        kIdct8,            // more for its inverse transform to 8 x 8 samples (or 5 to 7)
        kIdct4,            // to 3 x 3 or 4 x 4
        kIdct2,            // to 2 x 2
        kSmoothBlock,      // a block smoothed first (coefficients left unrefined)
        kUpsampled,        // an output sample of a subsampled component
        kPixel,            // an output pixel's colour conversion and copy
        kCmykPixel,        // more for a CMYK pixel, whose ink is taken off by division
        kYcckPixel,        // more for a YCCK pixel, converted without SIMD
        kTerms
    };

    // What an ordinary file of the picture set up in `info` (its header read
    // and its output scale chosen) costs to decode: libjpeg's own progression,
    // at quality 85, of a photograph in the file's colour space and sampling,
    // its output at that scale included.
    static int64_t ordinary(j_decompress_ptr info);
    // What the image decoder grants such a file: kBudgetTimes ordinary ones.
    static int64_t budget(j_decompress_ptr info) { return kBudgetTimes * ordinary(info); }

    // Charges `info`'s decoding from here on (call just before
    // jpeg_start_decompress; this object must outlive the decode), its output
    // at once. Once more than `budget` units are spent, or a scan sends a
    // coefficient again or out of turn, libjpeg's error_exit is called.
    // libjpeg's warnings still reach the handler that `info` had.
    JpegCost(j_decompress_ptr info, int64_t budget);
    JpegCost(const JpegCost&) = delete;
    JpegCost& operator=(const JpegCost&) = delete;

    // The units charged so far.
    int64_t spent() const { return budget_ - left_; }
    // How much of each part of the work was counted, and what each costs.
    int64_t count(Term term) const { return counts_[term]; }
    static int64_t price(Term term);
    static const char* name(Term term);

private:
    friend struct JpegCostCharge;

    jpeg_progress_mgr mgr_;  // first, so libjpeg's pointer is also this one's
    int64_t budget_;
    int64_t left_;
    int64_t counts_[kTerms] = {};
    void (*passWarning_)(j_common_ptr, int);
    boolean (*decodeMcu_)(j_decompress_ptr, JBLOCKROW*) = nullptr;  // libjpeg's own
    int charged_ = 0;                                               // the last scan charged for
    bool smoothingCharged_ = false;
    int ss_ = 0, se_ = 0, ah_ = 0, al_ = 0;  // the scan's band and bits, checked
    // The lowest bit of each coefficient of each component sent so far, -1
    // before its first scan; a sequential file marks coefficient 0 of each
    // component scanned.
    signed char sent_[MAX_COMPONENTS][DCTSIZE2];
    // Whether libjpeg keeps the AC values of each block of an MCU (it drops
    // them for a component decoded to its mean in a sequential scan).
    bool seen_[D_MAX_BLOCKS_IN_MCU] = {};
    bool unseen_ = false;              // any of them not
    size_t unread_ = 0;                // the bytes of data left when last charged
    uint64_t band_ = 0, upToEnd_ = 0;  // positions of the scan's band, of every AC up to its end
    unsigned untilRestart_ = 0;        // MCUs until libjpeg reads a restart marker
    int lastDc_[MAX_COMPS_IN_SCAN] = {};
    int lastRun_ = 0, lastValue_ = 0;  // the last value an arithmetic-coded scan found, and the zeros before it
};

}  // namespace platform
