/*
 * Gives each failure kind its fixed text; the code appears only for Other, where 32 gives "I/O
 * error 32".
 */
#include "common/Errors.h"

namespace kx {

std::string ioFailureText(IoFailure kind, int code) {
    switch (kind) {
    case IoFailure::FileNotFound:
        return "File not found";
    case IoFailure::PathNotFound:
        return "Invalid filename";
    case IoFailure::TooManyOpenFiles:
        return "Too many open files";
    case IoFailure::AccessDenied:
        return "File access denied";
    case IoFailure::Other:
        break;
    }
    return "I/O error " + std::to_string(code);
}

} // namespace kx
