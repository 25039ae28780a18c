// Prints the ANSI and OEM code pages that Wine gave this process, so that a
// test log shows which ones its Windows tests ran in:
//   kx_code_pages [<ANSI> <OEM>]
// With the two numbers, it fails unless they are the ones it got: a locale
// that Wine does not honour fails the run instead of testing another one.

#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const UINT ansi = ::GetACP();
    const UINT oem = ::GetOEMCP();
    std::printf("Wine code pages: ANSI %u, OEM %u\n", ansi, oem);
    if (argc == 3 &&
        (std::strtoul(argv[1], nullptr, 10) != ansi || std::strtoul(argv[2], nullptr, 10) != oem)) {
        std::printf("expected ANSI %s, OEM %s\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}
