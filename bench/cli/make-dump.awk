# The bench's synthetic vertex dump on standard output: 100,000 locators of
# five CR LF lines each, the coordinates four lines after the header (about
# 18.5 MB). The same layout as MakeDump in bench/GenerateBench.cpp.
#   awk -f make-dump.awk > ship.atg
BEGIN {
    ORS = ""
    for (i = 0; i < 100000; i++) {
        printf "LOCATOR ADDED TO HIERARCHY: walk_locator_%d\r\n", i
        printf "  Name: walk_locator_%d\r\n", i
        printf "  Parent: deck_%d|ship_root\r\n", i % 7
        printf "  Other: visible 1, locked 0, scale 1.000000\r\n"
        printf "  %.6f, %.6f , %.6f\r\n", (i % 2000) * 0.0125 - 12.5, (i % 37) * -0.25, (i % 911) * 0.125
    }
}
