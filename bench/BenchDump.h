#pragma once

#include "util/ErrorReport.h"
#include "util/FileChooser.h"
#include "walk/LocatorScan.h"

#include <cstdio>
#include <optional>
#include <string>

namespace orvinel::bench {

inline constexpr int kLocators = 100'000;

// A synthetic vertex dump of kLocators locators (500,000 lines, CR LF).
// Five lines per locator: the header, three lines of other text and the
// coordinates four lines after the header.
inline std::string MakeDump()
{
    std::string dump;
    dump.reserve(std::size_t{kLocators} * 200);
    char coordinates[96];
    for (int i = 0; i < kLocators; ++i) {
        const std::string n = std::to_string(i);
        dump.append(kLocatorHeader).append(" walk_locator_").append(n).append("\r\n");
        dump.append("  Name: walk_locator_").append(n).append("\r\n");
        dump.append("  Parent: deck_").append(std::to_string(i % 7)).append("|ship_root\r\n");
        dump.append("  Other: visible 1, locked 0, scale 1.000000\r\n");
        std::snprintf(coordinates, sizeof coordinates, "  %.6f, %.6f , %.6f\r\n", (i % 2000) * 0.0125 - 12.5,
                      (i % 37) * -0.25, (i % 911) * 0.125);
        dump.append(coordinates);
    }
    return dump;
}

// A dialog that is always cancelled and a report that drops its errors: the
// benchmarks run commands without a window.
class NoChooser : public FileChooser {
public:
    void SetInitialDir(const std::string&) override {}
    void SetFileName(const std::string&) override {}
    std::optional<std::string> Execute() override { return std::nullopt; }
};

class NoReport : public ErrorReport {
public:
    void Show(const std::string&, const std::string&) override {}
};

}  // namespace orvinel::bench
