/*
 * Keeps the tool's writes off its dumps: a file name that reaches either known dump raises an
 * Error.
 */
#include "Workspace.h"

#include "util/Error.h"
#include "util/Files.h"

namespace orvinel {

void RefuseToReplaceADump(const Workspace& ws, const std::string& fileName)
{
    // Both entries may name one dump; an empty one means none and is skipped.
    const std::string dumps[] = {ws.loadedDump ? ws.loadedDump->fileName : std::string(), DumpOfCode(ws)};
    for (const std::string& dump : dumps)
        if (!dump.empty() && IsSameFile(dump, fileName))
            throw Error(ReplacesItsDumpMessage(fileName));
}

}  // namespace orvinel
