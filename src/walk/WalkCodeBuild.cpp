#include "WalkCodeBuild.h"

#include "LocatorScan.h"
#include "WalkCode.h"

namespace orvinel {

WalkCodeBuild BuildWalkCode(const TextView& vertices, std::optional<std::string_view> code,
                            const ProgressHook& progress)
{
    WalkCodeBuild build;
    // Parts of the whole as they take their time: scan, check, write or update.
    constexpr std::uint64_t kScanned = 2 * kWholeWork / 5, kChecked = 3 * kWholeWork / 5;
    const std::vector<Locator> locators = ScanLocators(vertices, ProgressPart(progress, 0, kScanned));
    build.findings = CheckLocators(locators, ProgressPart(progress, kScanned, kChecked));
    // A dump without locators is more likely a wrong or broken file than a
    // ship without a deck: the code's assignments are not thrown away on it.
    if (code && locators.empty())
        throw NotWalkCodeError("the dump has no locators, so every assignment would go",
                               NotWalkCodeError::Kind::NoLocators);
    if (code)
        build.update = UpdateWalkCode(*code, locators, ProgressPart(progress, kChecked, kWholeWork));
    else
        build.pieces = WalkCodePieces(locators, ProgressPart(progress, kChecked, kWholeWork));
    return build;
}

}  // namespace orvinel
