// Copies the files of one folder into another as the find command does
// (FolderCopy), for a test that ends it by its process id in the middle of a
// large file:
//   kx_copy_child.exe <source folder> <target folder>

#include "WindowsFiles.h" // windows.h, and the UTF-8 conversions of the Windows tests

#include <shellapi.h> // after windows.h, which it needs

#include "platform/Platform.h"

int main() {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!arguments || count != 3)
        return 2;
    const std::string source = kx::test::toUtf8(arguments[1]);
    kx::platform::FolderCopy copy(source, kx::test::toUtf8(arguments[2]));
    for (const std::string& name : kx::platform::listFiles(source))
        copy.copy(name);
    return 0;
}
