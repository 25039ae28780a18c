// One play at a time per program folder, on Windows: a named mutex that every
// launcher of the machine opens under one name, made from the identity of the
// folder it is given. A mutex belongs to the thread that took it, so the waiting,
// the play and the letting go all happen on the calling thread.

#include "platform/Platform.h"
#include "platform/windows/Helpers.h"

#include <sddl.h>

#include <cstdio>

namespace kx::platform {

using namespace windows;

namespace {

// Waiting for the mutex and letting it go is all that anyone, of any user,
// may do with it; the machine's namespace is shared by every session.
constexpr DWORD mutexRights = SYNCHRONIZE | MUTEX_MODIFY_STATE;
constexpr const wchar_t* mutexAccess = L"D:(A;;0x00100001;;;WD)";
static_assert(mutexRights == 0x00100001);

// The mutex of the folder with this identity: of the machine ("Global\"), or
// of the session ("Local\") where the machine's cannot be made or opened.
HANDLE folderMutex(const BY_HANDLE_FILE_INFORMATION& identity) {
    wchar_t name[64];
    std::swprintf(name, 64, L"KXLauncher-play-%08lx-%08lx%08lx", identity.dwVolumeSerialNumber,
                  identity.nFileIndexHigh, identity.nFileIndexLow);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ::ConvertStringSecurityDescriptorToSecurityDescriptorW(mutexAccess, SDDL_REVISION_1,
                                                           &descriptor, nullptr);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    HANDLE mutex = nullptr;
    for (const wchar_t* space : {L"Global\\", L"Local\\"}) {
        mutex = ::CreateMutexExW(descriptor ? &attributes : nullptr,
                                 (std::wstring(space) + name).c_str(), 0, mutexRights);
        if (mutex)
            break;
    }
    ::LocalFree(descriptor);
    return mutex;
}

} // namespace

bool runWithPlayLock(const std::string& givenFolder, std::chrono::milliseconds bound,
                     const std::function<void()>& play) {
    std::string folder = givenFolder;
    if (folder.size() > 3 && isSeparator(folder.back()))
        folder.pop_back();
    BY_HANDLE_FILE_INFORMATION identity{};
    Handle mutex(identityOf(folder, identity) ? folderMutex(identity) : nullptr);
    if (!mutex.valid()) {
        // Nothing to play from, or no mutex the system would make: nothing
        // to wait for either.
        play();
        return true;
    }
    const DWORD waited = ::WaitForSingleObject(mutex.get(), static_cast<DWORD>(bound.count()));
    // WAIT_ABANDONED: its last holder ended holding it; now it is this thread's.
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED)
        return false;
    struct Release {
        HANDLE mutex;
        ~Release() { ::ReleaseMutex(mutex); }
    } release{mutex.get()};
    play();
    return true;
}

} // namespace kx::platform
