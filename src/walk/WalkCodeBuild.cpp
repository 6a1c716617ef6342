#include "WalkCodeBuild.h"

#include "LocatorScan.h"
#include "WalkCode.h"

namespace orvinel {

WalkCodeBuild BuildWalkCode(const TextView& vertices, std::optional<std::string_view> code,
                            const ProgressHook& progress)
{
    WalkCodeBuild build;
    const std::vector<Locator> locators = ScanLocators(vertices, ProgressPart(progress, 0, kWholeWork / 2));
    build.findings = CheckLocators(locators);
    // A dump without locators is more likely a wrong or broken file than a
    // ship without a deck: the code's assignments are not thrown away on it.
    if (code && locators.empty())
        throw NotWalkCodeError("the dump has no locators, so every assignment would go",
                               NotWalkCodeError::Kind::NoLocators);
    if (code)
        build.update = UpdateWalkCode(*code, locators);
    else
        build.pieces = WalkCodePieces(locators, ProgressPart(progress, kWholeWork / 2, kWholeWork));
    return build;
}

}  // namespace orvinel
