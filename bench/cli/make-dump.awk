# The bench's synthetic vertex dump on standard output: 100,000 locators of
# five CR LF lines each, the coordinates four lines after the header (about
# 18.5 MB). The same layout as MakeDump in bench/BenchDump.h; shift moves
# every locator along each axis, as a re-exported model whose every
# coordinate changed, and n sets the number of locators.
#   awk -f make-dump.awk > ship.atg
#   awk -v shift=1.5 -f make-dump.awk > moved.atg
BEGIN {
    ORS = ""
    if (n == "")
        n = 100000
    for (i = 0; i < n; i++) {
        printf "LOCATOR ADDED TO HIERARCHY: walk_locator_%d\r\n", i
        printf "  Name: walk_locator_%d\r\n", i
        printf "  Parent: deck_%d|ship_root\r\n", i % 7
        printf "  Other: visible 1, locked 0, scale 1.000000\r\n"
        printf "  %.6f, %.6f , %.6f\r\n", (i % 2000) * 0.0125 - 12.5 + shift, (i % 37) * -0.25 + shift,
               (i % 911) * 0.125 + shift
    }
}
