#include "LocatorCheck.h"

#include <charconv>
#include <cmath>

namespace orvinel {

namespace {
// Lines named in a warning; more are left to stepping through them.
constexpr std::size_t kLinesNamed = 3;
}  // namespace

std::optional<double> ParseCoordinate(std::string_view text)
{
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

LocatorFindings CheckLocators(const std::vector<Locator>& locators)
{
    LocatorFindings findings;
    findings.locators = locators.size();
    for (const Locator& l : locators)
        if (!ParseCoordinate(l.x) || !ParseCoordinate(l.y) || !ParseCoordinate(l.z))
            findings.suspects.push_back({l.vertex, l.coordinateLine});
    return findings;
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
