# cmake -DFILE=path -P PrintSize.cmake: prints the size of a built program.
file(SIZE ${FILE} size)
math(EXPR kib "(${size} + 1023) / 1024")
get_filename_component(name ${FILE} NAME)
message("${name}: ${size} bytes (${kib} KiB)")
