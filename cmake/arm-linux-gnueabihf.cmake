# Cross build for the unit's processor: 32-bit ARM Linux, hard-float ABI
# (Debian's g++-arm-linux-gnueabihf and the armhf multiarch libraries).
# The test programs run under qemu-arm, which CTest puts before each of
# them; the same emulator runs the test discovery at build time.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(SH_TARGET_TRIPLE arm-linux-gnueabihf)
set(CMAKE_C_COMPILER ${SH_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${SH_TARGET_TRIPLE}-g++)

# Libraries and headers of the target come from the multiarch folders; the
# build's own programs (python3, the code generators) stay the host's.
set(CMAKE_LIBRARY_ARCHITECTURE ${SH_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH /usr/${SH_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${SH_TARGET_TRIPLE}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Every target program runs under qemu-arm through cmake/arm-run.
find_program(SH_QEMU_ARM qemu-arm REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/arm-run)


# -Wpsabi only notes that GCC 7.1 and 10.1 changed how ARM passes some types; every object here comes from one compiler.
set(CMAKE_C_FLAGS_INIT "-Wno-psabi")
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
