#pragma once

#include <stdexcept>
#include <string>
#include <utility>

// The launcher's failures. Each family carries the exact text the user sees in
// the error box; the box adds the closing period (see ui/ErrorBox).
namespace kx {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // What the error box shows on the line below the text, where the error
    // has more to say than the system's text: the file it concerns, or the
    // reason. Empty when the text says all.
    virtual std::string nextLine() const { return {}; }
};

// A text file cannot be opened for reading: "Cannot open file <path>".
class FileOpenError : public Error {
public:
    explicit FileOpenError(const std::string& path) : Error("Cannot open file " + path) {}

protected:
    FileOpenError(const std::string& path, const std::string& why)
        : Error("Cannot open file " + path + ": " + why) {}
};

// A text file larger than the launcher reads, refused before it is read:
// "Cannot open file <path>: it is larger than <limit> MiB".
class FileTooLargeError : public FileOpenError {
public:
    FileTooLargeError(const std::string& path, unsigned long long limit)
        : FileOpenError(path, "it is larger than " + std::to_string(limit >> 20) + " MiB") {}
};

// A text file cannot be created or replaced: "Cannot create file <path>".
class FileCreateError : public Error {
public:
    explicit FileCreateError(const std::string& path) : Error("Cannot create file " + path) {}
};

// A file that its writer may write cannot be replaced, because its folder does
// not allow it: a folder closed to new files, or one with the sticky bit where
// the file is another user's. The text is the system's for the failed write
// ("Cannot create file <path>" for a text file, "File access denied" for a
// copied one); the next line is the launcher's reason, naming the folder and
// the file: "Папка "<folder>" не позволяет заменить файл "<name>"".
class ReplaceRefusedError : public Error {
public:
    ReplaceRefusedError(const std::string& systemsText, const std::string& folder,
                        const std::string& name)
        : Error(systemsText),
          m_reason("Папка \"" + folder + "\" не позволяет заменить файл \"" + name + "\"") {}
    std::string nextLine() const override { return m_reason; }

private:
    std::string m_reason;
};

// The system cannot run the start script at all (no program may open it, or
// no process can be made): "Не удалось выполнить файл запуска "<path>": <why>",
// why being the system's own text.
class StartError : public Error {
public:
    StartError(const std::string& path, const std::string& why)
        : Error("Не удалось выполнить файл запуска \"" + path + "\": " + why) {}
};

// A write to a text file stopped short.
class StreamWriteError : public Error {
public:
    StreamWriteError() : Error("Stream write error") {}
};

// A position outside a line list: "List index out of bounds (<index>)".
class ListIndexError : public Error {
public:
    explicit ListIndexError(long long index)
        : Error("List index out of bounds (" + std::to_string(index) + ")") {}
};

// A byte-wise file operation or a folder creation failed. The text follows the
// system's error code: "File not found", "Invalid filename", "Too many open
// files", "File access denied" or "I/O error <code>". The error box shows it
// as its first line and, on a second one, the file or folder it concerns:
// the target that could not be created or written, the source that could not
// be read, the folder that could not be made or listed.
class InOutError : public Error {
public:
    InOutError(int code, const std::string& text, std::string file = {})
        : Error(text), m_code(code), m_file(std::move(file)) {}
    int code() const noexcept { return m_code; }
    // The path of the file or folder concerned, as the command named it; empty
    // when the error concerns none.
    const std::string& file() const noexcept { return m_file; }
    std::string nextLine() const override { return m_file; }

private:
    int m_code;
    std::string m_file;
};

// Texts of InOutError for the Windows error codes 2, 3, 4, 5 and any other code.
enum class IoFailure { FileNotFound, PathNotFound, TooManyOpenFiles, AccessDenied, Other };
std::string ioFailureText(IoFailure kind, int code);

} // namespace kx
