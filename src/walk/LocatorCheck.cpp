#include "LocatorCheck.h"

#include "util/TextUtils.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace orvinel {

namespace {
// Lines named in a warning; more are left to stepping through them.
constexpr std::size_t kLinesNamed = 3;

// The common spelling of a coordinate, "-12.500000": a sign, then at most 19
// digits with a point among them. Its value is the integer of the digits
// divided by a power of ten; when the integer is at most 2^53 and the power
// at most 10^22 both are exact doubles, and so the quotient is the value
// correctly rounded, as from_chars gives it, at a fraction of the cost.
// Nothing for any other spelling.
std::optional<double> ParseSimpleDecimal(std::string_view text)
{
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* at = text.data();
    const char* const end = at + text.size();
    const bool negative = at != end && *at == '-';
    at += negative ? 1 : 0;
    // The digits before and after the point; more than 19 wrap around, but
    // are refused below.
    std::uint64_t digits = 0;
    const auto readDigits = [&] {
        const char* const from = at;
        for (; at != end && static_cast<unsigned char>(*at - '0') < 10; ++at)
            digits = digits * 10 + static_cast<std::uint64_t>(*at - '0');
        return static_cast<int>(at - from);
    };
    const int whole = readDigits();
    int decimals = 0;
    if (at != end && *at == '.') {
        ++at;
        decimals = readDigits();
    }
    const int count = whole + decimals;
    if (at != end || count == 0 || count > 19 || digits > (std::uint64_t{1} << 53) || decimals > 22)
        return std::nullopt;
    const double value = static_cast<double>(digits) / kPowersOfTen[decimals];
    return negative ? -value : value;
}
}  // namespace

std::optional<double> ParseCoordinate(std::string_view text)
{
    if (const auto simple = ParseSimpleDecimal(text))
        return simple;
    double value = 0;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, value);
    if (end != last || text.empty())
        return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Too small to represent ("1e-400") is zero; too large is no position.
        const std::size_t exponent = text.find_first_of("eE");
        if (exponent != std::string_view::npos && text.substr(exponent + 1).starts_with('-'))
            return text.starts_with('-') ? -0.0 : 0.0;
        return std::nullopt;
    }
    if (ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

LocatorFindings CheckLocators(const std::vector<Locator>& locators, const ProgressHook& progress)
{
    // Locators checked between two tellings of progress: a few milliseconds' work.
    constexpr std::size_t kProgressLocators = std::size_t{1} << 15;
    LocatorFindings findings;
    findings.locators = locators.size();
    for (std::size_t i = 0; i < locators.size(); ++i) {
        if (i % kProgressLocators == 0)
            TellProgress(progress, i, locators.size());
        const Locator& l = locators[i];
        if (!ParseCoordinate(l.x) || !ParseCoordinate(l.y) || !ParseCoordinate(l.z))
            findings.suspects.push_back({l.vertex, l.coordinateLine});
    }
    return findings;
}

std::string SuspectReason(std::string_view coordinateLine)
{
    // A status bar shows a line of a few dozen characters.
    constexpr std::size_t kMostShown = 60;
    const auto fields = SplitCoordinates(coordinateLine);
    for (std::size_t axis = 0; axis < fields.size(); ++axis) {
        if (ParseCoordinate(fields[axis]))
            continue;
        const std::string_view line = TrimBlanksView(coordinateLine);
        std::string shown(line.substr(0, kMostShown));
        if (line.size() > kMostShown)
            shown += "...";
        return std::string(1, "xyz"[axis]) + (fields[axis].empty() ? " is missing: " : " is not a number: ") + shown;
    }
    return {};
}

std::string FindingsText(const LocatorFindings& findings)
{
    if (findings.locators == 0)
        return "No locators found: a header must read \"" + std::string(kLocatorHeader) +
               "\" at the start of its line";
    std::string text = std::to_string(findings.locators) + (findings.locators == 1 ? " locator" : " locators") +
                       " found";
    const std::size_t suspects = findings.suspects.size();
    if (suspects == 0)
        return text;
    text += "; " + std::to_string(suspects) + " with coordinates missing or not numbers, on ";
    text += suspects == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < std::min(suspects, kLinesNamed); ++i)
        text += (i > 0 ? ", " : "") + std::to_string(findings.suspects[i].coordinateLine + 1);
    if (suspects > kLinesNamed)
        text += ", ...";
    return text;
}

std::string FindingsSummary(const LocatorFindings& findings)
{
    if (findings.locators == 0)
        return "No locators";
    std::string text = std::to_string(findings.locators) + (findings.locators == 1 ? " locator" : " locators");
    if (!findings.suspects.empty())
        text += ", " + std::to_string(findings.suspects.size()) + " suspect";
    return text;
}

}  // namespace orvinel
