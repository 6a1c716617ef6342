#include "WalkCodeBuild.h"

#include "LocatorScan.h"
#include "WalkCode.h"

namespace orvinel {

WalkCodeBuild BuildWalkCode(const TextView& vertices, std::optional<std::string_view> code)
{
    WalkCodeBuild build;
    const std::vector<Locator> locators = ScanLocators(vertices);
    build.findings = CheckLocators(locators);
    if (code)
        build.update = UpdateWalkCode(*code, locators);
    else
        build.pieces = WalkCodePieces(locators);
    return build;
}

}  // namespace orvinel
