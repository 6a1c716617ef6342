#pragma once

#include "util/TextView.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace orvinel {

// The header line that announces a locator; its coordinates stand four lines on.
inline constexpr std::string_view kLocatorHeader = "LOCATOR ADDED TO HIERARCHY:";
inline constexpr int kCoordinateLineOffset = 4;

// One locator of a vertex dump. The coordinates are as the dump spells them,
// trimmed, and are views into the scanned text: valid until it next changes.
struct Locator {
    int vertex = 0;          // 0, 1, 2, ... in the order of the headers
    int headerLine = 0;      // line index of its header
    int coordinateLine = 0;  // line index of its coordinates
    std::string_view x, y, z;
};

// The x, y and z of a coordinate line: its first three fields cut at commas,
// trimmed; missing fields are empty.
std::array<std::string_view, 3> SplitCoordinates(std::string_view coordinateLine);

// Every locator of the view's text, in order, in one pass over its lines:
// a line beginning with the header text (at its first character, in upper
// case) is the most recent header; the line four on from the most recent
// header holds the coordinates, cut at commas into x, y and z and trimmed.
// A later header before that line takes over; a header with no fourth line
// yields nothing. Progress is told in lines scanned.
std::vector<Locator> ScanLocators(const TextView& vertices, const ProgressHook& progress = {});

// Where a text may be cut into pieces that are scanned on their own: at 0,
// then at the start of the first header line at least pieceBytes past the
// start of the piece before. A header line starts the scan afresh (the most
// recent header is all it carries from one line to the next), so a piece may
// begin at any header line, and ScanLocators on each piece yields the
// locators the whole text has there, their lines counted from the piece's
// start.
std::vector<std::size_t> ScanPieceStarts(std::string_view text, std::size_t pieceBytes);

}  // namespace orvinel
