#!/bin/sh
# Draws the nine tray icons of VeltoStatus with ImageMagick, each at 24 px
# (tray size) and 48 px (name@2x.gif, for high-density screens). Both sizes
# are drawn from the same 24-unit grid, so edges stay on whole pixels.
# Run from anywhere; writes next to this script. Output is reproducible:
# no dates or comments go into the files.
#
#   signalNone              four empty bars
#   signal<Level>           1 to 4 filled blue bars
#   signal<Level>NotAssoc   the same bars in grey with a red "x" badge
set -eu
cd "$(dirname "$0")"
command -v convert >/dev/null || { echo "draw-icons.sh: ImageMagick's convert is needed" >&2; exit 1; }

# Bars: left edge, top edge on the 24-unit grid; all end at row 21, 4 wide.
BARS="3,15 8,11 13,7 18,3"

# rect S X0 Y0 X1 Y1: the inclusive unit rectangle scaled by S.
rect() {
    echo "rectangle $(( $2 * $1 )),$(( $3 * $1 )) $(( ($4 + 1) * $1 - 1 )),$(( ($5 + 1) * $1 - 1 ))"
}

# draw NAME FILLED NOTASSOC
draw() {
    name=$1 filled=$2 notassoc=$3
    for s in 1 2; do
        size=$(( 24 * s ))
        edge=$s   # outline width in pixels
        set -- -size ${size}x${size} xc:none +antialias
        i=0
        for bar in $BARS; do
            i=$(( i + 1 ))
            x=${bar%,*} y=${bar#*,}
            if [ $i -le "$filled" ]; then
                if [ "$notassoc" = 1 ]; then outer='#2e2e2e' inner='#787878'; else outer='#0b3d7a' inner='#2f8ae0'; fi
            else
                outer='#6e6e6e' inner='#e4e4e4'
            fi
            set -- "$@" -fill "$outer" -draw "$(rect $s $x $y $(( x + 3 )) 21)"
            x0=$(( x * s + edge )) y0=$(( y * s + edge ))
            x1=$(( (x + 4) * s - 1 - edge )) y1=$(( 22 * s - 1 - edge ))
            set -- "$@" -fill "$inner" -draw "rectangle $x0,$y0 $x1,$y1"
        done
        if [ "$notassoc" = 1 ]; then
            # Red disc (units 1 to 11) with a white "x" (units 4 to 8) in the
            # empty top-left corner, centred on unit pixel 6.
            c=$(awk "BEGIN { print 6 * $s + ($s - 1) / 2 }")
            set -- "$@" -fill '#8e1010' -draw "circle $c,$c $c,$(awk "BEGIN { print $c - 5.5 * $s }")" \
                        -fill '#e53935' -draw "circle $c,$c $c,$(awk "BEGIN { print $c - 4.5 * $s }")" \
                        -fill white
            for k in 0 1 2 3 4; do
                set -- "$@" -draw "$(rect $s $(( 4 + k )) $(( 4 + k )) $(( 4 + k )) $(( 4 + k )))" \
                            -draw "$(rect $s $(( 4 + k )) $(( 8 - k )) $(( 4 + k )) $(( 8 - k )))"
            done
        fi
        out=$name.gif
        [ $s = 2 ] && out=$name@2x.gif
        convert "$@" -channel A -threshold 50% +channel +set date:create +set date:modify -strip "$out"
    done
}

draw signalNone 0 0
level=1
for l in Poor Fair Good Excellent; do
    draw signal$l $level 0
    draw signal${l}NotAssoc $level 1
    level=$(( level + 1 ))
done
