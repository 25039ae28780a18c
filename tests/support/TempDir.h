#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A fresh folder on the real file system for one test, removed afterwards.
namespace kx::test {

class TempDir {
public:
    explicit TempDir(std::string_view name = "kx");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The folder's path with a trailing separator, as AppPath is kept.
    std::string withSeparator() const;

private:
    std::filesystem::path m_path;
};

// Whole content of a file as bytes; empty when it does not exist.
std::string readBytes(const std::filesystem::path& path);
// The whole content of a file; nothing when no regular file is there.
std::optional<std::string> contentOf(const std::filesystem::path& path);
// Writes bytes to path, creating missing folders.
void writeBytes(const std::filesystem::path& path, std::string_view bytes);

// Names (UTF-8) of what lies directly in folder, temporary files included,
// sorted.
std::vector<std::string> entriesOf(const std::filesystem::path& folder);

// The files anywhere below folder whose names end in the suffix of the
// launcher's temporary files (platform::temporarySuffix), with their paths.
std::vector<std::string> temporaryFilesBelow(const std::filesystem::path& folder);

// Every file and folder below root, to compare what lies there before and
// after a step: the relative path ("/" after a folder) and the bytes of a
// regular file (of one larger than 4 MiB, larger than any the launcher reads,
// only its size); of a link where it points, of a FIFO only that it is one
// (reading it would wait).
std::map<std::string, std::string> snapshotOf(const std::filesystem::path& root);

} // namespace kx::test
