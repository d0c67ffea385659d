/*
 * Computes control rectangles in twips for the main window. DesignRects builds the opening
 * geometry once. CheckMinimum raises a too-small outer size; LayoutFor does not call it. LayoutFor
 * sizes the lists, the search row and the first column widths from fixed margins and copies every
 * other rectangle from the rectangles passed in. WidenTabs and FitSearchRow adjust for measured
 * text, with the design sizes as lower bounds. FitSearchRow takes the lists' left, top and width
 * from the rectangles it is given, so its result depends on those being set first.
 */
#include "core/ui/layout.h"

#include <algorithm>
#include <utility>

namespace tessaly {

namespace {

// These are subtracted from the window's outer size. At the design outer width of 10080 + 155 =
// 10235, subtracting 380 gives the lists' design width of 9855.
constexpr double kListWidthMargin = 380;
constexpr double kListHeightMargin = 2000;
constexpr double kSearchInTopMargin = 1350;
// At the design outer height of 5220 + 740 = 5960, this margin puts the field's top at 4560, its
// design top.
constexpr double kBottomRowTopMargin = 1400;
constexpr double kBottomRowSpare = 200;
constexpr double kBrowseOffset = 1050;
constexpr double kSearchOffset = 1550;
constexpr double kLocationReduction = 1050;
constexpr double kContentsReduction = 100;
// The designed gaps: after the field and after "..." in the search row,
// above and below the row; a tab's caption within its shape; the overlap of two tabs' shapes.
constexpr double kFieldGap = 75;
constexpr double kBrowseGap = 125;
constexpr double kRowMargin = 120;
constexpr double kTabInset = 120;
constexpr double kTabOverlap = 15;

// Control::Count sizes the array, so every other enumerator maps to a valid index.
TwipRect& At(ControlRects& rects, Control c) { return rects[static_cast<std::size_t>(c)]; }
const TwipRect& At(const ControlRects& rects, Control c) {
    return rects[static_cast<std::size_t>(c)];
}

}  // namespace

const ControlRects& DesignRects() {
    // The array is built once, on the first call, and the same reference is returned after that.
    static const ControlRects rects = [] {
        ControlRects r{};
        At(r, Control::ShFiles) = {120, 120, 1815, 495};
        At(r, Control::LblFiles) = {240, 160, 1575, 375};
        At(r, Control::ShContent) = {1920, 120, 1815, 495};
        At(r, Control::LblContent) = {2040, 160, 1575, 375};
        At(r, Control::ShRecords) = {3720, 120, 1815, 495};
        At(r, Control::LblRecords) = {3840, 160, 1575, 375};
        At(r, Control::LvwFiles) = {120, 480, 9855, 3975};
        At(r, Control::LvwContents) = {120, 480, 9855, 3975};
        At(r, Control::LblSearchIn) = {120, 4560, 975, 255};
        At(r, Control::TxtSearchIn) = {1200, 4560, 7095, 285};
        At(r, Control::LblBrowse) = {8400, 4560, 375, 285};
        At(r, Control::LblSearch) = {8880, 4560, 1095, 285};
        At(r, Control::StatusBar) = {0, 4965, 10080, 255};
        return r;
    }();
    return rects;
}

MinimumCheck CheckMinimum(double windowWidth, double windowHeight) {
    // Each dimension is checked on its own. A 6000 × 6000 window gets width 8190 and the width
    // flag, while its height is kept.
    MinimumCheck check{windowWidth < kMinimumWindowWidth, windowHeight < kMinimumWindowHeight,
                       windowWidth, windowHeight};
    if (check.widthTooSmall) check.width = kMinimumWindowWidth;
    if (check.heightTooSmall) check.height = kMinimumWindowHeight;
    return check;
}

LayoutResult LayoutFor(double windowWidth, double windowHeight, const ControlRects& current) {
    // Tabs, labels and the status bar keep their current rectangles; the column widths start at
    // zero.
    LayoutResult out{current, {}};
    auto& r = out.rects;
    auto& files = At(r, Control::LvwFiles);
    auto& contents = At(r, Control::LvwContents);
    files.width = windowWidth - kListWidthMargin;
    files.height = windowHeight - kListHeightMargin;
    contents.width = windowWidth - kListWidthMargin;
    contents.height = windowHeight - kListHeightMargin;

    auto& searchIn = At(r, Control::LblSearchIn);
    auto& field = At(r, Control::TxtSearchIn);
    auto& browse = At(r, Control::LblBrowse);
    auto& search = At(r, Control::LblSearch);
    searchIn.top = windowHeight - kSearchInTopMargin;
    field.top = windowHeight - kBottomRowTopMargin;
    browse.top = windowHeight - kBottomRowTopMargin;
    search.top = windowHeight - kBottomRowTopMargin;
    searchIn.left = files.left;
    // With the lists at 9855 wide, the field gets 9855 − 2445 − 200 = 7210. Search then lands at
    // 120 + 7210 + 1550 = 8880, its design left.
    field.width = files.width - (searchIn.width + browse.width + search.width) - kBottomRowSpare;
    field.left = files.left + searchIn.width;
    browse.left = files.left + field.width + kBrowseOffset;
    search.left = files.left + field.width + kSearchOffset;

    // The lists' design width of 9855 gives a Location column of 8805.
    out.columns.location = files.width - kLocationReduction;
    out.columns.fileContents = contents.width - kContentsReduction;
    return out;
}

void WidenTabs(ControlRects& rects, const TextNeeds& needs) {
    const ControlRects& design = DesignRects();
    // All three tabs share one caption width, the larger of LblFiles' design width and the need. A
    // need of 2000 makes each shape 2240 wide.
    const double caption = std::max(At(design, Control::LblFiles).width, needs.tabCaption);
    double left = At(design, Control::ShFiles).left;
    for (const auto& [shape, label] : {std::pair{Control::ShFiles, Control::LblFiles},
                                       std::pair{Control::ShContent, Control::LblContent},
                                       std::pair{Control::ShRecords, Control::LblRecords}}) {
        At(rects, shape).left = left;
        At(rects, shape).width = caption + 2 * kTabInset;
        At(rects, label).left = left + kTabInset;
        At(rects, label).width = caption;
        // Each tab starts 15 twips before the last one ends. With shapes 2240 wide the lefts are
        // 120, 2345 and 4570. Tops and heights are not touched.
        left += At(rects, shape).width - kTabOverlap;
    }
}

void FitSearchRow(ControlRects& rects, double clientHeight, const TextNeeds& needs) {
    const ControlRects& design = DesignRects();
    auto& searchIn = At(rects, Control::LblSearchIn);
    auto& field = At(rects, Control::TxtSearchIn);
    auto& browse = At(rects, Control::LblBrowse);
    auto& search = At(rects, Control::LblSearch);
    const auto& files = At(rects, Control::LvwFiles);

    // The row's bottom sits kRowMargin above clientHeight. With 4965 and the design height of 285,
    // top = 4965 − 120 − 285 = 4560.
    const double height = std::max(At(design, Control::TxtSearchIn).height, needs.rowHeight);
    const double top = clientHeight - kRowMargin - height;
    for (TwipRect* r : {&searchIn, &field, &browse, &search}) {
        r->top = top;
        r->height = height;
    }
    searchIn.width = std::max(At(design, Control::LblSearchIn).width, needs.searchInLabel);
    browse.width = std::max(At(design, Control::LblBrowse).width, needs.browse);
    search.width = std::max(At(design, Control::LblSearch).width, needs.search);
    // The gaps of the layout pass: none after the label, then 75 and 125.
    searchIn.left = files.left;
    // Search and "..." are placed right to left from the lists' right edge, and the field takes
    // what remains. With the design sizes: search 8880, browse 8880 − 125 − 375 = 8380, field 8380
    // − 75 − 1095 = 7210. On a narrow window the width stops at 0 instead of going negative.
    search.left = files.left + files.width - search.width;
    browse.left = search.left - kBrowseGap - browse.width;
    field.left = searchIn.left + searchIn.width;
    field.width = std::max(0.0, browse.left - kFieldGap - field.left);

    // With the row at 4560 and the lists' top at 480, the lists become 4560 − 120 − 480 = 3960
    // high, and never less than 0.
    const double listsHeight = std::max(0.0, top - kRowMargin - files.top);
    At(rects, Control::LvwFiles).height = listsHeight;
    At(rects, Control::LvwContents).height = listsHeight;
}

}  // namespace tessaly
