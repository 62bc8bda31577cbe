# Plots of bench/run's medians; called by report.py with folder='...'.
set terminal pngcairo size 720,440 font "Sans,10"
set logscale xy
set grid
set key below
set ylabel "time (ms), median"

set output folder."/entries.png"
set title "Protect + unprotect against the number of top-level entries"
set xlabel "top-level entries"
set xtics ("100" 100, "1,000" 1000, "10,000" 10000, "100,000" 100000)
set xrange [70:140000]
plot folder."/entries.dat" using 1:2 with linespoints lw 2 pt 7 title "Strongroom (protect + unprotect)", \
     "" using 1:3 with linespoints lw 2 pt 5 title "rename floor (renameat2 in and out)"

set output folder."/datasize.png"
set title "Making the same entries unreadable to others, against their size"
set xlabel "bytes of content"
set xtics ("1 MiB" 1048576, "8 MiB" 8388608, "1 GiB" 1073741824)
set xrange [500000:2000000000]
plot folder."/datasize.dat" using 1:2 with linespoints lw 2 pt 7 title "Strongroom (protect + unprotect)", \
     "" using 1:3 with linespoints lw 2 pt 5 title "rename floor", \
     "" using 1:4 with linespoints lw 2 pt 9 title "gocryptfs (init, mount, copy in, unmount)", \
     "" using 1:5 with linespoints lw 2 pt 11 title "cp -a"
