# The walk code of a vertex dump, written the straightforward way, to set
# orvinel-walk against: the same line rules (CR LF, lone CR and lone LF are
# one break each, a NUL ends the text, lines cut after 4096 characters), the
# same header rule and the same code text.
#   awk -f walk.awk ship.atg > ship.c
BEGIN {
    RS = "\r\n|\r|\n"
    ORS = "\r\n"
    header = "LOCATOR ADDED TO HIERARCHY:"
    nul = sprintf("%c", 0)
    blanks = ""
    for (c = 1; c <= 32; c++)
        blanks = blanks sprintf("%c", c)
    leading = "^[" blanks "]+"
    trailing = "[" blanks "]+$"
    last = -1   # line index of the most recent header
    n = 0       # vertices found
}

function trim(s) {
    sub(leading, "", s)
    sub(trailing, "", s)
    return s
}

function assign(slot, value) {
    code[++lines] = "\tGunboatx_walk_verts[" slot "] = " trim(value)
}

{
    line = $0
    cut = index(line, nul)
    if (cut == 1)
        exit
    if (cut > 1)
        line = substr(line, 1, cut - 1)
    if (length(line) > 4096)
        line = substr(line, 1, 4096)
    i = NR - 1
    if (index(line, header) == 1)
        last = i
    if (last >= 0 && i == last + 4) {
        delete f
        split(line, f, ",")
        assign(3 * n, f[1])
        assign(3 * n + 1, f[2])
        assign(3 * n + 2, f[3])
        n++
    }
    if (cut > 1)
        exit
}

END {
    print "int   Gunboatx_walk_count"
    print "int   Gunboatx_walk_types[" n "]"
    print "int   Gunboatx_walk_graph[" 2 * n "]"
    print "float Gunboatx_walk_verts[" 3 * n "]"
    print ""
    print "void Gunboatx_walk_init()"
    print "{"
    for (k = 1; k <= lines; k++)
        print code[k]
    print ""
    print "}"
}
