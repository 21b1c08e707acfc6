#pragma once

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on

#include <cstdint>

namespace platform {

// What libjpeg's decoding of one JPEG costs, charged as the decoder does the
// work, in units of about a nanosecond of a release build. The image decoder
// gives a file a budget of kBudgetTimes what an ordinary file of its picture
// costs, and past it stops the decode as for a damaged file; the calibration
// tool (tools/jpeg_cost_calibration.cpp) reads the units charged against the
// time each file really takes.
//
// A file may send each coefficient once (the first scan of its band) and then
// each lower bit of it once, in order, DC before AC; libjpeg only warns when a
// scan breaks that (and not at all for a first scan sent again at bit 0), so
// such a file is refused, as is a sequential file that scans a component
// twice. That bounds a file to one first scan and at most 13 refinements
// (libjpeg refuses bits past 13) of each coefficient of each component.
namespace detail {

// The state of a charge, kept by JpegCost (JpegCost.cpp works on it).
struct JpegCharge {
    jpeg_progress_mgr mgr;  // first, so libjpeg's pointer is also this one's
    int64_t budget;
    int64_t left;
    void (*passWarning)(j_common_ptr, int);
    int charged;         // the last scan charged for
    int ss, se, ah, al;  // its band and bits, checked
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

}  // namespace detail

class JpegCost {
public:
    static constexpr int64_t kBudgetTimes = 5;

    // What an ordinary file of the picture set up in `info` (its header read
    // and its output scale chosen) costs to decode: libjpeg's own progression,
    // at quality 85, of a photograph in the file's colour space and sampling,
    // its output at that scale included.
    static int64_t ordinary(j_decompress_ptr info);

    // Charges `info`'s decoding from here on (call just before
    // jpeg_start_decompress; this object must outlive the decode), its output
    // at once. Once more than `budget` units are spent, or a scan sends a
    // coefficient again or out of turn, libjpeg's error_exit is called.
    // libjpeg's warnings still reach the handler that `info` had.
    JpegCost(j_decompress_ptr info, int64_t budget);
    JpegCost(const JpegCost&) = delete;
    JpegCost& operator=(const JpegCost&) = delete;

    // The units charged so far.
    int64_t spent() const { return charge_.budget - charge_.left; }

private:
    detail::JpegCharge charge_;  // first, as libjpeg's progress monitor
};

}  // namespace platform
